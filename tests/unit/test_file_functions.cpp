// The file functions through the language: binary and text files with
// their handles and messages, the implicit text file, files and
// directories, searches, attributes, file names, INI files and secure mode.
// Every test runs in its own scratch directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code/Variable_BuiltIn.h"
#include "functions/Function_File.h"
#include "functions/Support_TextFile.h"
#include "lang_util.h"

using namespace lang_test;
using test_util::ReadTextFile;
using test_util::WriteTextFile;
namespace fs = std::filesystem;

namespace {

// Open game files are closed and secure mode turned off on both sides of each test, so handles and
// the mode never carry from one test into the next; DisplayErrors makes each error a shown message
// that Expect can check.
class FileFunctions : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    CloseGameFiles();
    g_SecureMode = false;
    g_Settings.DisplayErrors = true;
  }
  void TearDown() override {
    CloseGameFiles();
    g_SecureMode = false;
    LanguageTest::TearDown();
  }

  // Runs `program`, which must leave `expected` and show exactly `messages`;
  // a program without a return gives 0.
  void Expect(std::string program, const Expected& expected, std::vector<std::string> messages = {}) {
    // The check is on text, so any program containing "return", even inside a name or a string,
    // gets nothing appended.
    if (program.find("return") == std::string::npos) program += "; return 0";
    EXPECT_VALUE(program, expected);
    // The messages must match in number, text and order, so an empty list also asserts that
    // nothing was shown.
    EXPECT_EQ(ShownMessages(), messages) << program;
  }
};

using Messages = std::vector<std::string>;

}  // namespace

// --- Binary files ----------------------------------------------------------

TEST_F(FileFunctions, BinaryFilesReadWriteSeekAndSize) {
  WriteTextFile("data.bin", "ABC");
  // Trace: the size is 3 and the first byte is 65; seek 2.4 goes to 2; 300 is written as 44, a
  // comma, and -1 as 255; position and size are then both 4; after seeking to 1 the byte read is
  // 66. Mode 2 allows both reading and writing.
  Expect("f = file_bin_open('data.bin', 2);"
         "s = string(file_bin_size(f)) + ':';"
         "s += string(file_bin_read_byte(f)) + ',';"
         "file_bin_seek(f, 2.4);"  // rounded
         "file_bin_write_byte(f, 300);"  // modulo 256
         "file_bin_write_byte(f, -1);"
         "s += string(file_bin_position(f)) + ':' + string(file_bin_size(f));"
         "file_bin_seek(f, 1); s += ':' + string(file_bin_read_byte(f));"
         "file_bin_close(f); return s",
         Str("3:65,4:4:66"));
  // Only bytes 2 and 3 changed: "AB" stays, followed by the comma and 255.
  EXPECT_EQ(ReadTextFile("data.bin"), "AB,\xff");
  // Rewrite empties the file; the handle stays usable.
  Expect("f = file_bin_open('data.bin', 1); file_bin_rewrite(f); file_bin_write_byte(f, 7);"
         "s = file_bin_size(f); file_bin_close(f); return s",
         Real(1));
  // Mode 1 opens for writing, and the single byte 7 written after the rewrite is all the file
  // holds.
  EXPECT_EQ(ReadTextFile("data.bin"), "\x07");
}

TEST_F(FileFunctions, BinaryFileFailuresAndHandles) {
  WriteTextFile("r.bin", "x");
  // Handles 0, 33, -1, 5 and 1 were never opened, and each call answers 0 with its message. r.bin
  // holds one byte, so the second read fails and returns 0; a mode 0 file takes no writes; seeking
  // to 2 is past the end of a one-byte file and -1 is before its start.
  const struct {
    const char* program;
    Expected value;
    Messages messages;
  } cases[] = {
      {"return file_bin_size(0)", Real(0), {"File is not opened."}},
      {"return file_bin_read_byte(33)", Real(0), {"File is not opened."}},
      {"return file_bin_position(-1)", Real(0), {"File is not opened."}},
      {"file_bin_seek(5, 0)", Real(0), {"File is not opened."}},
      {"file_bin_write_byte(1, 0)", Real(0), {"File is not opened."}},
      {"file_bin_rewrite(1)", Real(0), {"Trying to rewrite unopened file."}},
      {"file_bin_close(1)", Real(0), {"Trying to close unopened file."}},
      // Reading past the end, writing a file opened for reading, seeking
      // beyond the end, reading a file opened for writing.
      {"f = file_bin_open('r.bin', 0); file_bin_read_byte(f); r = file_bin_read_byte(f);"
       "file_bin_write_byte(f, 1); file_bin_seek(f, 2); file_bin_seek(f, -1); file_bin_close(f); return r",
       Real(0), {"Error reading byte.", "Error writing byte.", "Error seeking.", "Error seeking."}},
      {"f = file_bin_open('r.bin', 1); r = file_bin_read_byte(f); file_bin_close(f); return r", Real(0),
       {"Error reading byte."}},
  };
  for (const auto& c : cases) Expect(c.program, c.value, c.messages);
  // None of the failing writes reached the file.
  EXPECT_EQ(ReadTextFile("r.bin"), "x");
}

