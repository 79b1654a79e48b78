// Code that reaches beyond the game's compiled scripts: program text
// compiled and run while the game runs (execute_string, execute_file), and
// functions of native libraries that the game names (external_define,
// external_call, external_free and their fixed-arity forms).
//
// The dynamic code runs for the caller's self and other; its compile errors
// are shown with the prefix of the string or the file, its run-time errors
// as those of the running event, and the calling code always continues. In
// secure mode the library functions refuse to do anything.
#pragma once

#include <string>
#include <string_view>

#include "code/Variable_Value.h"

class CInstance;

// Enters the functions into the function table.
void RegisterDynamicFunctions();

// Compiles `text` as a program and runs it for self and other; on a compile
// failure shows `compilePrefix` + CR + the recorded message. The value the
// run leaves, or real 0 after any failure.
RValue RunDynamicCode(CInstance* self, CInstance* other, std::string_view text, std::string_view compilePrefix);

// The lines of a text file (ended by CR LF, LF or CR), each followed by a
// single CR, as execute_file compiles them.
std::string JoinLinesWithCR(std::string_view content);
