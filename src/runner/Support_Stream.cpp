/*
 * A byte stream that either borrows bytes kept alive by a shared owner or holds its own buffer,
 * read and written as little-endian ints, reals, bools and length-prefixed strings. Every read
 * passes through ReadSpan, which throws EStreamError past the end; every write first calls Own,
 * which copies borrowed bytes into the buffer before changing them. Compressed blocks are an int32
 * length followed by zlib data, inflated into a fresh owning stream by ReadCompressed; the same
 * file reads stored BMP pictures and undoes a byte substitution keyed by a seed.
 */
#include "runner/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "resources/Graphics_BMP.h"
#include "resources/Graphics_Bitmap32.h"

static_assert(std::endian::native == std::endian::little,
              "the stream reads little-endian values by copying them");

// Nothing is copied: the bytes must stay valid while `owner` (or whoever keeps them) lives; the
// read position starts at 0.
CStream CStream::Borrow(std::span<const uint8_t> bytes, std::shared_ptr<const void> owner) {
  CStream s;
  s.owner_ = std::move(owner);
  s.data_ = bytes.data();
  s.size_ = bytes.size();
  return s;
}

CStream& CStream::operator=(CStream&& other) noexcept {
  buf_ = std::move(other.buf_);
  owner_ = std::move(other.owner_);
  data_ = other.data_;
  size_ = other.size_;
  pos_ = other.pos_;
  other.buf_.clear();
  other.owner_.reset();
  // The moved-from stream is left empty at position 0, so reading it throws instead of touching
  // the other's bytes.
  other.Refresh();
  other.pos_ = 0;
  return *this;
}

// Copy on write: a borrowed view becomes an owned copy the first time it is needed, and the owner
// is released.
std::vector<uint8_t>& CStream::Own() {
  if (owner_) {
    buf_.assign(data_, data_ + size_);
    owner_.reset();
    Refresh();
  }
  return buf_;
}

std::vector<uint8_t> CStream::TakeBytes() {
  std::vector<uint8_t> out = std::move(Own());
  buf_.clear();
  Refresh();
  pos_ = 0;
  return out;
}

void CStream::Reset(std::vector<uint8_t> bytes) {
  owner_.reset();
  buf_ = std::move(bytes);
  Refresh();
  pos_ = 0;
}

void CStream::ReadRaw(void* dst, size_t n) {
  std::span<const uint8_t> src = ReadSpan(n);
  // An empty stream may have a null data pointer, and memcpy with a null pointer is undefined even
  // for 0 bytes.
  if (n != 0) std::memcpy(dst, src.data(), n);
}

std::span<const uint8_t> CStream::ReadSpan(size_t n) {
  // Comparing with what remains, rather than adding n to pos_, keeps a huge n from overflowing.
  if (n > Remaining()) throw EStreamError("Stream read error");
  std::span<const uint8_t> out(data_ + pos_, n);
  pos_ += n;
  return out;
}

void CStream::WriteRaw(const void* src, size_t n) {
  if (n == 0) return;
  std::vector<uint8_t>& buf = Own();
  // Writes overwrite from the position and grow the buffer as needed; they never shrink it.
  if (pos_ + n > buf.size()) buf.resize(pos_ + n);
  std::memcpy(buf.data() + pos_, src, n);
  pos_ += n;
  Refresh();
}

int32_t ReadInt(CStream& s) {
  int32_t v;
  s.ReadRaw(&v, sizeof v);
  return v;
}

double ReadReal(CStream& s) {
  double v;
  s.ReadRaw(&v, sizeof v);
  return v;
}

// Any positive int is true; 0 and every negative value are false.
bool ReadBool(CStream& s) { return ReadInt(s) > 0; }

std::string_view ReadStringView(CStream& s) {
  int32_t n = ReadInt(s);
  // A zero or negative length gives an empty text and consumes only the four length bytes.
  if (n <= 0) return {};
  std::span<const uint8_t> bytes = s.ReadSpan(static_cast<size_t>(n));
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string ReadString(CStream& s) { return std::string(ReadStringView(s)); }

void WriteInt(CStream& s, int32_t v) { s.WriteRaw(&v, sizeof v); }
void WriteReal(CStream& s, double v) { s.WriteRaw(&v, sizeof v); }
void WriteBool(CStream& s, bool v) { WriteInt(s, v ? 1 : 0); }

void WriteString(CStream& s, std::string_view v) {
  WriteInt(s, static_cast<int32_t>(v.size()));
  s.WriteRaw(v.data(), v.size());
}

std::span<const uint8_t> ReadCompressedSpan(CStream& s) {
  int32_t n = ReadInt(s);
  // A negative length cannot hold the zlib header: the block is corrupt.
  if (n < 0) throw ECompressedError("negative compressed block length");
  return s.ReadSpan(static_cast<size_t>(n));
}

// `limit` bounds the total inflated size: the chunk that would cross it is not handed to the sink,
// and the call throws instead.
void InflateTo(std::span<const uint8_t> src, const InflateSink& sink, uint64_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw ECompressedError("zlib could not start");
  struct Guard {
    z_stream* z;
    ~Guard() { inflateEnd(z); }
  } guard{&z};

  constexpr size_t kChunk = 256 * 1024;
  std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunk]);
  uint64_t total = 0;
  // zlib counts input in 32-bit units; feed huge blocks in slices.
  const uint8_t* in = src.data();
  size_t inLeft = src.size();
  for (;;) {
    if (z.avail_in == 0 && inLeft > 0) {
      uInt take = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = take;
      in += take;
      inLeft -= take;
    }
    z.next_out = chunk.get();
    z.avail_out = kChunk;
    int rc = inflate(&z, Z_NO_FLUSH);
    size_t produced = kChunk - z.avail_out;
    if (produced > 0) {
      total += produced;
      if (total > limit) throw ECompressedError("compressed block inflates too far");
      sink(chunk.get(), produced);
    }
    if (rc == Z_STREAM_END) return;
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw ECompressedError("corrupt compressed block");
    // Z_BUF_ERROR with input still to come only means the output chunk filled; with no input left
    // the block is truncated.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && inLeft == 0)
      throw ECompressedError("compressed block ends early");
  }
}