TEST_F(FileFunctions, AFailedBinaryOpenKeepsItsSlotUntilRewriteOrClose) {
  // The missing file's handle is given and taken: the next open gets 2.
  Expect("return file_bin_open('new.bin', 1)", Real(1), {"Error opening binary file."});
  Expect("return file_bin_open('new.bin', 0)", Real(2), {"Error opening binary file."});
  Expect("return file_bin_size(1)", Real(0), {"Error retrieving file size."});
  // Rewrite makes the file, as games do to create one.
  Expect("file_bin_rewrite(1); file_bin_write_byte(1, 65); file_bin_close(1); file_bin_close(2); return 0",
         Real(0));
  // The byte 65 written after the rewrite is the whole file.
  EXPECT_EQ(ReadTextFile("new.bin"), "A");
}

TEST_F(FileFunctions, ThirtyThreeOpenFilesOfAKindExceedTheMaximum) {
  WriteTextFile("a.txt", "a");
  // Handles run from 1 to 32, so the 32nd open returns 32.
  Expect("for (i = 0; i < 32; i += 1) h = file_text_open_read('a.txt'); return h", Real(32));
  Expect("return file_text_open_read('a.txt')", Real(0), {"Cannot open another file (maximum exceeded)."});
  // Text files opened for reading and for writing share the same 32 slots, so a write open fails
  // too.
  Expect("return file_text_open_write('b.txt')", Real(0), {"Cannot open another file (maximum exceeded)."});
  Expect("for (i = 0; i < 32; i += 1) h = file_bin_open('a.txt', 0); return h", Real(32));
  // Binary files have their own 32 slots; after closing text handle 7 and binary handle 3 below,
  // the next opens take those slots back, joined as "73".
  Expect("return file_bin_open('a.txt', 0)", Real(0), {"Cannot open another file (maximum exceeded)."});
  // The lowest free slot is taken again.
  Expect("file_text_close(7); file_bin_close(3); return string(file_text_open_read('a.txt')) + string(file_bin_open('a.txt', 0))",
         Str("73"));
}

// --- Text files -------------------------------------------------------------

TEST_F(FileFunctions, TextFilesWriteWhatTheyAreGiven) {
  // Reals are written with a leading space and four decimals, rounded: 2 gives " 2.0000" and
  // -1.23456 gives " -1.2346"; writeln adds CR LF. The first handle is 1.
  Expect("f = file_text_open_write('out.txt');"
         "file_text_write_string(f, 'Hello'); file_text_write_real(f, 2); file_text_writeln(f);"
         "file_text_write_real(f, -1.23456); file_text_write_real(f, 1234567.891); file_text_writeln(f);"
         "file_text_close(f); return f",
         Real(1));
  EXPECT_EQ(ReadTextFile("out.txt"), "Hello 2.0000\r\n -1.2346 1234567.8910\r\n");
  // Append adds at the end; write starts over.
  Expect("f = file_text_open_append('out.txt'); file_text_write_string(f, 'more'); file_text_close(f); return 0",
         Real(0));
  EXPECT_EQ(ReadTextFile("out.txt"), "Hello 2.0000\r\n -1.2346 1234567.8910\r\nmore");
  // Appending to a file that does not exist makes it, and opening out.txt for writing empties it.
  Expect("f = file_text_open_append('fresh.txt'); file_text_write_string(f, 'x'); file_text_close(f);"
         "f = file_text_open_write('out.txt'); file_text_close(f); return 0",
         Real(0));
  EXPECT_EQ(ReadTextFile("fresh.txt"), "x");
  EXPECT_EQ(ReadTextFile("out.txt"), "");
}

