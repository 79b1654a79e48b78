// The reader of the formatted text that the game information is stored in:
// the small part of the rich text format that such pages use (fonts,
// colours, sizes, bold/italic/underline, paragraph alignment, tabs and line
// breaks). Everything else is skipped. Damaged text is never an error: the
// reader keeps what it could make sense of.
//
// Texts are 8-bit ANSI (Windows-1252), as everywhere in the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One stretch of text in one format. Tabs stay '\t' and line breaks inside
// a paragraph are '\n'.
struct CRichRun {
  std::string text;
  std::string family = "Arial";
  int halfPoints = 24;  // font size in half points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  uint32_t color = 0;  // Windows colour 0x00BBGGRR
  // True when the text asked for no colour of its own: the text box's
  // default text colour applies.
  bool autoColor = true;
};

enum class RichAlign { Left, Center, Right, Justify };

struct CRichParagraph {
  RichAlign align = RichAlign::Left;
  std::vector<CRichRun> runs;
  // The font size at the paragraph mark, which gives an empty paragraph
  // its height.
  int markHalfPoints = 24;
};

using CRichDocument = std::vector<CRichParagraph>;

// Reads rich text. A text that does not start with "{\rtf" is plain text:
// one paragraph a line, in the default format.
CRichDocument ParseRichText(std::string_view text);

// The text alone: paragraphs separated by '\n'.
std::string RichTextToPlain(const CRichDocument& doc);
