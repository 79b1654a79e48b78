/*
 * Splits program text into tokens and reads the value of number literals. Tokenize pads the text
 * with the three blanks NextToken requires and calls it from position 1 until it yields the end
 * token or a bad one. Positions are 1-based throughout and are what errors report. NextToken skips
 * blanks and comments, then reads an identifier or keyword, a number, a quoted string or a symbol,
 * trying two-character symbols before single ones.
 */
#include "code/Code_Phase1.h"

#include <charconv>
#include <cstring>

#include "code/Code_Error.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexLetter(char c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A written form and its token code; several forms share one code.
struct Word {
  const char* text;
  int32_t code;
};

// Matched exactly and case-sensitively, so "Begin" stays an identifier.
constexpr Word kKeywords[] = {
    {"begin", TK_BEGIN},   {"end", TK_BLOCK_END}, {"if", TK_IF},           {"then", TK_THEN},
    {"else", TK_ELSE},     {"while", TK_WHILE},   {"do", TK_DO},           {"for", TK_FOR},
    {"with", TK_WITH},     {"until", TK_UNTIL},   {"repeat", TK_REPEAT},   {"exit", TK_EXIT},
    {"return", TK_RETURN}, {"break", TK_BREAK},   {"continue", TK_CONTINUE}, {"switch", TK_SWITCH},
    {"case", TK_CASE},     {"default", TK_DEFAULT}, {"and", TK_AND},       {"or", TK_OR},
    {"not", TK_NOT},       {"div", TK_DIV},       {"mod", TK_MOD},         {"xor", TK_XOR},
    {"var", TK_VAR},
};

constexpr Word kPairs[] = {
    {":=", TK_ASSIGN},       {"+=", TK_ADD_ASSIGN}, {"-=", TK_SUB_ASSIGN}, {"*=", TK_MUL_ASSIGN},
    {"/=", TK_DIV_ASSIGN},   {"&&", TK_AND},        {"||", TK_OR},         {"<=", TK_LESS_EQUAL},
    {"==", TK_EQUAL},        {"!=", TK_NOT_EQUAL},  {"<>", TK_NOT_EQUAL},  {">=", TK_GREATER_EQUAL},
    {"|=", TK_OR_ASSIGN},    {"&=", TK_AND_ASSIGN}, {"^=", TK_XOR_ASSIGN}, {"<<", TK_SHIFT_LEFT},
    {">>", TK_SHIFT_RIGHT},  {"^^", TK_XOR},
};

constexpr Word kSingles[] = {
    {"!", TK_NOT},       {"&", TK_BIT_AND},  {"(", TK_OPEN},      {")", TK_CLOSE},       {"*", TK_TIMES},
    {"+", TK_PLUS},      {",", TK_COMMA},    {"-", TK_MINUS},     {".", TK_DOT},         {"/", TK_SLASH},
    {":", TK_COLON},     {";", TK_SEMICOLON}, {"<", TK_LESS},     {"=", TK_ASSIGN},      {">", TK_GREATER},
    {"[", TK_OPEN_INDEX}, {"]", TK_CLOSE_INDEX}, {"^", TK_BIT_XOR}, {"{", TK_BEGIN},      {"|", TK_BIT_OR},
    {"}", TK_BLOCK_END}, {"~", TK_BIT_NOT},
};

}  // namespace

