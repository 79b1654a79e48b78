// The first compile phase: program text to tokens, number literals, and
// the one lexical error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Phase1.h"
#include "lang_util.h"

using namespace lang_test;

namespace {

// Tokens are copied out so they can be compared after the token list is gone.
struct Tok {
  int32_t kind;
  std::string text;
  int32_t pos;
};

// Tokenizes as a whole program and expects success. The copied list always ends with a TK_END
// token, even for empty text.
std::vector<Tok> Tokens(std::string_view text) {
  RTokenList1 list;
  EXPECT_TRUE(Tokenize(text, CODE_PROGRAM, list)) << Visible(text);
  std::vector<Tok> out;
  for (const RToken1& t : list) out.push_back(Tok{t.kind, t.text, t.pos});
  return out;
}

std::vector<int32_t> Kinds(std::string_view text) {
  std::vector<int32_t> out;
  for (const Tok& t : Tokens(text)) out.push_back(t.kind);
  return out;
}

class Lexer : public LanguageTest {};

}  // namespace

// Keywords match only in lower case, and braces give the same kinds as begin and end. A dot
// followed by a digit starts a number, as in a.5 and ..5. There is no exponent form, so 1e5 is a
// number followed by the identifier e5. A lone $ is a number, so $g splits after it. There is no
// three-character symbol, so <<= splits after <<, and a<-1 splits after <.
TEST_F(Lexer, TokenKindsOfSmallTexts) {
  struct Case {
    const char* text;
    std::vector<int32_t> kinds;
  };
  const Case cases[] = {
      {"", {TK_END}},
      {"  \t\r\n ", {TK_END}},
      {"// only a comment\r\n/* and another */  ", {TK_END}},
      {"a.b", {TK_IDENTIFIER, TK_DOT, TK_IDENTIFIER, TK_END}},
      {"a.5", {TK_IDENTIFIER, TK_NUMBER, TK_END}},
      {"x=-1", {TK_IDENTIFIER, TK_ASSIGN, TK_MINUS, TK_NUMBER, TK_END}},
      {"x<>y", {TK_IDENTIFIER, TK_NOT_EQUAL, TK_IDENTIFIER, TK_END}},
      // Two slashes at the very end are a comment; one slash divides.
      {"a //", {TK_IDENTIFIER, TK_END}},
      {"a /", {TK_IDENTIFIER, TK_SLASH, TK_END}},
      // An unterminated comment runs to the end.
      {"a /* b c", {TK_IDENTIFIER, TK_END}},
      {"a /* b */ c", {TK_IDENTIFIER, TK_IDENTIFIER, TK_END}},
      // A line comment ends at a CR or an LF.
      {"a // b\rc // d\ne", {TK_IDENTIFIER, TK_IDENTIFIER, TK_IDENTIFIER, TK_END}},
      {"Begin begin { end } END", {TK_IDENTIFIER, TK_BEGIN, TK_BEGIN, TK_BLOCK_END, TK_BLOCK_END, TK_IDENTIFIER, TK_END}},
      {"IF If if", {TK_IDENTIFIER, TK_IDENTIFIER, TK_IF, TK_END}},
      {"<<=", {TK_SHIFT_LEFT, TK_ASSIGN, TK_END}},
      {"a<-1", {TK_IDENTIFIER, TK_LESS, TK_MINUS, TK_NUMBER, TK_END}},
      {"..5", {TK_DOT, TK_NUMBER, TK_END}},
      {"1e5", {TK_NUMBER, TK_IDENTIFIER, TK_END}},
      {"$1F.5", {TK_NUMBER, TK_NUMBER, TK_END}},
      {"$g", {TK_NUMBER, TK_IDENTIFIER, TK_END}},
      {"_a1 a_b2 _", {TK_IDENTIFIER, TK_IDENTIFIER, TK_IDENTIFIER, TK_END}},
  };
  for (const Case& c : cases) EXPECT_EQ(Kinds(c.text), c.kinds) << Visible(c.text);
}

TEST_F(Lexer, EveryKeyword) {
  EXPECT_EQ(Kinds("begin end if then else while do for until repeat exit break continue with return switch case "
                  "default var and or not div mod xor"),
            (std::vector<int32_t>{TK_BEGIN, TK_BLOCK_END, TK_IF, TK_THEN, TK_ELSE, TK_WHILE, TK_DO, TK_FOR,
                                  TK_UNTIL, TK_REPEAT, TK_EXIT, TK_BREAK, TK_CONTINUE, TK_WITH, TK_RETURN,
                                  TK_SWITCH, TK_CASE, TK_DEFAULT, TK_VAR, TK_AND, TK_OR, TK_NOT, TK_DIV, TK_MOD,
                                  TK_XOR, TK_END}));
}

// The kinds are compared as raw numbers. := gives the same kind as = in the one-character list,
// and <> the same as !=.
TEST_F(Lexer, EveryTwoCharacterSymbol) {
  EXPECT_EQ(Kinds(":= += -= *= /= && || <= == != <> >= |= &= ^= << >> ^^"),
            (std::vector<int32_t>{101, 102, 103, 104, 105, 201, 202, 205, 206, 207, 207, 208, 114, 115, 116, 221, 222,
                                  216, TK_END}));
}

TEST_F(Lexer, EveryOneCharacterSymbol) {
  EXPECT_EQ(Kinds("! & ( ) * + , - . / : ; < = > [ ] ^ { | } ~"),
            (std::vector<int32_t>{203, 218, 106, 107, 212, 210, 109, 211, 112, 213, 113, 108, 204, 101, 209, 110, 111,
                                  219, 11, 217, 12, 220, TK_END}));
}