TEST_F(FileFunctions, TextFilesReadStringsNumbersAndLines) {
  // The file mixes CR LF, LF, an empty line and a lone CR.
  WriteTextFile("in.txt", "first line\r\n 2.5 -3e2\n\n7x 8\rlast\n");
  // Trace: "first line" is the rest of line one, then "" at its end; after readln the reals are
  // 2.5 and -300, shown by string() as "2.50" and "-300"; the third real skips the empty line and
  // reads 7; the string left is "x 8"; after the CR comes "last", eof is 0 there and 1 after one
  // more readln.
  Expect("f = file_text_open_read('in.txt');"
         "s = file_text_read_string(f) + '|';"      // the rest of the line
         "s += file_text_read_string(f) + '|';"     // still at its end
         "file_text_readln(f);"
         "s += string(file_text_read_real(f)) + '|';"
         "s += string(file_text_read_real(f)) + '|';"
         "s += string(file_text_read_real(f)) + '|';"  // over line ends: 7, leaving x
         "s += file_text_read_string(f) + '|';"
         "file_text_readln(f);"                         // a lone CR ends a line
         "s += file_text_read_string(f) + '|';"
         "s += string(file_text_eof(f)) + '|';"
         "file_text_readln(f); s += string(file_text_eof(f)) + '|';"
         "s += string(file_text_read_real(f));"  // at the end: 0, quietly
         "file_text_close(f); return s",
         Str("first line||2.50|-300|7|x 8|last|0|1|0"));
}

TEST_F(FileFunctions, TextFileMessages) {
  WriteTextFile("in.txt", "abc def\n");
  // Opening a missing file or a directory answers 0 with no message, while every call on a handle
  // that is not open shows one; file_text_eof on such a handle answers true, so the loop ends with
  // n at 0.
  const struct {
    const char* program;
    Expected value;
    Messages messages;
  } cases[] = {
      {"return file_text_open_read('missing.txt')", Real(0), {}},
      {"return file_text_open_read('.')", Real(0), {}},  // a directory is no file
      {"return file_text_read_string(1)", Str(""), {"File is not opened for reading."}},
      {"return file_text_read_real(0)", Real(0), {"File is not opened for reading."}},
      {"file_text_readln(33)", Real(0), {"File is not opened for reading."}},
      {"file_text_write_string(-1, 'x')", Real(0), {"File is not opened for reading."}},
      {"file_text_writeln(1)", Real(0), {"File is not opened for reading."}},
      {"file_text_close(0)", Real(0), {"Trying to close unexisting text file."}},
      {"file_text_close(1)", Real(0), {"Trying to close unexisting text file."}},
      // A loop up to the end of a file that is not open still ends.
      {"n = 0; while (!file_text_eof(5)) n += 1; return n", Real(0), {"File is not opened for reading."}},
      {"f = file_text_open_read('in.txt'); file_text_write_real(f, 1); r = file_text_read_real(f);"
       "s = file_text_read_string(f); file_text_close(f); return s",
       Str(" def"), {"File is not opened for reading.", "Error reading real."}},
      {"f = file_text_open_write('w.txt'); s = file_text_read_string(f); file_text_close(f); return s", Str(""),
       {"File is not opened for reading."}},
      {"return file_text_open_write('no\\such\\dir.txt')", Real(1), {"Error opening file for writing."}},
      {"file_text_close(1); return file_text_open_append('no\\such\\dir.txt')", Real(1),
       {"Error opening file for appending."}},
  };
  // The failed real read consumes "abc", so the string after it is " def"; the failed open for
  // writing still takes handle 1, which is why the last case closes 1 first.
  for (const auto& c : cases) Expect(c.program, c.value, c.messages);
}

