// INI files in memory: what a file says, what a change leaves of it, the
// number rule of ini_read_real and the notation of ini_write_real.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "functions/Support_Ini.h"

using namespace std::string_literals;

namespace {

// Each call builds a new CIniFile from the text with Parse and returns it by value, so no test
// shares a parsed file with another.
CIniFile Parsed(std::string_view text) {
  CIniFile ini;
  ini.Parse(text);
  return ini;
}

std::string ValueOf(const CIniFile& ini, std::string_view section, std::string_view key) {
  return ini.Read(section, key).value_or("<none>");
}

}  // namespace

TEST(IniFile, ReadsWhatAFileSays) {
  const CIniFile ini = Parsed(
      "orphan=before any section\r\n"
      "[Game]\r\n"
      "  Name = Space Race  \r\n"
      "level=3\n"
      "quoted=\"  two blanks  \"\r"
      "single='x'\r\n"
      "half=\"open\r\n"
      "empty=\r\n"
      "; note=a comment\r\n"
      "no equals sign here\r\n"
      "=no key\r\n"
      "a=b=c\r\n"
      "level=second one\r\n"
      "[ Options ]\r\n"
      "sound=on\r\n"
      "[game]\r\n"
      "late=ignored: only the first section of a name counts\r\n"
      "[broken\r\n"
      "k=v");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Game", "Name", "Space Race"},
      {"GAME", "name", "Space Race"},  // names ignore case
      {"Game", "level", "3"},          // the first of two keys
      {"Game", "quoted", "  two blanks  "},
      {"Game", "single", "x"},
      {"Game", "half", "\"open"},
      {"Game", "empty", ""},
      {"Game", "; note", "<none>"},
      {"Game", "no equals sign here", "<none>"},
      {"Game", "", "<none>"},
      {"Game", "a", "b=c"},
      {"Game", "late", "<none>"},
      {"Options", "sound", "on"},
      {"", "orphan", "<none>"},
      {"broken", "k", "v"},  // a heading without "]" still names its section
      {"Missing", "k", "<none>"},
  };
  // Section and key are streamed with any failure, so the message shows which lookup went wrong.
  for (const auto& c : cases) EXPECT_EQ(ValueOf(ini, c.section, c.key), c.value) << c.section << "/" << c.key;
  // Section names ignore case and are trimmed, so "options" finds "[ Options ]". The keys above
  // every heading do not make a section named "".
  EXPECT_TRUE(ini.SectionExists("options"));
  EXPECT_FALSE(ini.SectionExists(""));
  // KeyExists is true for a key whose value is empty, and false for a key that sits under a second
  // heading of a section name already seen.
  EXPECT_TRUE(ini.KeyExists("game", "EMPTY"));
  EXPECT_FALSE(ini.KeyExists("game", "late"));
}

TEST(IniFile, ChangesKeepEverythingElse) {
  CIniFile ini = Parsed("; settings\n[Game]\nLevel=3\n\n; the end of Game\n[Other]\nx=1\n");
  // The section and key are matched without regard to case. The line keeps its own spelling
  // "Level"; only the value after "=" is replaced.
  ini.Write("game", "level", "4");    // in place, with the key's own spelling
  // A new key goes straight after the section's last key, so the blank line and the comment that
  // follow [Game] stay below it.
  ini.Write("Game", "lives", "5");    // after the section's last key
  ini.Write("New", "key", "v");       // a new section at the end
  // Each of the two line-break characters becomes a blank, so "a\r\nb" is written as "a  b". A
  // value can therefore never start a new line of the file.
  ini.Write("Other", "multi", "a\r\nb");  // one line whatever the value
  // Text ends every line with CR LF, even where the parsed text used LF alone.
  EXPECT_EQ(ini.Text(),
            "; settings\r\n[Game]\r\nLevel=4\r\nlives=5\r\n\r\n; the end of Game\r\n"
            "[Other]\r\nx=1\r\nmulti=a  b\r\n[New]\r\nkey=v\r\n");
  // Deleting matches names without regard to case. A key or section that is not there leaves the
  // text as it was, with no error.
  ini.DeleteKey("GAME", "LEVEL");
  ini.DeleteKey("Game", "missing");
  // The heading goes, together with every line under it: "x=1" and the "multi" line written above.
  ini.DeleteSection("other");
  ini.DeleteSection("missing");
  EXPECT_EQ(ini.Text(), "; settings\r\n[Game]\r\nlives=5\r\n\r\n; the end of Game\r\n[New]\r\nkey=v\r\n");
  // What was written reads back.
  const CIniFile again = Parsed(ini.Text());
  EXPECT_EQ(ValueOf(again, "game", "lives"), "5");
  // Parsing the written text and writing it out again gives the same text, so Text and Parse agree
  // on every line kept.
  EXPECT_EQ(again.Text(), ini.Text());
}

