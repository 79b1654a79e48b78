// The reader of the game information's rich text: snippets in, paragraphs
// and runs out, including damaged texts, which must give what can be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/Help_RichText.h"

namespace {

// A paragraph written compactly: its alignment and its runs as
// "text|family|size|flags|colour" where flags are from "biu" and the
// colour is hex 0xBBGGRR or "auto".
std::string Describe(const CRichDocument& doc) {
  // Each paragraph becomes one bracketed group, so an empty paragraph prints as "[L]" and a
  // document with no paragraphs prints as the empty string.
  std::string out;
  for (const CRichParagraph& p : doc) {
    // The table is indexed by the numeric value of the alignment, so its order must match that
    // enumeration: left, centre, right, justified.
    static const char* kAlign[] = {"L", "C", "R", "J"};
    out += "[";
    out += kAlign[static_cast<int>(p.align)];
    for (const CRichRun& r : p.runs) {
      char color[16];
      // The colour is laid out as 0xBBGGRR, so the test's red entry (red 255) prints as 0000FF and
      // its blue entry prints as FF0000.
      std::snprintf(color, sizeof color, "%06X", r.color);
      // Flags are appended in the fixed order b, i, u, so bold plus italic gives "bi". The hex
      // colour is written only when autoColor is false.
      out += " <" + r.text + "|" + r.family + "|" + std::to_string(r.halfPoints) + "|" + (r.bold ? "b" : "") +
             (r.italic ? "i" : "") + (r.underline ? "u" : "") + "|" + (r.autoColor ? "auto" : color) + ">";
    }
    out += "]";
  }
  return out;
}

// name labels a failing case, rtf is the input, and expected is the Describe form of the result.
struct Case {
  const char* name;
  std::string rtf;
  std::string expected;
};

TEST(HelpRichText, SnippetsGiveParagraphsAndRuns) {
  // The header makes f0 Arial the default font and f1 Times New Roman. Colour entry 0 is empty,
  // which the expectations show as auto; entry 1 is red and entry 2 is blue. With no size given,
  // runs come out at 24 half-points.
  const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}}"
                           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
  // Damaged input must still give its readable part. Sizes clamp to the range 2 to 2000
  // half-points, and a colour index past the table falls back to auto.
  const std::vector<Case> cases = {
      {"plain paragraph", head + "Hello\\par}", "[L <Hello|Arial|24||auto>]"},
      {"two paragraphs, last mark implied", head + "One\\par Two}",
       "[L <One|Arial|24||auto>][L <Two|Arial|24||auto>]"},
      {"empty paragraphs are kept", head + "A\\par\\par B}", "[L <A|Arial|24||auto>][L][L <B|Arial|24||auto>]"},
      {"bold on and off", head + "a\\b b\\b0 c}",
       "[L <a|Arial|24||auto> <b|Arial|24|b|auto> <c|Arial|24||auto>]"},
      {"italic and underline", head + "\\i x\\i0\\ul y\\ulnone z\\ul w\\ul0}",
       "[L <x|Arial|24|i|auto> <y|Arial|24|u|auto> <z|Arial|24||auto> <w|Arial|24|u|auto>]"},
      {"groups restore the format", head + "{\\b bold {\\i both}} plain}",
       "[L <bold |Arial|24|b|auto> <both|Arial|24|bi|auto> < plain|Arial|24||auto>]"},
      {"font, size and colour", head + "\\f1\\fs40\\cf1 big red\\cf2 blue\\cf0 auto}",
       "[L <big red|Times New Roman|40||0000FF> <blue|Times New Roman|40||FF0000> <auto|Times New Roman|40||auto>]"},
      {"plain resets the characters", head + "\\b\\f1\\fs30\\cf1 x\\plain y}",
       "[L <x|Times New Roman|30|b|0000FF> <y|Arial|24||auto>]"},
      {"alignment at the paragraph mark", head + "\\qc mid\\par\\qr right\\par\\qj just\\par\\pard left\\par}",
       "[C <mid|Arial|24||auto>][R <right|Arial|24||auto>][J <just|Arial|24||auto>][L <left|Arial|24||auto>]"},
      {"alignment of the last paragraph", head + "\\qc only}", "[C <only|Arial|24||auto>]"},
      {"line and tab stay in the run", head + "a\\line b\\tab c}", "[L <a\nb\tc|Arial|24||auto>]"},
      {"escaped characters", head + "\\\\ \\{x\\} \\'e9\\'C4}", "[L <\\ {x} \xE9\xC4|Arial|24||auto>]"},
      {"unicode with one fallback", head + "\\u233?t\\u8364?}", "[L <\xE9t\x80|Arial|24||auto>]"},
      {"unicode fallback count", head + "\\uc2\\u1071\\'3f\\'3fz}", "[L <?z|Arial|24||auto>]"},
      {"negative unicode", head + "\\u-3913?}", "[L <?|Arial|24||auto>]"},
      {"unknown words and destinations skipped",
       head + "{\\*\\generator Writer;}{\\info{\\title T}}\\viewkind4\\uc1\\lang1033 text \\nosuchword12 more}",
       "[L <text more|Arial|24||auto>]"},
      {"field shows its result", head + "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}",
       "[L <link|Arial|24||auto>]"},
      {"line ends of the file are not text", head + "ab\r\ncd\\\r\nef}",
       "[L <abcd|Arial|24||auto>][L <ef|Arial|24||auto>]"},
      {"font table without inner groups", "{\\rtf1\\deff1{\\fonttbl\\f0 Courier New;\\f1 Verdana;}x\\f0 y}",
       "[L <x|Verdana|24||auto> <y|Courier New|24||auto>]"},
      {"named typographic characters", head + "\\lquote a\\rquote\\emdash\\bullet}",
       "[L <\x91" "a\x92\x97\x95|Arial|24||auto>]"},
      {"not rich text: one paragraph a line", "first\r\nsecond\n\nfourth",
       "[L <first|Arial|24||auto>][L <second|Arial|24||auto>][L][L <fourth|Arial|24||auto>]"},
      // Damaged texts.
      {"missing closing braces", head + "{\\b open", "[L <open|Arial|24|b|auto>]"},
      {"extra closing braces end the text", head + "a}}} b", "[L <a|Arial|24||auto>]"},
      {"truncated control word", head + "a\\b", "[L <a|Arial|24||auto>]"},
      {"backslash at the end", head + "a\\", "[L <a|Arial|24||auto>]"},
      {"truncated hex escape", head + "a\\'4", "[L <a4|Arial|24||auto>]"},
      {"bad hex escape", head + "a\\'zzb}", "[L <azzb|Arial|24||auto>]"},
      {"huge numbers clamp", head + "\\fs99999999999999\\cf99999999999 \\f-5 x\\u99999999999 ?y}",
       "[L <x?y|Arial|2000||auto>]"},
      {"tiny size clamps", head + "\\fs0 x}", "[L <x|Arial|2||auto>]"},
      {"colour index past the table", head + "\\cf7 x}", "[L <x|Arial|24||auto>]"},
      {"only the header", "{\\rtf", ""},
      {"empty", "", ""},
  };
  // Every case starts from a fresh parse, so no formatting carries over from one case to the next.
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseRichText(c.rtf)), c.expected) << c.name;
}