TEST_F(FileFunctions, TheImplicitFile) {
  // The implicit file writes like a text file: each real gets a leading space and four decimals,
  // and writeln writes CR LF.
  Expect("file_open_write('cur.txt'); file_write_string('a'); file_write_real(0.5); file_writeln();"
         "file_write_string('b'); file_close(); return 0",
         Real(0));
  EXPECT_EQ(ReadTextFile("cur.txt"), "a 0.5000\r\nb");
  // Append adds a line end and " 3.0000"; reading back gives "a 0.5000", then "b" after readln,
  // then 3 from the third line, and eof 1.
  Expect("file_open_append('cur.txt'); file_writeln(); file_write_real(3); file_close();"
         "file_open_read('cur.txt'); s = file_read_string(); file_readln(); s += file_read_string();"
         "file_readln(); s += string(file_read_real()) + string(file_eof()); file_close(); return s",
         Str("a 0.5000b31"));
  // Opening another file closes the current one; a missing one leaves none.
  const struct {
    const char* program;
    Expected value;
    Messages messages;
  } cases[] = {
      {"file_open_read('cur.txt'); file_write_string('x'); return file_read_string()", Str("a 0.5000"),
       {"File not opened for writing."}},
      {"file_open_read('missing.txt'); return file_read_string()", Str(""), {"File not opened for reading."}},
      {"return file_read_real()", Real(0), {"File not opened for reading."}},
      {"file_readln()", Real(0), {"File not opened for reading."}},
      {"return file_eof()", Real(1), {"File is not opened for reading."}},
      {"file_writeln()", Real(0), {"File not opened for writing."}},
      {"file_open_write('w.txt'); file_write_real(1); return file_read_string()", Str(""),
       {"File not opened for reading."}},
      {"file_open_read('cur.txt'); file_readln(); file_readln(); return file_read_real()", Real(3), {}},
      {"file_open_read('cur.txt'); return file_read_real()", Real(0), {"Error reading read."}},
      {"file_open_write('no\\dir\\x.txt'); file_write_string('x')", Real(0),
       {"Error opening file for writing.", "File not opened for writing."}},
      {"file_open_append('no\\dir\\x.txt')", Real(0), {"Error opening file for appending."}},
  };
  // With no file open, file_eof answers 1 and the reads answer 0 or an empty string; a real read
  // at the "a" of line one fails, while after two readln calls it reaches 3; a failed open for
  // writing leaves no file, so the write after it fails too.
  for (const auto& c : cases) Expect(c.program, c.value, c.messages);
  // The write-only case wrote " 1.0000", and its read attempt did not disturb it.
  EXPECT_EQ(ReadTextFile("w.txt"), " 1.0000");
}

TEST_F(FileFunctions, BinaryAndHugeFilesThroughTheTextFunctions) {
  // NUL bytes, lone CRs and bytes above 127 are text like any other.
  std::string binary("\x00\x01\xff\r\x00z\n\x80 12", 11);
  // The length 11 is given because the text holds NUL bytes.
  WriteTextFile("bin.dat", binary);
  // Lines split at the CR and at the LF: three bytes, then two, then four, counted as "3,2,4,".
  Expect("f = file_text_open_read('bin.dat'); n = 0; s = '';"
         "while (!file_text_eof(f)) { s += string(string_length(file_text_read_string(f))) + ','; file_text_readln(f); n += 1 }"
         "file_text_close(f); return s",
         Str("3,2,4,"));
  // Reading numbers from garbage moves on rather than stopping in place.
  WriteTextFile("junk.txt", "abc \x01\x02 .e5 1e 12x");
  // Each failing read moves past the token it could not read; five reads give 0, 0, 1, 0 and 12
  // with three messages, and the string read then returns the x right after 12.
  Expect("f = file_text_open_read('junk.txt'); s = '';"
         "repeat (5) s += string(file_text_read_real(f)) + ',';"
         "s += file_text_read_string(f); file_text_close(f); return s",
         Str("0,0,1,0,12,x"), {"Error reading real.", "Error reading real.", "Error reading real."});
  // A line longer than one read takes comes in pieces of the limit.
  {
    std::ofstream out("long.txt", std::ios::binary);
    const std::string chunk(1 << 20, 'q');
    // Writes one more 1 MiB chunk than kMaxTextPiece holds, so the line is longer than one read;
    // the expected second piece of 1048576 holds when kMaxTextPiece is a whole number of such
    // chunks.
    for (size_t i = 0; i < (kMaxTextPiece >> 20) + 1; ++i) out << chunk;
    out << "\nnext";
  }
  // The first read returns kMaxTextPiece characters and the second the rest of the line; readln
  // then reaches "next".
  Expect("f = file_text_open_read('long.txt'); a = string_length(file_text_read_string(f));"
         "b = string_length(file_text_read_string(f)); file_text_readln(f); c = file_text_read_string(f);"
         "file_text_close(f); return string(a) + ',' + string(b) + ',' + c",
         Str(std::to_string(kMaxTextPiece) + ",1048576,next"));
  // A number of more digits than any number has.
  WriteTextFile("digits.txt", std::string(5000, '9') + " 4");
  // The 5000 digits fail with one message and are passed over, so the second read finds 4.
  Expect("f = file_text_open_read('digits.txt'); a = file_text_read_real(f); b = file_text_read_real(f);"
         "file_text_close(f); return b",
         Real(4), {"Error reading real."});
}

