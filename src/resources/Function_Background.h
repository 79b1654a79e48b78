// The background functions of the language.
#pragma once

void RegisterBackgroundFunctions();