void NextToken(std::string_view text, int32_t& position, RToken1& token) {
  // `text` ends with three blanks; `at(p)` is the 1-based character p.
  const int32_t length = static_cast<int32_t>(text.size());
  auto at = [&](int32_t p) -> char { return p >= 1 && p <= length ? text[static_cast<size_t>(p - 1)] : ' '; };
  int32_t p = position;
  token.text.clear();
  for (;;) {
    while (p <= length && static_cast<unsigned char>(at(p)) <= 32) ++p;
    if (p > length) {
      token.kind = TK_END;
      token.pos = p;
      position = p;
      return;
    }
    if (at(p) == '/' && at(p + 1) == '/') {
      while (p <= length && at(p) != '\r' && at(p) != '\n') ++p;
      continue;
    }
    if (at(p) == '/' && at(p + 1) == '*') {
      // The search starts on the opening pair itself, so "/*/" is closed.
      while (p < length && !(at(p) == '*' && at(p + 1) == '/')) ++p;
      // In an unclosed comment the search stops at the last character, and this step then puts p
      // past the end, so the rest of the text is dropped and the next pass yields the end token.
      p += 2;
      continue;
    }
    break;
  }
  token.pos = p;
  const char c = at(p);
  if (c == '_' || IsLetter(c)) {
    int32_t start = p++;
    while (p <= length && (IsLetter(at(p)) || IsDigit(at(p)) || at(p) == '_')) ++p;
    token.text.assign(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(p - start)));
    token.kind = TK_IDENTIFIER;
    for (const Word& w : kKeywords)
      if (token.text == w.text) token.kind = w.code;
  } else if (IsDigit(c) || c == '$' || (c == '.' && IsDigit(at(p + 1)))) {
    int32_t start = p++;
    if (c == '$') {
      while (p <= length && (IsDigit(at(p)) || IsHexLetter(at(p)))) ++p;
    } else {
      while (p <= length && (IsDigit(at(p)) || at(p) == '.')) ++p;
    }
    token.text.assign(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(p - start)));
    token.kind = TK_NUMBER;
  } else if (c == '"' || c == '\'') {
    int32_t start = ++p;
    while (p <= length && at(p) != c) ++p;
    token.text.assign(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(p - start)));
    if (p <= length) ++p;  // the closing quote
    token.kind = TK_STRING;
  } else {
    token.kind = TK_BAD;
    if (p < length) {
      for (const Word& w : kPairs)
        if (at(p) == w.text[0] && at(p + 1) == w.text[1]) {
          token.kind = w.code;
          token.text = w.text;
          p += 2;
          break;
        }
    }
    if (token.kind == TK_BAD) {
      for (const Word& w : kSingles)
        if (c == w.text[0]) {
          token.kind = w.code;
          token.text = w.text;
          break;
        }
      // A character in neither table stays TK_BAD with empty text; p still moves past it.
      ++p;
    }
  }
  position = p;
}

bool Tokenize(std::string_view text, int32_t codeKind, RTokenList1& out) {
  ClearErrorFlag();
  std::string padded(text);
  padded += "   ";
  out.clear();
  int32_t p = 1;
  for (;;) {
    RToken1 token;
    NextToken(padded, p, token);
    // The bad token is still appended, so on failure the list ends with TK_BAD instead of TK_END.
    if (token.kind == TK_BAD) {
      RecordError(text, codeKind, token.pos, "Unexpected symbol.");
      out.push_back(std::move(token));
      return false;
    }
    bool end = token.kind == TK_END;
    out.push_back(std::move(token));
    if (end) return true;
  }
}

double NumberValue(std::string_view text) {
  if (!text.empty() && text[0] == '$') {
    double value = 0;
    // Characters other than hex digits are skipped, and the value builds in a double, so "$1F" is
    // 1 * 16 + 15 = 31 and a very long literal rounds instead of wrapping.
    for (char c : text.substr(1)) {
      if (IsDigit(c)) value = value * 16 + (c - '0');
      else if (c >= 'A' && c <= 'F') value = value * 16 + (c - 'A' + 10);
      else if (c >= 'a' && c <= 'f') value = value * 16 + (c - 'a' + 10);
    }
    return value;
  }
  // A decimal literal: every dot after the first adds nothing (1.2.3 is
  // 1.23). The digits are read as one decimal number, so that a literal is
  // the double nearest to what it says: 0.3 is 0.3, not 0.1 added up three
  // times, and 0.1 + 0.2 == 0.3 is false as in any double arithmetic.
  std::string digits;
  bool dot = false;
  for (char c : text) {
    if (IsDigit(c)) {
      digits += c;
    } else if (c == '.' && !dot) {
      digits += c;
      dot = true;
    }
  }
  double value = 0;
  // When from_chars fails, as for a run of digits too large for a double, value keeps its 0.
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}