// Positions count from 1 and include the CR and LF, so x at offset 2 is at 3. A string's position
// is that of its opening quote, offset 16 giving 17, and its text leaves the quotes out.
TEST_F(Lexer, TextsAndPositions) {
  std::vector<Tok> t = Tokens("  x\r\n  = 12.5.1 'a\"b' \"it's\"");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].text, "x");
  EXPECT_EQ(t[0].pos, 3);
  EXPECT_EQ(t[1].kind, TK_ASSIGN);
  EXPECT_EQ(t[1].pos, 8);
  EXPECT_EQ(t[2].kind, TK_NUMBER);
  EXPECT_EQ(t[2].text, "12.5.1");  // any number of dots is taken
  EXPECT_EQ(t[2].pos, 10);
  EXPECT_EQ(t[3].kind, TK_STRING);
  EXPECT_EQ(t[3].text, "a\"b");  // the other quote stands inside
  EXPECT_EQ(t[3].pos, 17);
  EXPECT_EQ(t[4].kind, TK_STRING);
  EXPECT_EQ(t[4].text, "it's");
  EXPECT_EQ(t[5].kind, TK_END);
}

TEST_F(Lexer, StringOfTheOtherQuoteAlone) {
  std::vector<Tok> t = Tokens("'\"'");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].kind, TK_STRING);
  EXPECT_EQ(t[0].text, "\"");
}

// The star of the opener also starts the closer, so the comment is only the three characters and x
// sits at position 5.
TEST_F(Lexer, SlashStarSlashIsAWholeComment) {
  std::vector<Tok> t = Tokens("/*/ x");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].kind, TK_IDENTIFIER);
  EXPECT_EQ(t[0].text, "x");
  EXPECT_EQ(t[0].pos, 5);
  // The same as a program: the comment hides nothing after it.
  EXPECT_VALUE("/*/ x = 3 /**/ return x", Real(3));
}

// The string's text gets three blanks added after its characters, in the token and in the value it
// yields alike.
TEST_F(Lexer, UnterminatedStringRunsToTheEndWithTheThreeBlanks) {
  std::vector<Tok> t = Tokens("x = 'ab");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[2].kind, TK_STRING);
  EXPECT_EQ(t[2].text, "ab   ");
  EXPECT_VALUE("return 'ab", Str("ab   "));
}

// Leading zeros are ignored. After the first dot, any later dots are skipped and the digits go on
// into the fraction, so 1.2.3 is 1.23 and 1..2 is 1.2. Hex digits after $ are read in either case,
// and a bare $ is 0.
TEST_F(Lexer, NumberValues) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"0", 0},        {"007", 7},     {"42", 42},      {"1.", 1},        {".5", 0.5},
      {"3.25", 3.25},  {"1.2.3", 1.23}, {"1..2", 1.2},  {"$", 0},         {"$1F", 31},
      {"$ff", 255},    {"$FF", 255},    {"$10", 16},    {"$7fffffff", 2147483647.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumberValue(c.text), c.value) << c.text;
  // Decimal literals are the doubles nearest to what they say, to the last bit.
  for (const char* text : {"0.1", "0.3", "0.7", "3.14159", "123456789.987654321"})
    EXPECT_EQ(NumberValue(text), std::strtod(text, nullptr)) << text;
  // Through the whole compiler too.
  EXPECT_VALUE("return 1.2.3", Real(NumberValue("1.2.3")));
  EXPECT_VALUE("return $ff + .5", Real(255.5));
}

// The column counts from 1 and points at the offending character: # at offset 6 of the first text
// is column 7.
TEST_F(Lexer, UnexpectedSymbol) {
  struct Case {
    const char* text;
    int column;
  };
  const Case cases[] = {
      {"x = 1 # 2", 7},
      {"x = ?", 5},
      {"x = 1\x80", 6},  // every character above 127
      {"@", 1},
      {"x = `a`", 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Visible(CompileError(c.text)), Visible(LineError(c.text, c.column, "Unexpected symbol."))) << c.text;
  // The second argument compiles the text as a lone expression, whose error message has a
  // different form.
  EXPECT_EQ(Visible(CompileError("1 + #", true)), Visible(ExpressionError("1 + #", 5, "Unexpected symbol.")));
}

TEST_F(Lexer, EveryControlCharacterIsABlank) {
  // The explicit length of 29 keeps the embedded NUL, which would otherwise end the string literal
  // early.
  EXPECT_VALUE(std::string("x = 1;\0\x01\x1f\x7 y = 2;\t\v\f return y", 29), Real(2));
}

TEST_F(Lexer, SymbolsInsideStringsAndCommentsAreFine) {
  EXPECT_VALUE("return '#?@\x80' // #?\r\n /* ?# */", Str("#?@\x80"));
}

// Blank or comment-only text still compiles, to an empty-program root. Running it succeeds and
// leaves the result value as it was.
TEST_F(Lexer, EmptyOrBlankTextsAreEmptyPrograms) {
  for (const char* text : {"", "   ", "// nothing\r\n", "/* nothing */"}) {
    CCode code(text, false);
    ASSERT_TRUE(code.Compile()) << Visible(text);
    EXPECT_EQ(code.root.kind, NK_EMPTY_PROGRAM) << Visible(text);
    RValue result(RString("kept"));
    EXPECT_TRUE(Execute(&self_, &other_, code, result));
    EXPECT_TRUE(Matches(result, Str("kept")));
  }
}