// --- Files and directories --------------------------------------------------

TEST_F(FileFunctions, FilesAndDirectories) {
  // Saves/Slot1 is created with this case, so the new levels made below sit under it.
  fs::create_directories("Saves/Slot1");
  WriteTextFile("Saves/Slot1/Game.SAV", "g");
  WriteTextFile("keep.txt", "keep");
  // Names match without regard to case, with backslash or slash as separator, and a "C:" before a
  // relative path still finds the file; file_exists is false for a directory, and directory_exists
  // accepts a trailing backslash.
  const struct {
    const char* program;
    Expected value;
  } cases[] = {
      {"return file_exists('saves\\slot1\\game.sav')", Real(1)},
      {"return file_exists('C:saves/SLOT1/GAME.sav')", Real(1)},
      {"return file_exists('saves\\slot1')", Real(0)},  // a directory is no file
      {"return directory_exists('SAVES\\slot1\\')", Real(1)},
      {"return directory_exists('saves\\slot1\\game.sav')", Real(0)},
      {"file_copy('saves\\slot1\\game.sav', 'Copy.sav'); return file_exists('copy.SAV')", Real(1)},
      // Copying over a file replaces it, in whatever case it is named.
      {"file_copy('copy.sav', 'KEEP.TXT'); return file_exists('keep.txt')", Real(1)},
      {"file_rename('copy.sav', 'renamed.sav'); return file_exists('copy.sav') * 10 + file_exists('renamed.sav')",
       Real(1)},
      // Renaming never replaces an existing file.
      {"file_rename('renamed.sav', 'Keep.txt'); return file_exists('renamed.sav')", Real(1)},
      {"file_delete('RENAMED.SAV'); return file_exists('renamed.sav')", Real(0)},
      {"file_delete('saves'); return directory_exists('saves')", Real(1)},
      {"directory_create('saves\\slot2\\deep\\er'); return directory_exists('Saves/Slot2/deep/er')", Real(1)},
      {"directory_create('saves\\slot1'); return file_exists('saves\\slot1\\game.sav')", Real(1)},
  };
  // file_delete on a directory leaves it, and directory_create makes every missing level and
  // leaves an existing directory's files in place.
  for (const auto& c : cases) Expect(c.program, c.value);
  // keep.txt now holds "g" from Game.SAV, copied over it through copy.sav, and the rename into
  // Keep.txt did not replace it.
  EXPECT_EQ(ReadTextFile("keep.txt"), "g");
  EXPECT_TRUE(fs::is_directory("Saves/slot2/deep/er"));
  // A new spelling of the same name renames the file.
  Expect("file_rename('keep.txt', 'Keep.TXT'); return 0", Real(0));
  EXPECT_TRUE(fs::exists("Keep.TXT"));
  EXPECT_FALSE(fs::exists("keep.txt"));
}

TEST_F(FileFunctions, SearchesByMaskAndAttribute) {
  fs::create_directories("dir/Sub");
  for (const char* name : {"dir/b.txt", "dir/A.TXT", "dir/c.dat", "dir/.hidden.txt", "dir/noext"})
    WriteTextFile(name, "x");
  // Builds a program that collects every name found, each followed by a comma, into r, which the
  // caller sets to an empty string first.
  const auto Listing = [&](const std::string& mask, const std::string& attr) {
    return "s = file_find_first('" + mask + "', " + attr +
           "); while (s != '') { r += s + ','; s = file_find_next() } return r";
  };
  // Names come sorted without regard to case, so Sub follows noext; a leading dot hides a file
  // unless fa_hidden is asked for; fa_readonly adds nothing here; fa_directory adds ".", ".." and
  // Sub; "*" and "*.*" both match noext; a missing directory finds nothing.
  const struct {
    std::string mask;
    std::string attr;
    const char* found;
  } cases[] = {
      {"dir\\*.txt", "0", "A.TXT,b.txt,"},
      {"DIR/*.TXT", "fa_readonly", "A.TXT,b.txt,"},
      {"dir\\*", "0", "A.TXT,b.txt,c.dat,noext,"},
      {"dir\\*.*", "0", "A.TXT,b.txt,c.dat,noext,"},
      {"dir\\?.dat", "0", "c.dat,"},
      {"dir\\*.txt", "fa_hidden", ".hidden.txt,A.TXT,b.txt,"},
      {"dir\\*", "fa_directory", ".,..,A.TXT,b.txt,c.dat,noext,Sub,"},
      {"dir\\s*", "fa_directory", "Sub,"},
      {"dir\\b.txt", "0", "b.txt,"},
      {"dir\\nothing*", "0", ""},
      {"missing\\*", "0", ""},
  };
  for (const auto& c : cases) Expect("r = ''; " + Listing(c.mask, c.attr), Str(c.found));
  // After the last name, and without a search, the next name is empty.
  Expect("file_find_first('dir\\b.txt', 0); a = file_find_next(); b = file_find_next(); return a + b", Str(""));
  // After the only match, and after file_find_close, file_find_next returns "".
  Expect("file_find_first('dir\\*', 0); file_find_close(); return file_find_next()", Str(""));
}

