// The language's time-line functions: queries, making and deleting time
// lines, and adding code to their moments or clearing them.
#pragma once

void RegisterTimeLineFunctions();
