// INI files in memory: sections of "key=value" lines, read and changed the
// way Windows profile files are, and written back with everything the
// game did not change (comments, blank lines, lines that make no sense)
// kept as it was.
//
// Reading a file:
// - Lines end with CR LF, LF or CR. A line whose first non-blank character
//   is "[" starts a section named by the text up to "]" (or the end of the
//   line), without the blanks around it.
// - In a section, a line with "=" is a key: the text before the first "="
//   is the key and the text after it the value, both without the blanks
//   around them; a value in matching quotes (" or ') loses them. A line
//   whose first non-blank character is ";" is a comment; any other line is
//   kept but means nothing. Lines before the first section mean nothing.
// - Section and key names are compared ignoring the case of A to Z; of
//   several sections or keys of one name only the first counts.
// Nothing in a file is ever an error: what cannot be read is kept as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CIniFile {
public:
  void Parse(std::string_view text);
  // The file as it is to be written, each line ended with CR LF.
  std::string Text() const;

  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  // Replaces the value of an existing key in its line, or adds the key at
  // the end of its section's keys, or adds the section at the end of the
  // file. Line breaks in the names or the value become blanks, so that one
  // write is always one line.
  void Write(std::string_view section, std::string_view key, std::string_view value);
  bool KeyExists(std::string_view section, std::string_view key) const;
  bool SectionExists(std::string_view section) const;
  // Removes the key's line; nothing when there is none.
  void DeleteKey(std::string_view section, std::string_view key);
  // Removes the section's heading and every line up to the next section.
  void DeleteSection(std::string_view section);

private:
  struct Line {
    std::string text;  // as read or written, without its line end
    bool isKey = false;
    std::string key;    // the key of a key line
    std::string value;  // its value, quotes taken off
  };
  struct Section {
    bool headed = false;  // false only for the lines before the first heading
    std::string name;
    std::vector<Line> lines;  // the heading is lines[0] when headed
  };

  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  static Line ParseLine(std::string_view text, bool inSection);

  std::vector<Section> sections_;
};

// The INI number rule of ini_read_real: reads from the left, "." or ","
// marks the decimals, "E" or "e" the exponent, every "-" flips the sign of
// the mantissa (or of the exponent after "E"), digits build the number,
// and anything else ends the text. "3,5" gives 3.5, "1-2" gives -12, "+1"
// gives 0.
double IniNumber(std::string_view text);

// A real as ini_write_real writes it: general notation with at most 15
// significant digits, "." as the decimal mark, the exponent as "E" and its
// digits ("1E20", "1.5E-7") when the number has more than 15 integer
// digits or is below 0.00001; "NAN", "INF" and "-INF" for those values.
std::string IniRealText(double value);