TEST(HelpRichText, PlainTextJoinsParagraphs) {
  const CRichDocument doc = ParseRichText("{\\rtf1 Title\\par\\b Line\\line two\\tab x\\par}");
  // Paragraphs are joined by a newline with none after the last one. \line and \tab become newline
  // and tab inside a run, so the plain text cannot tell a line break from a paragraph break.
  EXPECT_EQ(RichTextToPlain(doc), "Title\nLine\ntwo\tx");
}

TEST(HelpRichText, LargeAndDeeplyNestedTextsAreRead) {
  // A megabyte of nested groups, then text at every level on the way out.
  std::string deep = "{\\rtf1 ";
  // Half a million nested groups must be read without failing. Only the innermost group holds
  // text, so the plain result is just "x".
  for (int i = 0; i < 500000; ++i) deep += '{';
  deep += "x";
  for (int i = 0; i < 500000; ++i) deep += "}";
  EXPECT_EQ(RichTextToPlain(ParseRichText(deep)), "x");

  // A megabyte of paragraphs.
  std::string wide = "{\\rtf1 ";
  // Each iteration ends with \par and the text then closes with "}". The expected count of 100000
  // shows that a final mark followed by the closing brace adds no empty paragraph.
  for (int i = 0; i < 100000; ++i) wide += "\\b w\\b0\\par ";
  wide += "}";
  const CRichDocument doc = ParseRichText(wide);
  ASSERT_EQ(doc.size(), 100000u);
  EXPECT_EQ(doc.back().runs.at(0).text, "w");
  // Each "w" sits between \b and \b0, so the run in the last paragraph is still bold.
  EXPECT_TRUE(doc.back().runs.at(0).bold);
}

}  // namespace