TEST_F(FileFunctions, Attributes) {
  fs::create_directories("d");
  WriteTextFile("plain.txt", "x");
  WriteTextFile(".dot", "x");
  // file_attributes answers -1 for a missing name and otherwise 1 or 0 for the attributes asked: a
  // plain file has fa_archive, a directory has fa_directory but not fa_archive, a name starting
  // with a dot is hidden, and asking for no attribute gives 0.
  const struct {
    const char* program;
    double value;
  } cases[] = {
      {"return file_attributes('missing', fa_archive)", -1},
      {"return file_attributes('plain.txt', fa_archive)", 1},
      {"return file_attributes('PLAIN.TXT', fa_directory | fa_hidden)", 0},
      {"return file_attributes('d', fa_directory)", 1},
      {"return file_attributes('d', fa_archive)", 0},
      {"return file_attributes('.dot', fa_hidden)", 1},
      {"return file_attributes('plain.txt', 0)", 0},
  };
  for (const auto& c : cases) Expect(c.program, Real(c.value));
}

TEST_F(FileFunctions, FileNames) {
  // filename_name takes what follows the last slash, backslash or drive colon; filename_path keeps
  // that separator; filename_dir drops it except at a root such as "C:\" or "/"; a UNC name's
  // drive is its server and share; filename_ext runs from the last dot of the name part only, so
  // ".hidden" is all extension and "dir.d\noext" has none.
  const struct {
    const char* function;
    const char* name;
    const char* part;
  } cases[] = {
      {"filename_name", "C:\\games\\save.dat", "save.dat"},
      {"filename_name", "/home/me/a.txt", "a.txt"},
      {"filename_name", "C:x.txt", "x.txt"},
      {"filename_name", "dir\\", ""},
      {"filename_path", "C:\\games\\save.dat", "C:\\games\\"},
      {"filename_path", "/home/me/a.txt", "/home/me/"},
      {"filename_path", "a.txt", ""},
      {"filename_dir", "C:\\games\\save.dat", "C:\\games"},
      {"filename_dir", "C:\\save.dat", "C:\\"},
      {"filename_dir", "C:save.dat", "C:"},
      {"filename_dir", "/a.txt", "/"},
      {"filename_dir", "/home/me/a.txt", "/home/me"},
      {"filename_drive", "C:\\games\\save.dat", "C:"},
      {"filename_drive", "\\\\server\\share\\dir\\f.txt", "\\\\server\\share"},
      {"filename_drive", "/home/me/a.txt", ""},
      {"filename_drive", "a.txt", ""},
      {"filename_ext", "C:\\games\\save.dat", ".dat"},
      {"filename_ext", "archive.tar.gz", ".gz"},
      {"filename_ext", "dir.d\\noext", ""},
      {"filename_ext", ".hidden", ".hidden"},
  };
  for (const auto& c : cases)
    Expect(std::string("return ") + c.function + "(\"" + c.name + "\")", Str(c.part));
  // Changing the extension replaces the last one, adds one where there is none, and an empty
  // extension removes it.
  const struct {
    const char* name;
    const char* ext;
    const char* result;
  } changes[] = {
      {"C:\\games\\save.dat", ".bak", "C:\\games\\save.bak"},
      {"dir.d\\noext", ".txt", "dir.d\\noext.txt"},
      {"a.b.c", "", "a.b"},
  };
  for (const auto& c : changes)
    Expect(std::string("return filename_change_ext(\"") + c.name + "\", \"" + c.ext + "\")", Str(c.result));
}

