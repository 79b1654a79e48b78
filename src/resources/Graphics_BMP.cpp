/*
 * Decodes BMP files held in memory into CBitmap32 and encodes CBitmap32 images back into BMP
 * files. DecodeBMP calls ReadHeader first, then refuses sizes and depth/compression pairs it
 * cannot handle. It then fills a 256-entry palette with ReadPalette and finds where the pixel data
 * begins. Finally it either hands that data to DecodeRLE or unpacks each stored row itself, using
 * Channel objects to scale bit-field values to 8 bits. EncodeBMP writes an uncompressed 24-bit
 * file, or a 32-bit bit-field file, with Put16 and Put32.
 */
#include "resources/Graphics_BMP.h"

#include <bit>
#include <cstring>

namespace {

// Little-endian readers over the file; callers check the bounds first.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Far beyond any picture a game ships, but small enough that a forged
// header cannot make us allocate without limit.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

// One channel described by a bit mask, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // shift is the mask's lowest set bit and bits is the count of set bits above it. A wider run
  // keeps only its top 8 bits: the 10-bit mask 0x3FF00000 becomes shift 22, bits 8.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = std::popcount(m >> shift);
    // Only contiguous masks are meaningful; others read as their low run.
    if (bits > 8) {
      shift += bits - 8;
      bits = 8;
    }
  }
  uint32_t Get(uint32_t v) const {
    // A missing channel reads as 0; the callers substitute 255 for a missing alpha.
    if (bits == 0) return 0;
    uint32_t x = (v >> shift) & ((1u << bits) - 1);
    if (bits == 8) return x;
    // Scale to 8 bits so that full intensity stays full.
    return (x * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
  }
};

struct Header {
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  int bpp = 0;
  uint32_t compression = BI_RGB;
  uint32_t colorsUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool hasMasks = false;
  // headerEnd is the end of the info header. paletteOffset moves past masks stored after it.
  // paletteEntrySize is 3 for the core header's BGR triples and 4 otherwise.
  size_t headerEnd = 0;
  size_t paletteOffset = 0;
  int paletteEntrySize = 4;
};

bool ReadHeader(std::span<const uint8_t> f, Header& h) {
  // 26 bytes hold the file header and the smallest (12-byte) info header. The info header's own
  // size, read at offset 14, must also fit in the file.
  if (f.size() < 14 + 12 || f[0] != 'B' || f[1] != 'M') return false;
  const uint8_t* info = f.data() + 14;
  uint32_t infoSize = U32(info);
  if (infoSize < 12 || 14 + uint64_t{infoSize} > f.size()) return false;
  // The core header has 16-bit unsigned sizes and no compression field, so compression stays
  // BI_RGB.
  if (infoSize == 12) {  // OS/2 core header
    h.width = U16(info + 4);
    h.height = U16(info + 6);
    h.bpp = U16(info + 10);
    h.paletteEntrySize = 3;
    h.paletteOffset = h.headerEnd = 14 + 12;
    return true;
  }
  if (infoSize < 40) return false;
  h.width = I32(info + 4);
  int32_t height = I32(info + 8);
  h.bpp = U16(info + 14);
  h.compression = U32(info + 16);
  h.colorsUsed = U32(info + 32);
  // Negating INT32_MIN would overflow, so that value is refused. A negative height marks rows
  // stored top-down.
  if (height == INT32_MIN) return false;
  h.topDown = height < 0;
  h.height = height < 0 ? -height : height;
  h.paletteOffset = h.headerEnd = 14 + infoSize;
  if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
    int count = h.compression == BI_ALPHABITFIELDS ? 4 : 3;
    const uint8_t* m;
    // Three masks need an info header of at least 52 bytes and four need at least 56. Shorter
    // headers have the masks right after them, and the palette then starts past the masks.
    if (infoSize >= 40 + 4u * static_cast<uint32_t>(count)) {
      m = info + 40;  // V2 and later headers carry the masks inside
    } else {
      if (h.paletteOffset + 4u * static_cast<uint32_t>(count) > f.size()) return false;
      m = f.data() + h.paletteOffset;
      h.paletteOffset += 4u * static_cast<uint32_t>(count);
    }
    for (int i = 0; i < count; ++i) h.masks[i] = U32(m + 4 * i);
    // A BI_BITFIELDS file with an info header of 56 bytes or more also carries an alpha mask at
    // offset 52.
    if (count == 3 && infoSize >= 56) h.masks[3] = U32(info + 52);
    h.hasMasks = true;
  }
  return true;
}