std::vector<uint8_t> Inflate(std::span<const uint8_t> src, uint64_t limit) {
  std::vector<uint8_t> out;
  // Compressed game data typically inflates to a few times its size.
  out.reserve(std::min<size_t>(src.size() * 4 + 64, limit));
  InflateTo(src, [&](const uint8_t* data, size_t n) { out.insert(out.end(), data, data + n); },
            limit);
  return out;
}

// Fills at most `want` bytes and returns how many came; a stream ending earlier gives fewer, and
// data beyond `want` is left unread without error.
size_t InflateInto(std::span<const uint8_t> src, uint8_t* dst, size_t want) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw ECompressedError("zlib could not start");
  struct Guard {
    z_stream* z;
    ~Guard() { inflateEnd(z); }
  } guard{&z};
  const uint8_t* in = src.data();
  size_t inLeft = src.size();
  size_t done = 0;
  while (done < want) {
    if (z.avail_in == 0 && inLeft > 0) {
      uInt take = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = take;
      in += take;
      inLeft -= take;
    }
    // avail_out is a 32-bit count too, so the output is offered in slices of at most 1 GiB.
    uInt room = static_cast<uInt>(std::min<size_t>(want - done, 1u << 30));
    z.next_out = dst + done;
    z.avail_out = room;
    int rc = inflate(&z, Z_NO_FLUSH);
    done += room - z.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw ECompressedError("corrupt compressed block");
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && inLeft == 0) throw ECompressedError("compressed block ends early");
  }
  return done;
}

std::vector<uint8_t> Compress(std::span<const uint8_t> data) {
  // compressBound is the worst-case size, so the output is sized for it and then cut to what
  // compress2 wrote.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib could not compress a block");
  out.resize(size);
  return out;
}

void WriteCompressed(CStream& s, std::span<const uint8_t> data) {
  std::vector<uint8_t> z = Compress(data);
  // The stored length is an int32, so a larger block could not be read back.
  if (z.size() > INT32_MAX) throw std::length_error("a block is too large for a game file (over 2 GB compressed)");
  WriteInt(s, static_cast<int32_t>(z.size()));
  s.WriteRaw(z.data(), z.size());
}

CStream ReadCompressed(CStream& s) { return CStream(Inflate(ReadCompressedSpan(s))); }

std::unique_ptr<CBitmap32> ReadBitmap(CStream& s) {
  // The flag comes first; when it is false nothing more is read. An undecodable BMP also gives
  // nullptr after its block has been consumed.
  if (!ReadBool(s)) return nullptr;
  CStream bmp = ReadCompressed(s);
  std::optional<CBitmap32> image = DecodeBMP(bmp.View());
  if (!image) return nullptr;
  return std::make_unique<CBitmap32>(std::move(*image));
}

CipherTables MakeCipherTables(int32_t seed) {
  using namespace cipher;
  // Truncating division: the remainder takes the sign of the seed.
  int64_t a = seed % M + K;
  int64_t b = seed / M;
  if (a < 0) a += 256;
  if (b < 0) b += 256;
  CipherTables t{};
  // The table starts as the identity and only ever swaps neighbours, so it stays a permutation of
  // the 256 byte values.
  for (int i = 0; i < 256; ++i) t.forward[i] = static_cast<uint8_t>(i);
  for (int64_t r = 1; r <= R; ++r) {
    // A seed far below zero leaves b negative; a floored modulo keeps the
    // swap inside the table, and equals the plain one for every other seed.
    int64_t m = (r * a + b) % N;
    if (m < 0) m += N;
    int64_t j = m + 1;
    std::swap(t.forward[j], t.forward[j + 1]);
  }
  // m is never negative, so j is at least 1 and forward[0] is never swapped; inverse[0] is
  // therefore 0 and the loop fills the rest.
  t.inverse[0] = 0;
  for (int i = 1; i < 256; ++i) t.inverse[t.forward[i]] = static_cast<uint8_t>(i);
  return t;
}

// Each byte in [start, end) is replaced in place by its inverse-table value; a length of 0 or less
// runs to the end of the stream.
void Decipher(CStream& s, int32_t seed, int64_t start, int64_t length) {
  int64_t size = static_cast<int64_t>(s.Size());
  if (start < 0) start = 0;
  if (start >= size) return;
  // Compared with what remains rather than added to start, so that a huge
  // length cannot overflow.
  int64_t end = (length <= 0 || length >= size - start) ? size : start + length;
  CipherTables t = MakeCipherTables(seed);
  uint8_t* p = s.Data();
  for (int64_t i = start; i < end; ++i) p[i] = t.inverse[p[i]];
}