// --- INI files ---------------------------------------------------------------

TEST_F(FileFunctions, IniFilesReadAndWriteThrough) {
  // The file is named Config.INI but opened as config.ini, and its scale uses a comma.
  WriteTextFile("Config.INI", "; mine\r\n[Video]\r\nscale=1,25\r\nname=Ann\r\n");
  // Sections, keys and the file name match without regard to case; "1,25" reads as 1.25 and
  // string() shows 0.5 as "0.50"; a value that is not a number reads as 0, not as the default 9.
  Expect("ini_open('config.ini');"
         "s = ini_read_string('video', 'NAME', 'x') + ',' + ini_read_string('video', 'none', 'dflt') + ',';"
         "s += string(ini_read_real('Video', 'scale', 0)) + ',' + string(ini_read_real('Video', 'none', 0.5)) + ',';"
         "s += string(ini_read_real('Video', 'name', 9)) + ',';"  // not a number: 0
         "s += string(ini_key_exists('VIDEO', 'Scale')) + string(ini_key_exists('Video', 'none'));"
         "s += string(ini_section_exists('video')) + string(ini_section_exists('audio'));"
         "return s",
         Str("Ann,dflt,1.25,0.50,0,1010"));
  // Every change is in the file at once, next to what was there.
  Expect("ini_write_real('Video', 'scale', 2.5); ini_write_string('Audio', 'volume', 'high'); return 0", Real(0));
  // The writes keep the comment and the other keys, replace scale in place and append the new
  // section at the end.
  EXPECT_EQ(ReadTextFile("Config.INI"), "; mine\r\n[Video]\r\nscale=2.5\r\nname=Ann\r\n[Audio]\r\nvolume=high\r\n");
  Expect("ini_key_delete('video', 'NAME'); ini_section_delete('audio'); ini_close(); return 0", Real(0));
  EXPECT_EQ(ReadTextFile("Config.INI"), "; mine\r\n[Video]\r\nscale=2.5\r\n");
  // Since every change goes straight to the file, nothing besides Config.INI is left in the
  // scratch directory.
  EXPECT_EQ(test_util::ListDir("."), (std::vector<std::string>{"Config.INI"}));  // no temporary file left
  // A new file is made by the first write only.
  Expect("ini_open('new.ini'); ini_read_string('a', 'b', ''); ini_key_delete('a', 'b'); return 0", Real(0));
  // Reading a key or deleting one does not create the file.
  EXPECT_FALSE(fs::exists("new.ini"));
  // 1/3 is written with 15 significant digits and read back as that same text.
  Expect("ini_write_real('a', 'b', 1/3); return ini_read_string('a', 'b', '')", Str("0.333333333333333"));
  EXPECT_EQ(ReadTextFile("new.ini"), "[a]\r\nb=0.333333333333333\r\n");
}

TEST_F(FileFunctions, IniMessages) {
  // Every INI call before ini_open, or after ini_close, shows a message naming a read, a write or
  // a change; ini_open refuses any name with a directory part. When the INI name is a directory,
  // the write fails with a message, yet the read returns "c", so the value is kept although it was
  // not written.
  const struct {
    const char* program;
    Expected value;
    Messages messages;
  } cases[] = {
      {"return ini_read_string('a', 'b', 'c')", Str(""), {"Trying to read from undefined INI file"}},
      {"return ini_read_real('a', 'b', 1)", Real(0), {"Trying to read from undefined INI file"}},
      {"return ini_key_exists('a', 'b')", Real(0), {"Trying to read from undefined INI file"}},
      {"return ini_section_exists('a')", Real(0), {"Trying to read from undefined INI file"}},
      {"ini_write_string('a', 'b', 'c')", Real(0), {"Trying to write to undefined INI file"}},
      {"ini_write_real('a', 'b', 1)", Real(0), {"Trying to write to undefined INI file"}},
      {"ini_key_delete('a', 'b')", Real(0), {"Trying to change undefined INI file"}},
      {"ini_section_delete('a')", Real(0), {"Trying to change undefined INI file"}},
      {"ini_open('sub\\x.ini')", Real(0), {"INI files must be located in the same directory as the program"}},
      {"ini_open('/tmp/x.ini')", Real(0), {"INI files must be located in the same directory as the program"}},
      {"ini_open('a.ini'); ini_close(); ini_write_string('a', 'b', 'c')", Real(0),
       {"Trying to write to undefined INI file"}},
      // A directory of that name cannot be written.
      {"directory_create('d.ini'); ini_open('d.ini'); ini_write_string('a', 'b', 'c'); return ini_read_string('a', 'b', '')",
       Str("c"), {"Unable to write to d.ini"}},
  };
  for (const auto& c : cases) Expect(c.program, c.value, c.messages);
}

