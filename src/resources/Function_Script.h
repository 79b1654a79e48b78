// The language's queries of scripts. Calling a script by index
// (script_execute) belongs with the function calls (Code_Function).
#pragma once

void RegisterScriptFunctions();
