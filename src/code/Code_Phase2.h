// The second compile phase: names become functions, constants or variables.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "code/Code_Phase1.h"
#include "code/Variable_Value.h"

// Classified kinds besides the token codes, which pass unchanged.
constexpr int32_t TK2_CONSTANT = 5;
constexpr int32_t TK2_FUNCTION = 6;
constexpr int32_t TK2_VARIABLE = 7;

struct RToken2 {
  int32_t kind = 0;
  int32_t id = 0;
  RValue value;
  int32_t pos = 0;
};

using RTokenList2 = std::vector<RToken2>;

// False after "Unknown function or script: " was recorded.
bool Classify(std::string_view text, int32_t codeKind, const RTokenList1& in, RTokenList2& out);
