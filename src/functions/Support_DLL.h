// The table of external functions that a game defines in native libraries
// of its own, and calls of those functions.
//
// A defined function keeps its library's name, the library (shared by the
// functions defined from it, until it is freed), its name, its calling
// convention and its signature; its id is its position in the table. The
// table knows nothing of the language's values: the built-in functions
// convert their arguments into External values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dll {

// The numbers the game uses (the constants dll_cdecl, dll_stdcall,
// ty_real and ty_string).
constexpr int32_t kStdCall = 1;  // anything else is the C convention
constexpr int32_t kTypeString = 1;  // anything else is a real
constexpr int32_t kMaxArguments = 12;

// An argument or result: both fields; the declared type says which counts.
struct RExternalValue {
  double real = 0.0;
  std::string text;
};

// Defines function `name` of library `library` with the calling convention
// and the types given as the game's numbers; the function's id, or -1 when
// the library cannot be loaded or has no such function (or the signature is
// beyond the limits). The library is loaded once: a later definition from a
// library of the same name (compared without case) that has not been freed
// shares it. On failure `why`, when given, receives the reason in words.
int32_t Define(std::string_view library, std::string_view name, int32_t callType, int32_t resultType,
               std::span<const int32_t> argTypes, std::string* why = nullptr);

// The number of arguments of function `id`, or -1 when there is no such
// function or its library has been freed.
int32_t ArgumentCount(int32_t id);

// Calls function `id` with `args` when it exists, its library is loaded and
// the number of arguments is its own; false (and `result` real 0) without
// a call otherwise. A string result is in `result.text` and a real one in
// `result.real`; `isText` says which.
bool Call(int32_t id, std::span<const RExternalValue> args, RExternalValue& result, bool& isText);

// Frees library `library` (compared without case): it is unloaded once and
// its functions do nothing from then on.
void Free(std::string_view library);

// The directories searched for libraries before the system's search path,
// in order: the game's own directory, then the current one.
std::vector<std::string> SearchDirectories();

// Forgets every definition and unloads every library (for the tests and
// the end of the program).
void Reset();

}  // namespace dll