// Reads up to 256 palette entries; missing entries are black.
void ReadPalette(std::span<const uint8_t> f, const Header& h, uint32_t pal[256]) {
  // Opaque black everywhere, so indices beyond the stored palette, or beyond the end of the file,
  // still read as black.
  for (int i = 0; i < 256; ++i) pal[i] = 0xFF000000u;
  if (h.bpp > 8) return;
  // colorsUsed 0 means all 2^bpp entries. No more than 256 entries are read either way, and each
  // entry's fourth byte is ignored, giving alpha 255.
  size_t count = h.colorsUsed != 0 ? h.colorsUsed : (size_t{1} << h.bpp);
  if (count > 256) count = 256;
  for (size_t i = 0; i < count; ++i) {
    size_t at = h.paletteOffset + i * static_cast<size_t>(h.paletteEntrySize);
    if (at + 3 > f.size()) break;
    const uint8_t* p = f.data() + at;
    pal[i] = MakePixel(255, p[2], p[1], p[0]);
  }
}

// Run-length encoded 8-bit and 4-bit pixels. Rows are addressed as stored
// (bottom-up); pixels the data never reaches stay palette colour 0.
bool DecodeRLE(std::span<const uint8_t> data, const Header& h, const uint32_t pal[256], CBitmap32& img) {
  const bool four = h.compression == BI_RLE4;
  for (int32_t y = 0; y < h.height; ++y) {
    uint32_t* row = img.Row(y);
    // Palette colour 0 is filled in first because deltas and early ends skip pixels.
    for (int32_t x = 0; x < h.width; ++x) row[x] = pal[0];
  }
  int64_t x = 0, y = 0;  // y counts stored rows
  size_t i = 0;
  auto put = [&](uint8_t index) {
    if (x >= 0 && x < h.width && y >= 0 && y < h.height) {
      // Stored row y maps to image row y when top-down, else to height - 1 - y. Out-of-range
      // positions are dropped but x still advances, so a run past the right edge is clipped.
      int32_t row = h.topDown ? static_cast<int32_t>(y) : h.height - 1 - static_cast<int32_t>(y);
      img.At(static_cast<int32_t>(x), row) = pal[index];
    }
    ++x;
  };
  while (i + 1 < data.size()) {
    uint8_t count = data[i], value = data[i + 1];
    i += 2;
    // An encoded run is count copies of value. In RLE4 the pixels alternate high and low nibble,
    // so count 5 with value 0x12 gives 1, 2, 1, 2, 1.
    if (count > 0) {
      for (int k = 0; k < count; ++k)
        put(four ? static_cast<uint8_t>((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      // A truncated escape ends decoding with the pixels drawn so far.
      if (i + 2 > data.size()) return true;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {  // absolute run of `value` pixels, padded to a word
      size_t bytes = four ? (value + 1u) / 2u : value;
      if (i + bytes > data.size()) return true;
      for (int k = 0; k < value; ++k) {
        uint8_t b = data[i + (four ? static_cast<size_t>(k) / 2 : static_cast<size_t>(k))];
        put(four ? static_cast<uint8_t>((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
      }
      // Absolute data is padded to an even byte count. RLE8 with 3 pixels uses 3 bytes and skips
      // 1; RLE4 with 3 pixels uses 2 bytes and skips none.
      i += (bytes + 1) & ~size_t{1};
    }
    if (y >= h.height) return true;
  }
  return true;
}

}  // namespace

std::optional<CBitmap32> DecodeBMP(std::span<const uint8_t> f, BMPInfo* infoOut) {
  Header h;
  if (!ReadHeader(f, h)) return std::nullopt;
  if (h.width <= 0 || h.height <= 0) return std::nullopt;
  // Width and height are positive here, so the 64-bit product cannot overflow. Anything above 2^28
  // pixels is refused before allocating.
  if (uint64_t{static_cast<uint32_t>(h.width)} * static_cast<uint32_t>(h.height) > kMaxPixels) return std::nullopt;
  switch (h.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
  // RLE8 needs 8 bits per pixel and RLE4 needs 4. Bit fields need 16 or 32, and any other
  // compression value is refused.
  if (rle && !((h.compression == BI_RLE8 && h.bpp == 8) || (h.compression == BI_RLE4 && h.bpp == 4)))
    return std::nullopt;
  if (h.hasMasks && h.bpp != 16 && h.bpp != 32) return std::nullopt;
  if (!rle && !h.hasMasks && h.compression != BI_RGB) return std::nullopt;

  uint32_t pal[256];
  ReadPalette(f, h, pal);

  // The pixel data starts at the offset of the file header; a writer that
  // left it 0 or pointing into the headers gets the place after the palette.
  size_t dataOffset = U32(f.data() + 10);
  size_t afterPalette = h.paletteOffset;
  if (h.bpp <= 8) {
    // This counts the same entries ReadPalette tried to read, whether or not the file holds them.
    // The result can therefore pass the end, which the check below refuses.
    size_t count = h.colorsUsed != 0 ? std::min<size_t>(h.colorsUsed, 256) : (size_t{1} << h.bpp);
    afterPalette += count * static_cast<size_t>(h.paletteEntrySize);
  }
  if (dataOffset < h.headerEnd || dataOffset > f.size()) dataOffset = afterPalette;
  if (dataOffset > f.size()) return std::nullopt;
  std::span<const uint8_t> data = f.subspan(dataOffset);

  CBitmap32 img(h.width, h.height);
  if (rle) {
    DecodeRLE(data, h, pal, img);
  } else {
    // Each stored row is padded to a multiple of 4 bytes. For example, 3 pixels at 24 bits are 72
    // bits, (72 + 31) / 32 = 3 words, 12 bytes; lastRow is then 9 bytes.
    size_t stride = ((static_cast<size_t>(h.width) * static_cast<size_t>(h.bpp) + 31) / 32) * 4;
    // The last row need not carry its padding.
    size_t lastRow = (static_cast<size_t>(h.width) * static_cast<size_t>(h.bpp) + 7) / 8;
    // height is at least 1, so height - 1 cannot underflow. This one check bounds every row read
    // below.
    if (stride * static_cast<size_t>(h.height - 1) + lastRow > data.size()) return std::nullopt;

    Channel red, green, blue, alpha;
    if (h.bpp == 16) {
      if (h.hasMasks) {
        red = Channel(h.masks[0]), green = Channel(h.masks[1]), blue = Channel(h.masks[2]), alpha = Channel(h.masks[3]);
      } else {
        // Without masks, 16-bit pixels are 5-5-5 with the top bit unused. Alpha is left without
        // bits and therefore reads as 255.
        red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
      }
    } else if (h.bpp == 32 && h.hasMasks) {
      red = Channel(h.masks[0]), green = Channel(h.masks[1]), blue = Channel(h.masks[2]), alpha = Channel(h.masks[3]);
    }

    for (int32_t sy = 0; sy < h.height; ++sy) {
      const uint8_t* src = data.data() + stride * static_cast<size_t>(sy);
      // Bottom-up files store the bottom row first, so source row sy lands on image row height - 1
      // - sy.
      uint32_t* dst = img.Row(h.topDown ? sy : h.height - 1 - sy);
      switch (h.bpp) {
        case 1:
          // Pixels are packed from the most significant bit. Likewise, 4-bit pixels put the left
          // pixel in the high nibble.
          for (int32_t x = 0; x < h.width; ++x) dst[x] = pal[(src[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          for (int32_t x = 0; x < h.width; ++x) dst[x] = pal[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
          break;
        case 8:
          // Any byte indexes within the 256-entry palette.
          for (int32_t x = 0; x < h.width; ++x) dst[x] = pal[src[x]];
          break;
        case 16:
          for (int32_t x = 0; x < h.width; ++x) {
            uint32_t v = U16(src + 2 * x);
            uint32_t a = alpha.bits ? alpha.Get(v) : 255;
            dst[x] = MakePixel(a, red.Get(v), green.Get(v), blue.Get(v));
          }
          break;
        case 24:
          for (int32_t x = 0; x < h.width; ++x) {
            const uint8_t* p = src + 3 * x;
            dst[x] = MakePixel(255, p[2], p[1], p[0]);
          }
          break;
        case 32:
          if (h.hasMasks) {
            for (int32_t x = 0; x < h.width; ++x) {
              uint32_t v = U32(src + 4 * x);
              uint32_t a = alpha.bits ? alpha.Get(v) : 255;
              dst[x] = MakePixel(a, red.Get(v), green.Get(v), blue.Get(v));
            }
          } else {
            // The stored bytes B, G, R, A are already the pixel word's memory order, so rows copy
            // unchanged, with the fourth byte as alpha.
            std::memcpy(dst, src, static_cast<size_t>(h.width) * 4);
          }
          break;
      }
    }
  }
  // Only a successful decode reaches this point, so infoOut is written only on success.
  if (infoOut) {
    infoOut->bitsPerPixel = h.bpp;
    infoOut->topDown = h.topDown;
  }
  return img;
}

namespace {
// Little-endian writers matching the readers U16 and U32.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
}  // namespace

// The pixel offset puts the pixels right after the info header, with no palette. The height is
// written positive, so rows go out bottom row first.
std::vector<uint8_t> EncodeBMP(const CBitmap32& image, bool withAlpha) {
  const uint32_t w = static_cast<uint32_t>(image.Width());
  const uint32_t h = static_cast<uint32_t>(image.Height());
  const uint32_t bpp = withAlpha ? 32 : 24;
  const uint32_t infoSize = withAlpha ? 124 : 40;
  const uint32_t stride = ((w * bpp + 31) / 32) * 4;
  const uint32_t offset = 14 + infoSize;
  const uint32_t imageSize = stride * h;

  std::vector<uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, infoSize);
  Put32(out, w);
  Put32(out, h);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(bpp));
  Put32(out, withAlpha ? BI_BITFIELDS : BI_RGB);
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  // No palette colours and no important colours.
  Put32(out, 0);
  Put32(out, 0);
  if (withAlpha) {
    // The red, green, blue and alpha masks match the pixel word's byte positions. The colour-space
    // tag follows, and the rest of the 124-byte header is zero-filled.
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
    Put32(out, 0x73524742);  // 'sRGB'
    out.resize(14 + infoSize, 0);
  }
  // y counts down from h - 1 to 0 without unsigned wrap-around.
  for (uint32_t y = h; y-- > 0;) {
    const uint32_t* row = image.Row(static_cast<int32_t>(y));
    size_t start = out.size();
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t p = row[x];
      // Bytes go out low byte first: B, G, R, then A when alpha is kept.
      out.push_back(static_cast<uint8_t>(p));
      out.push_back(static_cast<uint8_t>(p >> 8));
      out.push_back(static_cast<uint8_t>(p >> 16));
      if (withAlpha) out.push_back(static_cast<uint8_t>(p >> 24));
    }
    // Zero padding up to the 4-byte stride.
    out.resize(start + stride, 0);
  }
  return out;
}
