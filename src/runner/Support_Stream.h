// The in-memory byte stream in which game data and saved games are encoded.
//
// All multi-byte values are little-endian. Reading past the end raises
// EStreamError; a corrupt compressed block raises ECompressedError. Nothing
// in the readers catches them: they travel up to whoever started the load,
// which reports the failure as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CBitmap32;

// A read ran past the end of the stream.
class EStreamError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A compressed block could not be inflated.
class ECompressedError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A stream either owns its bytes or reads memory that someone else owns
// (a mapped file, say), kept alive by a shared owner. A borrowing stream
// copies the bytes into its own buffer the first time they are changed.
class CStream {
public:
  CStream() = default;
  explicit CStream(std::vector<uint8_t> bytes) : buf_(std::move(bytes)) { Refresh(); }
  // A stream over memory of `owner`, read-only until it is first changed.
  static CStream Borrow(std::span<const uint8_t> bytes, std::shared_ptr<const void> owner);

  CStream(CStream&& other) noexcept { *this = std::move(other); }
  CStream& operator=(CStream&& other) noexcept;
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  size_t Size() const { return size_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  // Any position may be set; reads from beyond the end fail.
  void Seek(size_t position) { pos_ = position; }

  const uint8_t* Data() const { return data_; }
  std::span<const uint8_t> View() const { return {data_, size_}; }
  // The stream's own, writable bytes.
  uint8_t* Data() { return Own().data(); }
  std::vector<uint8_t>& Bytes() { return Own(); }
  // Takes the bytes out, leaving an empty stream at position 0.
  std::vector<uint8_t> TakeBytes();
  // Replaces the content and rewinds.
  void Reset(std::vector<uint8_t> bytes);

  // Copies n bytes at the position into dst and advances; EStreamError when
  // fewer than n bytes remain (the position is then left unchanged).
  void ReadRaw(void* dst, size_t n);
  // A view of the next n bytes, advancing past them.
  std::span<const uint8_t> ReadSpan(size_t n);
  void Skip(size_t n) { (void)ReadSpan(n); }
  // Writes at the position, growing the stream as needed.
  void WriteRaw(const void* src, size_t n);

private:
  std::vector<uint8_t>& Own();
  void Refresh() {
    data_ = buf_.data();
    size_ = buf_.size();
  }
  std::vector<uint8_t> buf_;
  std::shared_ptr<const void> owner_;  // set while the bytes are borrowed
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
};

int32_t ReadInt(CStream& s);
double ReadReal(CStream& s);
// True exactly when the stored 32-bit value is greater than 0.
bool ReadBool(CStream& s);
// A 32-bit length, then that many bytes; a length of 0 or less is empty.
std::string ReadString(CStream& s);
// The same text as a view into the stream's memory, valid while the stream
// is neither changed nor destroyed.
std::string_view ReadStringView(CStream& s);
// A 32-bit length L, then L bytes of one zlib stream; the result holds the
// inflated bytes at position 0 and the outer stream advances by exactly L.
CStream ReadCompressed(CStream& s);
// A presence flag, then (when set) a compressed Windows BMP file. Yields no
// bitmap when the flag is clear or the BMP cannot be decoded; a stream that
// ends early or a corrupt compressed block still raises.
std::unique_ptr<CBitmap32> ReadBitmap(CStream& s);

void WriteInt(CStream& s, int32_t v);
void WriteReal(CStream& s, double v);
void WriteBool(CStream& s, bool v);
void WriteString(CStream& s, std::string_view v);

// Inflates one zlib stream held in `src`, handing the output to `sink` in
// chunks. Raises ECompressedError when the data is not a complete zlib stream
// or inflates to more than `limit` bytes.
using InflateSink = std::function<void(const uint8_t* data, size_t n)>;
constexpr uint64_t kMaxInflatedSize = uint64_t{1} << 30;
void InflateTo(std::span<const uint8_t> src, const InflateSink& sink, uint64_t limit = kMaxInflatedSize);
std::vector<uint8_t> Inflate(std::span<const uint8_t> src, uint64_t limit = kMaxInflatedSize);
// Reads the length of a compressed block and returns a view of its bytes,
// advancing past them, for readers that inflate somewhere other than memory.
std::span<const uint8_t> ReadCompressedSpan(CStream& s);
// Inflates the start of one zlib stream straight into `dst`, stopping once
// `want` bytes are out; returns how many came (fewer when the stream ends
// first). Raises ECompressedError for corrupt data before that point.
size_t InflateInto(std::span<const uint8_t> src, uint8_t* dst, size_t want);
// Writes one compressed block: its length, then the zlib stream.
void WriteCompressed(CStream& s, std::span<const uint8_t> data);
// One zlib stream of `data`.
std::vector<uint8_t> Compress(std::span<const uint8_t> data);

// The game data's seeded byte substitution. Replaces every byte in
// [start, start + length) of the stream's memory (up to the end when length
// is 0 or less) by its original; the position does not move.
void Decipher(CStream& s, int32_t seed, int64_t start, int64_t length);

// The forward and inverse tables of the substitution for a seed. The builder
// enciphers with the forward table, the runner deciphers with the inverse.
struct CipherTables {
  uint8_t forward[256];
  uint8_t inverse[256];
};
CipherTables MakeCipherTables(int32_t seed);

// The constants of the substitution shared with the game builder.
namespace cipher {
constexpr int32_t M = 250;
constexpr int32_t K = 6;
constexpr int32_t R = 10000;
constexpr int32_t N = 254;
// Seed of every script text.
constexpr int32_t kScriptSeed = 1234567;
}  // namespace cipher
