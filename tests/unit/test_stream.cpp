/*
 * Tests the stream layer in four parts: typed values written to a CStream and read back,
 * length-prefixed zlib blocks inflated by ReadCompressed, Inflate and InflateTo, flagged BMP
 * bitmaps read by ReadBitmap, and the seeded byte substitution built by MakeCipherTables and
 * undone by Decipher. Reads and writes share one position, so each test writes its data, calls
 * Seek(0) and then reads. Failures are told apart by exception type: EStreamError when a read runs
 * past the end, and ECompressedError when zlib data, a block length or a size limit is bad.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/Graphics_BMP.h"
#include "resources/Graphics_Bitmap32.h"
#include "runner/Support_Stream.h"
#include "test_util.h"

using test_util::Bytes;
using test_util::WriteBlock;

namespace {

// Writes each value as a 4-byte int and rewinds, so callers can read at once; {5, 9} gives an
// 8-byte stream at position 0.
CStream StreamOfInts(std::initializer_list<int32_t> values) {
  CStream s;
  for (int32_t v : values) WriteInt(s, v);
  s.Seek(0);
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Typed values

TEST(Stream, TypedValuesRoundTrip) {
  CStream s;
  WriteInt(s, -7);
  WriteReal(s, 2.5);
  WriteBool(s, true);
  WriteString(s, "hello");
  // Writes leave the position at the end, so without this Seek every read below would find no
  // bytes and throw.
  s.Seek(0);
  EXPECT_EQ(ReadInt(s), -7);
  EXPECT_EQ(ReadReal(s), 2.5);
  EXPECT_TRUE(ReadBool(s));
  EXPECT_EQ(ReadString(s), "hello");
  // The string left the position equal to the size, so an int read has nothing to take and must
  // raise.
  EXPECT_THROW(ReadInt(s), EStreamError);
}

TEST(Stream, ExtremeValuesRoundTrip) {
  const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  const double reals[] = {0.0, -0.0, 1e308, -4.9e-324, std::numeric_limits<double>::infinity(), 0.1};
  // The strings cover an empty one, an embedded zero byte, high bytes and 1000 characters; all of
  // them pass only if strings are stored with a length prefix rather than a terminator.
  const std::string strings[] = {"", std::string("a\0b", 3), "\xE9t\xE9", std::string(1000, 'x')};
  CStream s;
  for (int32_t v : ints) WriteInt(s, v);
  for (double v : reals) WriteReal(s, v);
  WriteReal(s, std::numeric_limits<double>::quiet_NaN());
  WriteBool(s, false);
  for (const std::string& v : strings) WriteString(s, v);
  s.Seek(0);
  for (int32_t v : ints) EXPECT_EQ(ReadInt(s), v);
  for (double v : reals) {
    double got = ReadReal(s);
    EXPECT_EQ(got, v);
    // -0.0 compares equal to 0.0, so only signbit shows whether the sign of zero survived the
    // round trip.
    EXPECT_EQ(std::signbit(got), std::signbit(v));
  }
  EXPECT_TRUE(std::isnan(ReadReal(s)));
  EXPECT_FALSE(ReadBool(s));
  for (const std::string& v : strings) EXPECT_EQ(ReadString(s), v);
  // Ending exactly at the size shows that each value took only its own encoded bytes.
  EXPECT_EQ(s.Position(), s.Size());
}

// Bools take a full 4-byte int, and strings are a 4-byte length followed by their raw bytes with
// no terminator, giving 26 bytes in all here.
TEST(Stream, EncodingIsLittleEndian) {
  CStream s;
  WriteInt(s, 0x01020304);
  WriteReal(s, 1.0);
  WriteBool(s, true);
  WriteBool(s, false);
  WriteString(s, "ab");
  const std::vector<uint8_t> expected = {
      0x04, 0x03, 0x02, 0x01,                          // int
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
      0x01, 0x00, 0x00, 0x00,                          // true
      0x00, 0x00, 0x00, 0x00,                          // false
      0x02, 0x00, 0x00, 0x00, 'a',  'b',               // "ab"
  };
  EXPECT_EQ(s.Bytes(), expected);
}

// A stored int reads as true only when it is above zero, so -1 and the int32 minimum read false
// and 256 reads true.
TEST(Stream, BoolIsTrueExactlyAboveZero) {
  struct Case {
    int32_t stored;
    bool expected;
  };
  const Case cases[] = {
      {0, false}, {1, true}, {2, true}, {-1, false}, {std::numeric_limits<int32_t>::min(), false},
      {std::numeric_limits<int32_t>::max(), true}, {256, true},
  };
  for (const Case& c : cases) {
    CStream s = StreamOfInts({c.stored});
    EXPECT_EQ(ReadBool(s), c.expected) << "stored " << c.stored;
    // Whatever the value, a bool consumes exactly 4 bytes.
    EXPECT_EQ(s.Position(), 4u);
  }
}

// A length of zero or less yields "" and reads no payload, so the 42 that follows is read from
// position 4.
TEST(Stream, StringWithLengthZeroOrLessIsEmptyAndTakesOnlyItsLength) {
  for (int32_t length : {0, -1, -5, std::numeric_limits<int32_t>::min()}) {
    CStream s;
    WriteInt(s, length);
    WriteInt(s, 42);
    s.Seek(0);
    EXPECT_EQ(ReadString(s), "") << "length " << length;
    EXPECT_EQ(s.Position(), 4u);
    EXPECT_EQ(ReadInt(s), 42);
  }
}

// Seek(4) followed by a write overwrites the second int (2 becomes 7), and the next write, at 8,
// extends the stream to 3 ints, 12 bytes.
TEST(Stream, WritesOverwriteAtThePositionAndGrow) {
  CStream s = StreamOfInts({1, 2});
  s.Seek(4);
  WriteInt(s, 7);
  WriteInt(s, 8);
  EXPECT_EQ(s.Size(), 12u);
  s.Seek(0);
  EXPECT_EQ(ReadInt(s), 1);
  EXPECT_EQ(ReadInt(s), 7);
  EXPECT_EQ(ReadInt(s), 8);
}

// Each case supplies fewer bytes than its read needs; "cut short" has only 2 of the 4 bytes of a
// string length.
TEST(Stream, ReadsPastTheEndRaise) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    void (*read)(CStream&);
  };
  const Case cases[] = {
      {"int from 3 bytes", {1, 2, 3}, [](CStream& s) { ReadInt(s); }},
      {"real from 7 bytes", {1, 2, 3, 4, 5, 6, 7}, [](CStream& s) { ReadReal(s); }},
      {"bool from nothing", {}, [](CStream& s) { ReadBool(s); }},
      {"string shorter than its length", {10, 0, 0, 0, 'a', 'b', 'c'}, [](CStream& s) { ReadString(s); }},
      {"string with a huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, [](CStream& s) { ReadString(s); }},
      {"string length cut short", {1, 0}, [](CStream& s) { ReadString(s); }},
  };
  for (const Case& c : cases) {
    CStream s(c.bytes);
    EXPECT_THROW(c.read(s), EStreamError) << c.what;
  }
}

TEST(Stream, FailedReadLeavesThePosition) {
  CStream s(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
  s.Seek(3);
  // At position 3 only 3 bytes remain and an int needs 4; the read throws without moving the
  // position.
  EXPECT_THROW(ReadInt(s), EStreamError);
  EXPECT_EQ(s.Position(), 3u);
  // A position beyond the end is allowed; reading from it is not.
  s.Seek(100);
  // A position past the size reports 0 remaining rather than a wrapped count.
  EXPECT_EQ(s.Remaining(), 0u);
  EXPECT_THROW(ReadBool(s), EStreamError);
}

// ---------------------------------------------------------------------------
// Compressed blocks

TEST(StreamCompressed, InflatesAtPositionZeroAndAdvancesExactlyTheBlock) {
  // Large enough to need several output chunks, with parts that compress
  // well and parts that do not.
  std::vector<uint8_t> payload = test_util::Pattern(300000, 1);
  // The payload is 800000 bytes: 300000 from the pattern, then 500000 copies of 0xAB.
  payload.insert(payload.end(), 500000, 0xAB);
  std::vector<uint8_t> z = Compress(payload);

  CStream s;
  WriteInt(s, 11);
  WriteBlock(s, z);
  WriteInt(s, 22);
  s.Seek(4);
  CStream inner = ReadCompressed(s);
  // The block is a 4-byte length then z, and it started at 4, so the outer stream must end at 8 +
  // z.size().
  EXPECT_EQ(s.Position(), 8 + z.size());
  // The inflated stream starts at 0, so it can be read directly.
  EXPECT_EQ(inner.Position(), 0u);
  EXPECT_EQ(inner.Bytes(), payload);
  EXPECT_EQ(ReadInt(s), 22);
}

TEST(StreamCompressed, BytesAfterTheZlibStreamStillBelongToTheBlock) {
  std::vector<uint8_t> block = Compress(Bytes("payload"));
  // The prefix length, not the end of the zlib data, decides how far the outer stream moves; these
  // five bytes are skipped.
  block.insert(block.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x00});
  CStream s;
  WriteBlock(s, block);
  WriteInt(s, 33);
  s.Seek(0);
  EXPECT_EQ(ReadCompressed(s).Bytes(), Bytes("payload"));
  EXPECT_EQ(s.Position(), 4 + block.size());
  EXPECT_EQ(ReadInt(s), 33);
}

TEST(StreamCompressed, EmptyPayload) {
  CStream s;
  WriteBlock(s, Compress({}));
  s.Seek(0);
  CStream inner = ReadCompressed(s);
  EXPECT_EQ(inner.Size(), 0u);
  // With no payload, reading the block still consumes it up to the end of the stream.
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(StreamCompressed, CorruptBlocksRaise) {
  const std::vector<uint8_t> good = Compress(Bytes("The quick brown fox jumps over the lazy dog, twice: "
                                                   "the quick brown fox jumps over the lazy dog."));
  std::vector<uint8_t> badChecksum = good;
  ASSERT_FALSE(badChecksum.empty());
  // Flipping one bit of the last byte damages the trailing zlib checksum while the deflate data
  // stays readable.
  if (!badChecksum.empty()) badChecksum.back() ^= 0x01;  // checked here for GCC's bounds warning
  std::vector<uint8_t> badHeader = good;
  // Zeroing the first byte spoils the zlib header.
  badHeader[0] = 0x00;
  // Dropping the last 6 bytes takes away the checksum and part of the compressed data.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 6);

  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  };
  const Case cases[] = {
      {"empty block", {}},
      {"not zlib at all", Bytes("this is not a zlib stream")},
      {"bad header", badHeader},
      {"bad checksum", badChecksum},
      {"truncated", truncated},
      {"header only", {good[0], good[1]}},
  };
  // Each case is a well-formed length-prefixed block, so the failure comes from its content and
  // must be an ECompressedError, not an EStreamError.
  for (const Case& c : cases) {
    CStream s;
    WriteBlock(s, c.block);
    s.Seek(0);
    EXPECT_THROW(ReadCompressed(s), ECompressedError) << c.what;
  }
}

TEST(StreamCompressed, NegativeLengthIsCorrupt) {
  // Unlike a string length, a block length of -1 is not read as empty; it is rejected as corrupt.
  CStream s = StreamOfInts({-1, 0, 0});
  EXPECT_THROW(ReadCompressed(s), ECompressedError);
}

TEST(StreamCompressed, LengthBeyondTheEndIsAStreamError) {
  std::vector<uint8_t> z = Compress(Bytes("some data"));
  CStream s;
  WriteInt(s, static_cast<int32_t>(z.size() + 1));
  // WriteRaw adds no length prefix, which lets the prefix written above claim one byte more than
  // follows.
  s.WriteRaw(z.data(), z.size());
  s.Seek(0);
  // A length beyond the stream's end fails as a stream error, before any inflating.
  EXPECT_THROW(ReadCompressed(s), EStreamError);
}

TEST(StreamCompressed, InflateLimit) {
  std::vector<uint8_t> payload(1000, 'k');
  std::vector<uint8_t> z = Compress(payload);
  // The limit is an inclusive cap on output size: 1000 bytes fit a limit of 1000, while 999 and 0
  // reject them.
  EXPECT_EQ(Inflate(z, 1000), payload);
  EXPECT_THROW(Inflate(z, 999), ECompressedError);
  EXPECT_THROW(Inflate(z, 0), ECompressedError);
  // A small block that inflates enormously stops at the limit instead of
  // filling memory.
  std::vector<uint8_t> bomb = Compress(std::vector<uint8_t>(8u << 20, 0));
  // 8 MiB of zeros compresses below 20000 bytes, yet must be refused at a limit of 1 MiB.
  EXPECT_LT(bomb.size(), 20000u);
  EXPECT_THROW(Inflate(bomb, 1u << 20), ECompressedError);
}

TEST(StreamCompressed, InflateToHandsOverEverythingAndLetsTheSinkAbort) {
  std::vector<uint8_t> payload = test_util::Pattern(700000, 7);
  std::vector<uint8_t> z = Compress(payload);
  std::vector<uint8_t> got;
  size_t calls = 0;
  // The sink receives the output in pieces; 700000 bytes must arrive in more than one call.
  InflateTo(z, [&](const uint8_t* data, size_t n) {
    ++calls;
    got.insert(got.end(), data, data + n);
  });
  EXPECT_EQ(got, payload);
  EXPECT_GT(calls, 1u);

  // An exception from the sink (a file that cannot be written) travels out;
  // the inflater is released on the way (the sanitizer build sees leaks).
  struct SinkFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  // The sink's own exception type comes out unchanged and is not wrapped in ECompressedError.
  EXPECT_THROW(InflateTo(z, [](const uint8_t*, size_t) { throw SinkFailure("full"); }), SinkFailure);
}

// ---------------------------------------------------------------------------
// Bitmaps in the stream

namespace {
// Each of the six pixels has a different opaque colour, so a decode that swaps or shifts pixels
// fails the comparison.
CBitmap32 SmallImage() {
  CBitmap32 img(3, 2);
  img.At(0, 0) = 0xFF112233u;
  img.At(1, 0) = 0xFF445566u;
  img.At(2, 0) = 0xFF778899u;
  img.At(0, 1) = 0xFFAABBCCu;
  img.At(1, 1) = 0xFFDDEEFFu;
  img.At(2, 1) = 0xFF000000u;
  return img;
}
}  // namespace

TEST(StreamBitmap, AbsentFlagYieldsNothing) {
  // Both 0 and -1 read as an absent flag; nothing after the flag is consumed, so the next int is
  // 99.
  for (int32_t flag : {0, -1}) {
    CStream s = StreamOfInts({flag, 99});
    EXPECT_EQ(ReadBitmap(s), nullptr);
    EXPECT_EQ(ReadInt(s), 99);
  }
}

TEST(StreamBitmap, PresentBitmapDecodes) {
  CBitmap32 img = SmallImage();
  CStream s;
  WriteBool(s, true);
  // A present bitmap is a true flag followed by a length-prefixed zlib block holding the BMP file
  // bytes.
  WriteBlock(s, Compress(EncodeBMP(img, false)));
  WriteInt(s, 99);
  s.Seek(0);
  std::unique_ptr<CBitmap32> got = ReadBitmap(s);
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->Width(), 3);
  ASSERT_EQ(got->Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(got->At(x, y), img.At(x, y)) << x << "," << y;
  EXPECT_EQ(ReadInt(s), 99);
}

TEST(StreamBitmap, UndecodableBitmapYieldsNothingButIsConsumed) {
  // Content that inflates but is not a BMP, whether text or empty, gives nullptr without throwing,
  // and the whole block is still skipped.
  for (const std::vector<uint8_t>& content : {Bytes("no bitmap here"), std::vector<uint8_t>{}}) {
    CStream s;
    WriteBool(s, true);
    WriteBlock(s, Compress(content));
    WriteInt(s, 99);
    s.Seek(0);
    std::unique_ptr<CBitmap32> got;
    EXPECT_NO_THROW(got = ReadBitmap(s));
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(ReadInt(s), 99);
  }
}

// Faults in the block itself still propagate: a short stream gives EStreamError and cut zlib data
// gives ECompressedError.
TEST(StreamBitmap, BrokenBlockStillRaises) {
  std::vector<uint8_t> z = Compress(EncodeBMP(SmallImage(), false));
  {
    // The block runs past the end of the stream.
    CStream s;
    WriteBool(s, true);
    WriteInt(s, static_cast<int32_t>(z.size()));
    // The prefix claims all of z, but only half of it follows.
    s.WriteRaw(z.data(), z.size() / 2);
    s.Seek(0);
    EXPECT_THROW(ReadBitmap(s), EStreamError);
  }
  {
    // The block is complete but its zlib data is cut short.
    CStream s;
    WriteBool(s, true);
    WriteBlock(s, std::vector<uint8_t>(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2)));
    s.Seek(0);
    EXPECT_THROW(ReadBitmap(s), ECompressedError);
  }
  {
    // The flag itself is missing.
    CStream s(std::vector<uint8_t>{1, 0});
    EXPECT_THROW(ReadBitmap(s), EStreamError);
  }
}

// ---------------------------------------------------------------------------
// The byte substitution

namespace {
// The seeds span zero, small values on both sides of 250, large values of both signs and the int32
// limits.
const int32_t kSeeds[] = {0,
                          1,
                          249,
                          250,
                          -1,
                          -250,
                          -251,
                          12345,
                          cipher::kScriptSeed,
                          -1000000000,
                          1000000000,
                          std::numeric_limits<int32_t>::max(),
                          std::numeric_limits<int32_t>::min()};

// Applies the forward table from start onward and leaves earlier bytes plain, matching what
// Decipher is expected to undo.
std::vector<uint8_t> Encipher(std::vector<uint8_t> bytes, int32_t seed, size_t start) {
  CipherTables t = MakeCipherTables(seed);
  for (size_t i = start; i < bytes.size(); ++i) bytes[i] = t.forward[bytes[i]];
  return bytes;
}

// Every byte value appears in each repeat, so every table entry is used.
std::vector<uint8_t> AllByteValues(size_t repeats) {
  std::vector<uint8_t> out;
  for (size_t r = 0; r < repeats; ++r)
    for (int i = 0; i < 256; ++i) out.push_back(static_cast<uint8_t>(i));
  return out;
}
}  // namespace

// Each table must be a permutation that maps 0 to 0, and inverse must undo forward in both
// directions for all 256 values.
TEST(Cipher, TablesArePermutationsKeepingZero) {
  for (int32_t seed : kSeeds) {
    CipherTables t = MakeCipherTables(seed);
    EXPECT_EQ(t.forward[0], 0) << "seed " << seed;
    EXPECT_EQ(t.inverse[0], 0) << "seed " << seed;
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) seen[t.forward[i]] = true;
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(seen[i]) << "seed " << seed << " misses " << i;
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(t.inverse[t.forward[i]], i) << "seed " << seed;
      EXPECT_EQ(t.forward[t.inverse[i]], i) << "seed " << seed;
    }
  }
}

TEST(Cipher, TablesDependOnTheSeed) {
  CipherTables script = MakeCipherTables(cipher::kScriptSeed);
  int moved = 0;
  for (int i = 0; i < 256; ++i) moved += script.forward[i] != i;
  // With the script seed, more than 100 of the 256 bytes must change.
  EXPECT_GT(moved, 100) << "the substitution barely changes anything";

  // Seeds differing in either derived parameter give different tables.
  for (int32_t other : {cipher::kScriptSeed + 1, cipher::kScriptSeed + cipher::M}) {
    CipherTables t = MakeCipherTables(other);
    EXPECT_NE(std::memcmp(script.forward, t.forward, 256), 0) << "seed " << other;
  }
}

TEST(Cipher, RoundTripForEverySeed) {
  const std::vector<uint8_t> original = AllByteValues(3);
  for (int32_t seed : kSeeds) {
    CStream s(Encipher(original, seed, 0));
    // Start 0 and length 0 cover the whole stream, since a length of 0 means up to the end.
    Decipher(s, seed, 0, 0);
    EXPECT_EQ(s.Bytes(), original) << "seed " << seed;
  }
}

TEST(Cipher, DecipherTouchesOnlyItsRangeAndKeepsThePosition) {
  const std::vector<uint8_t> original = AllByteValues(1);
  const int32_t seed = 987654;
  const CipherTables t = MakeCipherTables(seed);
  struct Case {
    int64_t start;
    int64_t length;
    size_t expectFrom;
    size_t expectTo;  // exclusive
  };
  // The range is [start, start + length) clipped to the size, with length 0 or below meaning up to
  // the end; a start at or past the end changes nothing.
  const Case cases[] = {
      {10, 5, 10, 15},       // a plain range
      {10, 0, 10, 256},      // 0: up to the end
      {10, -3, 10, 256},     // negative: up to the end
      {250, 100, 250, 256},  // a range beyond the end stops there
      {10, std::numeric_limits<int64_t>::max(), 10, 256},
      {256, 0, 256, 256},    // starting at the end touches nothing
      {1000, 5, 256, 256},   // as does starting beyond it
      {0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    CStream s(original);
    s.Seek(7);
    Decipher(s, seed, c.start, c.length);
    // Decipher leaves the read position, seeded here at 7, where it was.
    EXPECT_EQ(s.Position(), 7u);
    for (size_t i = 0; i < original.size(); ++i) {
      // The inverse is applied to plain bytes, so the check shows exactly which offsets were
      // transformed.
      uint8_t expected = (i >= c.expectFrom && i < c.expectTo) ? t.inverse[original[i]] : original[i];
      ASSERT_EQ(s.Bytes()[i], expected) << "start " << c.start << " length " << c.length << " offset " << i;
    }
  }
}

TEST(Cipher, ByteBeforeTheStartStaysAsStored) {
  // The game block deciphers from one byte past the current position: the
  // low byte of the next integer is stored plain, its upper bytes and all
  // that follows are enciphered.
  const int32_t seed = -123456789;
  CStream plain;
  WriteInt(plain, 1230600);
  WriteInt(plain, 0x12345678);
  WriteInt(plain, 0x7F00FF01);
  WriteString(plain, "deciphered text");
  const size_t p = 4;
  // Enciphering starts at p + 1 = 5, so byte 4, the low byte of 0x12345678, stays as written.
  CStream s(Encipher(plain.Bytes(), seed, p + 1));
  EXPECT_NE(s.Bytes(), plain.Bytes());

  s.Seek(0);
  EXPECT_EQ(ReadInt(s), 1230600);
  ASSERT_EQ(s.Position(), p);
  const uint8_t storedAtP = s.Bytes()[p];
  // Deciphering from position + 1 matches the enciphered range; byte 4 must keep its stored value.
  Decipher(s, seed, static_cast<int64_t>(s.Position()) + 1, 0);
  EXPECT_EQ(s.Position(), p);
  EXPECT_EQ(s.Bytes()[p], storedAtP);
  EXPECT_EQ(ReadInt(s), 0x12345678);
  EXPECT_EQ(ReadInt(s), 0x7F00FF01);
  EXPECT_EQ(ReadString(s), "deciphered text");
}