TEST_F(FileFunctions, AnIniFileTooLargeIsNeitherReadNorChanged) {
  {
    // The file is "[a]\r\nb=1\r\n", ten bytes, followed by kMaxIniFile semicolons, so it is ten
    // bytes over the limit.
    std::ofstream out("big.ini", std::ios::binary);
    out << "[a]\r\nb=1\r\n";
    out << std::string(kMaxIniFile, ';');
  }
  // A file that large is not read, so the read answers the default "none" despite b=1, and the
  // write is refused.
  Expect("ini_open('big.ini'); ini_write_string('a', 'b', '2'); return ini_read_string('a', 'b', 'none')",
         Str("none"), {"Unable to write to big.ini"});
  // The file size is unchanged.
  EXPECT_EQ(fs::file_size("big.ini"), kMaxIniFile + 10);
}

// --- Secure mode ----------------------------------------------------------------

TEST_F(FileFunctions, SecureModeRefusesNamesWithADirectory) {
  fs::create_directories("sub");
  WriteTextFile("sub/f.txt", "f");
  WriteTextFile("here.txt", "h");
  g_SecureMode = true;
  // Secure mode refuses text writes and appends, delete, rename, copy and directory creation when
  // a name has a directory or drive part; rename and copy are refused whether the source or the
  // destination has one.
  const struct {
    const char* program;
    Messages messages;
  } cases[] = {
      {"file_text_open_write('C:\\x.txt')", {"In secure mode you cannot write file C:\\x.txt"}},
      {"file_text_open_append('sub/f.txt')", {"In secure mode you cannot append to file sub/f.txt"}},
      {"file_open_write('sub\\f.txt')", {"In secure mode you cannot write file sub\\f.txt"}},
      {"file_open_append('sub\\f.txt')", {"In secure mode you cannot append to file sub\\f.txt"}},
      {"file_delete('sub\\f.txt')", {"In Secure mode you cannot delete file sub\\f.txt"}},
      {"file_rename('here.txt', 'sub\\g.txt')", {"In Secure mode you cannot rename file here.txt into sub\\g.txt"}},
      {"file_rename('sub/f.txt', 'g.txt')", {"In Secure mode you cannot rename file sub/f.txt into g.txt"}},
      {"file_copy('sub\\f.txt', 'g.txt')", {"In Secure mode you cannot copy file sub\\f.txt to g.txt"}},
      {"file_copy('here.txt', 'sub\\g.txt')", {"In Secure mode you cannot copy file here.txt to sub\\g.txt"}},
      {"directory_create('sub\\d')", {"In Secure mode you cannot create directory sub\\d"}},
      // In the current directory all of them work, and binary files are
      // never refused.
      {"f = file_text_open_write('save.txt'); file_text_close(f); f = file_text_open_append('save.txt');"
       "file_text_close(f); file_open_write('cur.txt'); file_open_append('cur.txt'); file_close();"
       "file_copy('here.txt', 'copy.txt'); file_rename('copy.txt', 'moved.txt'); file_delete('moved.txt');"
       "directory_create('newdir'); f = file_bin_open('sub\\f.txt', 2); file_bin_close(f)",
       {}},
  };
  // No program here has a return, so each one answers 0.
  for (const auto& c : cases) Expect(c.program, Real(0), c.messages);
  // Only names made in the current directory remain: copy.txt was renamed to moved.txt and then
  // deleted, and the binary open of sub\f.txt wrote nothing.
  EXPECT_EQ(test_util::ListDir("."), (std::vector<std::string>{"cur.txt", "here.txt", "newdir", "save.txt", "sub"}));
  EXPECT_EQ(test_util::ListDir("sub"), (std::vector<std::string>{"f.txt"}));
  EXPECT_EQ(ReadTextFile("sub/f.txt"), "f");
}
