// The files that game code opens: text files read by token and line or
// written piece by piece, and binary files read and written byte by byte.
// Paths given here are native; the callers resolve the game's names.
//
// Any content is safe to read as text: NUL bytes, lone CRs and lines of
// any length never crash and never hold more than kMaxTextPiece bytes of
// one line in memory at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The longest piece of a line that one read of a string returns; the rest
// of a longer line is left for the next reads.
constexpr size_t kMaxTextPiece = size_t{64} << 20;
// The longest number that reading a real takes; a longer run of
// number characters is consumed and read as an error.
constexpr size_t kMaxNumberText = 1024;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A text file open for reading or for writing. Lines end with CR LF, LF or
// a lone CR when read; writing ends lines with CR LF.
class CTextFile {
public:
  enum class Mode { Read, Write, Append };
  // False when the file cannot be opened; Write makes or empties the
  // file, Append makes it or writes at its end.
  bool Open(const std::string& path, Mode mode);
  // False when closing the file failed (the file is closed all the same).
  bool Close();

  // The rest of the current line without its line end (at most
  // kMaxTextPiece bytes); nothing when the file cannot be read.
  std::optional<std::string> ReadString();
  // Skips blanks, control characters and line ends, then reads a decimal
  // number: an optional sign, digits with an optional "." and fraction (at
  // least one digit), and an optional exponent ("e" or "E", an optional
  // sign, digits). What follows the number stays unread. 0 at the end of
  // the file. Nothing when no number stands there: the characters up to the
  // next blank or line end are consumed, so that reading on moves forward.
  std::optional<double> ReadReal();
  // Skips past the end of the current line; false when the file cannot be
  // read.
  bool ReadLine();
  bool AtEnd();

  // Each write reaches the file at once; false when it did not.
  bool Write(std::string_view text);

private:
  // The byte `ahead` places from the current one, or -1 past the end.
  int Peek(size_t ahead = 0);
  void Skip(size_t n) { pos_ += n; }

  FilePtr file_;
  bool error_ = false;
  std::vector<char> buffer_;
  size_t pos_ = 0;
};

// A binary file of bytes, opened for reading (mode 0), writing (mode 1) or
// both. Positions count bytes from 0.
class CBinaryFile {
public:
  // Opens an existing file; false when it cannot be. The mode is kept
  // either way, for Rewrite.
  bool Open(const std::string& path, int mode);
  // Makes the file empty (creating it when it does not exist) and opens it
  // for reading and writing.
  bool Rewrite();
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

  std::optional<int64_t> Size();
  std::optional<int64_t> Position();
  // Moves to `pos`, which must lie between 0 and the size.
  bool Seek(int64_t pos);
  std::optional<uint8_t> ReadByte();
  bool WriteByte(uint8_t b);

private:
  // Reading after writing and the other way round need a seek in between.
  bool SwitchTo(bool writing);

  FilePtr file_;
  std::string path_;
  int mode_ = 2;
  bool writing_ = false;
};
