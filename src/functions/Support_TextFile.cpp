/*
 * Text files read through a buffer that Peek refills chunk by chunk after dropping the bytes
 * already consumed, while Skip only advances pos_, so a Skip must not pass what Peek has made
 * available. A read error seen during a refill stays in error_ until Close, which Open also calls.
 * Binary files go straight to stdio, remembering the direction of the last access and the path and
 * mode for Rewrite.
 */
#include "functions/Support_TextFile.h"

#include <charconv>
#include <cstring>

namespace {

constexpr size_t kReadChunk = 65536;

bool IsSpaceOrControl(int c) { return c >= 0 && c <= ' '; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

// --- Text files -----------------------------------------------------------

bool CTextFile::Open(const std::string& path, Mode mode) {
  // Close resets the buffer and the error flag, so a reopened object starts fresh.
  Close();
  const char* how = mode == Mode::Read ? "rb" : mode == Mode::Write ? "wb" : "ab";
  file_.reset(std::fopen(path.c_str(), how));
  return file_ != nullptr;
}

bool CTextFile::Close() {
  buffer_.clear();
  pos_ = 0;
  error_ = false;
  if (!file_) return true;
  return std::fclose(file_.release()) == 0;
}

int CTextFile::Peek(size_t ahead) {
  if (pos_ + ahead < buffer_.size()) return static_cast<unsigned char>(buffer_[pos_ + ahead]);
  // After a read error Peek reports the end at once, without trying the file again.
  if (!file_ || error_) return -1;
  // Drop what has been read and fill up behind what is left.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
  pos_ = 0;
  // A short read that still leaves the wanted byte missing loops for another chunk; a read of zero
  // bytes means end of file or an error.
  while (ahead >= buffer_.size()) {
    const size_t had = buffer_.size();
    buffer_.resize(had + kReadChunk);
    const size_t got = std::fread(buffer_.data() + had, 1, kReadChunk, file_.get());
    buffer_.resize(had + got);
    if (got == 0) {
      if (std::ferror(file_.get())) error_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[ahead]);
}

std::optional<std::string> CTextFile::ReadString() {
  if (!file_) return std::nullopt;
  std::string out;
  while (out.size() < kMaxTextPiece) {
    // Take the run of the buffer up to a line end in one go.
    if (Peek() < 0) break;
    const char* start = buffer_.data() + pos_;
    const size_t avail = std::min(buffer_.size() - pos_, kMaxTextPiece - out.size());
    size_t n = 0;
    while (n < avail && start[n] != '\r' && start[n] != '\n') ++n;
    out.append(start, n);
    Skip(n);
    // n equal to avail means either the buffer ran out mid-line, so the loop fetches more, or the
    // piece limit was reached, which ends the loop.
    if (n < avail) break;  // stopped at a line end
  }
  // An empty string at the end of the file still counts as a read; only an I/O error gives
  // nothing.
  if (error_) return std::nullopt;
  return out;
}

bool CTextFile::ReadLine() {
  if (!file_) return false;
  for (;;) {
    const int c = Peek();
    if (c < 0) break;
    Skip(1);
    if (c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n') Skip(1);
      break;
    }
  }
  return !error_;
}

bool CTextFile::AtEnd() { return Peek() < 0; }

std::optional<double> CTextFile::ReadReal() {
  if (!file_) return std::nullopt;
  while (IsSpaceOrControl(Peek())) Skip(1);
  if (Peek() < 0) {
    if (error_) return std::nullopt;
    return 0.0;
  }
  // The longest start of what follows that reads as a number.
  size_t n = 0;
  if (Peek(n) == '+' || Peek(n) == '-') ++n;
  size_t digits = 0;
  while (IsDigit(Peek(n)) && n <= kMaxNumberText) ++n, ++digits;
  if (Peek(n) == '.') {
    ++n;
    while (IsDigit(Peek(n)) && n <= kMaxNumberText) ++n, ++digits;
  }
  size_t end = n;
  // An "e" with no digit after it stays unread: "3e" reads 3 and leaves the "e".
  if (digits > 0 && (Peek(n) == 'e' || Peek(n) == 'E')) {
    size_t e = n + 1;
    if (Peek(e) == '+' || Peek(e) == '-') ++e;
    if (IsDigit(Peek(e))) {
      while (IsDigit(Peek(e)) && e <= kMaxNumberText) ++e;
      end = e;
    }
  }
  // The digit loops stop one past kMaxNumberText, so a longer run ends here as not a number.
  if (digits == 0 || end > kMaxNumberText) {
    // Not a number: move past the word so that the next read goes on.
    while (Peek() >= 0 && !IsSpaceOrControl(Peek())) Skip(1);
    return std::nullopt;
  }
  std::string text(buffer_.data() + pos_, end);
  Skip(end);
  const char* first = text.data();
  // from_chars rejects a leading "+", so it is stepped over; strtod below still gets the whole
  // text.
  if (*first == '+') ++first;
  double value = 0;
  const std::from_chars_result r = std::from_chars(first, text.data() + text.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a real: the nearest one there is.
    return std::strtod(text.c_str(), nullptr);
  }
  if (r.ec != std::errc()) return std::nullopt;
  return value;
}

bool CTextFile::Write(std::string_view text) {
  if (!file_) return false;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) return false;
  // Flushing after every write makes a failure show in this call rather than only at Close.
  return std::fflush(file_.get()) == 0;
}

// --- Binary files ---------------------------------------------------------

bool CBinaryFile::Open(const std::string& path, int mode) {
  Close();
  path_ = path;
  mode_ = mode;
  writing_ = false;
  // Mode 0 opens read-only, any other mode opens for update; neither creates a missing file.
  file_.reset(std::fopen(path.c_str(), mode == 0 ? "rb" : "r+b"));
  return file_ != nullptr;
}

bool CBinaryFile::Rewrite() {
  Close();
  file_.reset(std::fopen(path_.c_str(), "w+b"));
  mode_ = 2;
  writing_ = false;
  return file_ != nullptr;
}

bool CBinaryFile::Close() {
  if (!file_) return true;
  return std::fclose(file_.release()) == 0;
}

bool CBinaryFile::SwitchTo(bool writing) {
  if (writing == writing_) return true;
  writing_ = writing;
  return std::fseek(file_.get(), 0, SEEK_CUR) == 0;
}

std::optional<int64_t> CBinaryFile::Size() {
  if (!file_) return std::nullopt;
  const long at = std::ftell(file_.get());
  if (at < 0 || std::fseek(file_.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(file_.get());
  if (std::fseek(file_.get(), at, SEEK_SET) != 0 || size < 0) return std::nullopt;
  return size;
}

std::optional<int64_t> CBinaryFile::Position() {
  if (!file_) return std::nullopt;
  const long at = std::ftell(file_.get());
  if (at < 0) return std::nullopt;
  return at;
}

bool CBinaryFile::Seek(int64_t pos) {
  const std::optional<int64_t> size = Size();
  // A position equal to the size is allowed: the next write then goes at the end.
  if (!size || pos < 0 || pos > *size) return false;
  return std::fseek(file_.get(), static_cast<long>(pos), SEEK_SET) == 0;
}

std::optional<uint8_t> CBinaryFile::ReadByte() {
  // Mode 1 is write-only, so reads fail there; the end of the file and read errors both give
  // nothing.
  if (!file_ || mode_ == 1 || !SwitchTo(false)) return std::nullopt;
  const int c = std::fgetc(file_.get());
  if (c == EOF) return std::nullopt;
  return static_cast<uint8_t>(c);
}

bool CBinaryFile::WriteByte(uint8_t b) {
  if (!file_ || mode_ == 0 || !SwitchTo(true)) return false;
  return std::fputc(b, file_.get()) != EOF;
}
