// The argument converters of built-in functions, one set for every
// Function_ unit: integers round half to even, flags of function arguments
// hold from 0.5 on (or, for some functions, only above it), texts are the
// argument's text field as it is, and resource arguments are looked up
// with the message for a missing one.
#pragma once

#include <cstdint>
#include <string>

#include "code/Code_Error.h"
#include "code/Variable_Value.h"
#include "runner/Support_Number.h"

class CInstance;

// Defines a built-in function with the registry's signature; the body sees
// `self`, `result` and the arguments `a`.
#define KV_BUILTIN(name)                                                                       \
  void name([[maybe_unused]] CInstance* self, CInstance*, int32_t, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* a)

namespace args {

inline int32_t Int(const RValue& v) { return RoundToInt32(v.real); }
inline int64_t Int64(const RValue& v) { return RoundToInt(v.real); }
inline double Real(const RValue& v) { return v.real; }
// A flag argument: true from 0.5 on.
inline bool Flag(const RValue& v) { return v.real >= 0.5; }
// The stricter flag some functions take: true only above 0.5.
inline bool FlagAbove(const RValue& v) { return v.real > 0.5; }
// The text field, without converting a real.
inline std::string Text(const RValue& v) { return v.str.Str(); }

// Results.
inline void Return(RValue& result, double v) { SetReal(result, v); }
inline void ReturnFlag(RValue& result, bool v) { SetReal(result, v ? 1.0 : 0.0); }
inline void ReturnText(RValue& result, const std::string& text) { result = RValue::String(RString(text)); }

// The resource that argument `v` names in `table` (any resource table with
// Get), or nothing; when there is none and `message` is given, it is shown
// as a non-fatal error of the running code.
template <class Table>
auto Resource(Table& table, const RValue& v, const char* message = nullptr) -> decltype(table.Get(0)) {
  auto* found = table.Get(Int64(v));
  if (!found && message) ShowRuntimeError(message, false);
  return found;
}

}  // namespace args
