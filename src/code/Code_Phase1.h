// The first compile phase: program text to tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Token codes. Several written forms share one code; the same numbers serve
// later as statement node kinds and operator codes.
enum TokenCode : int32_t {
  TK_IDENTIFIER = 0,
  TK_NUMBER = 1,
  TK_STRING = 2,
  TK_END = -2,
  TK_BAD = -1,
  // Keywords and block symbols.
  TK_BEGIN = 11,  // "begin" and "{"
  TK_BLOCK_END = 12,  // "end" and "}"
  TK_IF = 13,
  TK_THEN = 14,
  TK_ELSE = 15,
  TK_WHILE = 16,
  TK_DO = 17,
  TK_FOR = 18,
  TK_UNTIL = 19,
  TK_REPEAT = 20,
  TK_EXIT = 21,
  TK_BREAK = 22,
  TK_CONTINUE = 23,
  TK_WITH = 24,
  TK_RETURN = 25,
  TK_SWITCH = 26,
  TK_CASE = 27,
  TK_DEFAULT = 28,
  TK_VAR = 29,
  // Assignment symbols; 101 is also equality inside expressions.
  TK_ASSIGN = 101,  // "=" and ":="
  TK_ADD_ASSIGN = 102,
  TK_SUB_ASSIGN = 103,
  TK_MUL_ASSIGN = 104,
  TK_DIV_ASSIGN = 105,
  TK_OR_ASSIGN = 114,
  TK_AND_ASSIGN = 115,
  TK_XOR_ASSIGN = 116,
  // Punctuation.
  TK_OPEN = 106,
  TK_CLOSE = 107,
  TK_SEMICOLON = 108,
  TK_COMMA = 109,
  TK_OPEN_INDEX = 110,
  TK_CLOSE_INDEX = 111,
  TK_DOT = 112,
  TK_COLON = 113,
  // Operators.
  TK_AND = 201,  // "and" "&&"
  TK_OR = 202,   // "or" "||"
  TK_NOT = 203,  // "not" "!"
  TK_LESS = 204,
  TK_LESS_EQUAL = 205,
  TK_EQUAL = 206,
  TK_NOT_EQUAL = 207,  // "!=" "<>"
  TK_GREATER_EQUAL = 208,
  TK_GREATER = 209,
  TK_PLUS = 210,
  TK_MINUS = 211,
  TK_TIMES = 212,
  TK_SLASH = 213,
  TK_DIV = 214,
  TK_MOD = 215,
  TK_XOR = 216,  // "xor" "^^"
  TK_BIT_OR = 217,
  TK_BIT_AND = 218,
  TK_BIT_XOR = 219,
  TK_BIT_NOT = 220,
  TK_SHIFT_LEFT = 221,
  TK_SHIFT_RIGHT = 222,
};

struct RToken1 {
  int32_t kind = TK_END;
  std::string text;  // a string literal's content without its quotes
  int32_t pos = 0;   // 1-based index of the first character
};

using RTokenList1 = std::vector<RToken1>;

// Turns the text into tokens ending with the end token. False after
// "Unexpected symbol." was recorded (`codeKind` says how to word it).
bool Tokenize(std::string_view text, int32_t codeKind, RTokenList1& out);
// Scans one token at the 1-based `position` of `text` (which must carry
// three trailing blanks) and leaves `position` just behind it.
void NextToken(std::string_view text, int32_t& position, RToken1& token);
// The value of a number literal.
double NumberValue(std::string_view text);
