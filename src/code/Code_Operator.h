// The operators of the language, shared by the interpreter, constant
// folding and compound assignment.
#pragma once

#include <cstdint>

#include "code/Variable_Value.h"

class CCode;

// Apply an operator; on failure the message is recorded at `pos` of `code`
// and the operand stays unchanged. The result overwrites the left operand's
// kind and the field of its kind; the other field keeps what it held.
bool ApplyUnary(const CCode& code, int32_t pos, int32_t op, RValue& value);
bool ApplyBinary(const CCode& code, int32_t pos, int32_t op, const RValue& right, RValue& left);

// The equality test of "==" and of switch labels, for two values of one kind.
bool ValuesEqual(const RValue& a, const RValue& b);
// Whether comparison `op` (one of the comparison token codes) holds for two
// values of one kind.
bool CompareHolds(int32_t op, const RValue& l, const RValue& r);