TEST(IniFile, WritesIntoAnEmptyFile) {
  CIniFile ini;
  // In an empty file the first Write adds the heading [S], and the second Write finds that heading
  // and adds its key below the first.
  ini.Write("S", "k", "1");
  ini.Write("S", "k2", "2");
  EXPECT_EQ(ini.Text(), "[S]\r\nk=1\r\nk2=2\r\n");
}

TEST(IniFile, BinaryAndDamagedTextReadsWhatItCan) {
  // The "s" suffix makes a std::string whose length counts the embedded NUL bytes. A plain char
  // pointer would end the text at the first "\0".
  const std::string text = "\0\xff\r\n[A]\r\nk=\0v\r\n\r\r\n[[[\r\n]]]=x\n[B]x=y\n[C]\nz=1"s;
  CIniFile ini = Parsed(text);
  // A NUL inside a value is kept as a byte of the value.
  EXPECT_EQ(ValueOf(ini, "A", "k"), "\0v"s);
  EXPECT_EQ(ValueOf(ini, "C", "z"), "1");
  EXPECT_TRUE(ini.SectionExists("B"));
  // Nothing read is lost on the way back out, line ends aside.
  ini.Write("C", "z", "2");
  // The lone CR in "\r\r\n" ends a line of its own, so it comes back as two CR LF line ends.
  // "[B]x=y" stays one line, and the heading is still found, as shown above.
  EXPECT_EQ(ini.Text(), "\0\xff\r\n[A]\r\nk=\0v\r\n\r\n\r\n[[[\r\n]]]=x\r\n[B]x=y\r\n[C]\r\nz=2\r\n"s);
  // "[[[" has no closing bracket: the first "[" is dropped and the rest, "[[", names the section.
  // Its line "]]]=x" gives the key "]]]".
  EXPECT_EQ(ValueOf(ini, "[[", "]]]"), "x");
}

TEST(IniNumber, ReadsByTheIniRule) {
  // The cases show the rule. A comma is a decimal point. Each minus sign flips the sign of the
  // part it is in, so "--4" is 4 and "2e3-" gives exponent -3, that is 0.002. A plus sign or a
  // leading blank gives 0. Reading stops at the first character that does not fit: "1.5.6" is 1.5,
  // and "1E2.5" is 100.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"3,5", 3.5},     {"3.5", 3.5},   {"2e3", 2000},   {"1-2", -12},    {"+1", 0},
      {"1,25", 1.25},   {"", 0},        {"abc", 0},      {"12abc", 12},   {"-4", -4},
      {"--4", 4},       {"1.5.6", 1.5}, {"1e2e3", 100},  {"1e-2", 0.01},  {"1E2.5", 100},
      {"2e3-", 0.002},  {" 5", 0},      {"0e999999", 0}, {"1.5E-7", 1.5e-7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(IniNumber(c.text), c.value) << c.text;
  // An exponent too large for a double gives infinity, not an error. "0e999999" above shows that a
  // zero mantissa still gives 0.
  EXPECT_TRUE(std::isinf(IniNumber("1e999")));
}

TEST(IniNumber, WritesInGeneralNotation) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {2, "2"},
      {-0.5, "-0.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e20, "1E20"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {-1.5e-7, "-1.5E-7"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) {
    // IniRealText keeps 15 significant digits and writes an exponent as "E" with no plus sign or
    // padding. 1234567890123456 has 16 digits, so it becomes "1.23456789012346E15". Numbers below
    // 1e-5 also take the exponent form: 0.00001 is written in full, but 0.000001 becomes "1E-6".
    EXPECT_EQ(IniRealText(c.value), c.text) << c.value;
    // A default written out and read back is the number (to 15 digits).
    if (std::isfinite(c.value)) {
      // The allowed error is relative to the value, so for 0 it is zero and the round trip must be
      // exact.
      EXPECT_NEAR(IniNumber(IniRealText(c.value)), c.value, std::fabs(c.value) * 1e-14);
    }
  }
}
