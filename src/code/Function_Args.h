// The argument converters of built-in functions, one set for every
// Function_ unit: integers round half to even, flags of function arguments
// hold from 0.5 on, texts are the argument's text field as it is.
#pragma once

#include <cstdint>
#include <string>

#include "code/Variable_Value.h"
#include "runner/Support_Number.h"

namespace args {

inline int32_t Int(const RValue& v) { return RoundToInt32(v.real); }
inline int64_t Int64(const RValue& v) { return RoundToInt(v.real); }
inline double Real(const RValue& v) { return v.real; }
// A flag argument: true from 0.5 on.
inline bool Flag(const RValue& v) { return v.real >= 0.5; }
// The text field, without converting a real.
inline std::string Text(const RValue& v) { return v.str.Str(); }

// Results.
inline void Return(RValue& result, double v) { SetReal(result, v); }
inline void ReturnFlag(RValue& result, bool v) { SetReal(result, v ? 1.0 : 0.0); }
inline void ReturnText(RValue& result, const std::string& text) { result = RValue::String(RString(text)); }

}  // namespace args
