#include "resources/Graphics_Image.h"

#include <algorithm>
#include <cstddef>

#include "runner/Support_Number.h"

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColorMask = 0x00FFFFFFu;

uint32_t AlphaOf(uint32_t pixel) { return pixel >> 24; }

// A Windows colour (red in the lowest byte) as an opaque pixel word.
uint32_t PixelOfColor(int32_t color) {
  uint32_t c = static_cast<uint32_t>(color);
  return MakePixel(255, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The colour at fraction t between two opaque pixel words, each channel
// rounded to the nearest integer with halves going to the even one.
uint32_t Blend(uint32_t c1, uint32_t c2, double t) {
  auto channel = [&](int shift) {
    double a = (c1 >> shift) & 0xFF;
    double b = (c2 >> shift) & 0xFF;
    return static_cast<uint32_t>(std::clamp<int64_t>(RoundToInt((1 - t) * a + t * b), 0, 255));
  };
  return MakePixel(255, channel(16), channel(8), channel(0));
}

// The drawing primitives of the gradients, with the conventions of the
// Windows drawing calls they stand for: a rectangle from (l, t) to (r, b)
// covers the columns l to r - 1 and the rows t to b - 1, clipped to the
// image.
void FillRect(CBitmap32& image, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t pixel) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, image.Width());
  b = std::min(b, image.Height());
  if (l >= r || t >= b) return;
  for (int32_t y = t; y < b; ++y) std::fill(image.Row(y) + l, image.Row(y) + r, pixel);
}

void VerticalLine(CBitmap32& image, int32_t x, uint32_t pixel) { FillRect(image, x, 0, x + 1, image.Height(), pixel); }
void HorizontalLine(CBitmap32& image, int32_t y, uint32_t pixel) { FillRect(image, 0, y, image.Width(), y + 1, pixel); }

// The filled ellipse inscribed in the box from (l, t) to (r, b), right and
// bottom edges excluded: every pixel whose centre lies inside the ellipse
// through the box's edges.
void FillEllipse(CBitmap32& image, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t pixel) {
  if (r <= l || b <= t) return;
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  for (int32_t y = std::max(t, 0); y < std::min(b, image.Height()); ++y) {
    double dy = (y + 0.5 - cy) / ry;
    double rest = 1 - dy * dy;
    if (rest < 0) continue;
    for (int32_t x = std::max(l, 0); x < std::min(r, image.Width()); ++x) {
      double dx = (x + 0.5 - cx) / rx;
      if (dx * dx <= rest) image.At(x, y) = pixel;
    }
  }
}

// The fraction i / n of a gradient's steps; a gradient of no steps (an
// image too small to have any) stays at its first colour.
double Fraction(int32_t i, int32_t n) { return n == 0 ? 0.0 : static_cast<double>(i) / n; }

}  // namespace

void ApplyColorKey(CBitmap32& image) {
  if (!image.Exists()) return;
  const int32_t w = image.Width(), h = image.Height();
  const uint32_t key = image.At(0, h - 1) & kColorMask;
  uint32_t* p = image.Pixels();
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (size_t i = 0; i < n; ++i)
    if ((p[i] & kColorMask) == key) p[i] &= kColorMask;
  // Transparent pixels take the colour of an opaque neighbour so that
  // filtered drawing does not blend the key colour into the edges. A pixel
  // changed here keeps alpha 0, so it never counts as opaque for the
  // pixels after it.
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = image.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      if (AlphaOf(row[x]) != 0) continue;
      const uint32_t* from = nullptr;
      if (x > 0 && AlphaOf(row[x - 1]) != 0) from = &row[x - 1];
      else if (x + 1 < w && AlphaOf(row[x + 1]) != 0) from = &row[x + 1];
      else if (y > 0 && AlphaOf(image.At(x, y - 1)) != 0) from = &image.Row(y - 1)[x];
      else if (y + 1 < h && AlphaOf(image.At(x, y + 1)) != 0) from = &image.Row(y + 1)[x];
      if (from) row[x] = *from & kColorMask;
    }
  }
}

void SmoothEdges(CBitmap32& image) {
  const int32_t w = image.Width(), h = image.Height();
  // The alpha is read when the scan reaches a pixel, so one lowered to 0
  // earlier in this same pass counts as transparent.
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (AlphaOf(image.At(x, y)) != 0) continue;
      for (int32_t by = std::max(y - 1, 0); by <= std::min(y + 1, h - 1); ++by) {
        uint32_t* row = image.Row(by);
        for (int32_t bx = std::max(x - 1, 0); bx <= std::min(x + 1, w - 1); ++bx)
          if (AlphaOf(row[bx]) >= 32) row[bx] -= uint32_t{32} << 24;
      }
    }
  }
}

namespace {
void KeyAndSmooth(CBitmap32& image, bool transparent, bool smooth) {
  if (!transparent) return;
  ApplyColorKey(image);
  if (smooth) SmoothEdges(image);
}
}  // namespace

CBitmap32 ImageFrom24(const CBitmap32& picture, bool transparent, bool smooth) {
  CBitmap32 image = picture;
  uint32_t* p = image.Pixels();
  const size_t n = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  for (size_t i = 0; i < n; ++i) p[i] |= kAlphaMask;
  KeyAndSmooth(image, transparent, smooth);
  return image;
}

CBitmap32 ImageFrom32(const CBitmap32& picture, bool transparent, bool smooth) {
  CBitmap32 image = picture;
  KeyAndSmooth(image, transparent, smooth);
  return image;
}

void AlphaFrom(CBitmap32& image, const CBitmap32& other) {
  const int32_t w = std::min(image.Width(), other.Width());
  const int32_t h = std::min(image.Height(), other.Height());
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = image.Row(y);
    const uint32_t* src = other.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t o = src[x];
      uint32_t brightness = (((o >> 16) & 0xFF) + ((o >> 8) & 0xFF) + (o & 0xFF)) / 3;
      uint32_t a = std::min(AlphaOf(row[x]), brightness);
      row[x] = (row[x] & kColorMask) | (a << 24);
    }
  }
}

CBitmap32 Resized(const CBitmap32& image, int32_t width, int32_t height) {
  if (width == image.Width() && height == image.Height()) return image;
  if (!ImageSizeAllowed(width, height)) return {};
  CBitmap32 out(width, height);
  if (!out.Exists() || !image.Exists()) return out;
  const int64_t ow = image.Width(), oh = image.Height();
  std::vector<int32_t> columns(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) columns[static_cast<size_t>(x)] = static_cast<int32_t>(x * ow / width);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* src = image.Row(static_cast<int32_t>(y * oh / height));
    uint32_t* dst = out.Row(y);
    for (int32_t x = 0; x < width; ++x) dst[x] = src[columns[static_cast<size_t>(x)]];
  }
  return out;
}

CBitmap32 SubImage(const CBitmap32& image, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (x < 0 || y < 0 || width <= 0 || height <= 0) return {};
  if (int64_t{x} + width > image.Width() || int64_t{y} + height > image.Height()) return {};
  CBitmap32 out(width, height);
  for (int32_t row = 0; row < height; ++row) std::copy_n(image.Row(y + row) + x, width, out.Row(row));
  return out;
}

CBitmap32 SolidImage(int32_t width, int32_t height, int32_t color) {
  if (!ImageSizeAllowed(std::max(1, width), std::max(1, height))) return {};
  CBitmap32 out(std::max(1, width), std::max(1, height));
  std::fill_n(out.Pixels(), static_cast<size_t>(out.Width()) * static_cast<size_t>(out.Height()), PixelOfColor(color));
  return out;
}

CBitmap32 GradientImage(int32_t width, int32_t height, int32_t color1, int32_t color2, int32_t kind) {
  if (!ImageSizeAllowed(std::max(1, width), std::max(1, height))) return {};
  // A fresh 24-bit bitmap is black; every kind below paints all of it.
  CBitmap32 out(std::max(1, width), std::max(1, height));
  const int32_t w = out.Width(), h = out.Height();
  const uint32_t c1 = PixelOfColor(color1), c2 = PixelOfColor(color2);
  const int32_t m = std::min(w, h) / 2;
  switch (kind) {
    case 0:
      for (int32_t x = 0; x < w; ++x) VerticalLine(out, x, Blend(c1, c2, Fraction(x, w)));
      break;
    case 1:
      for (int32_t y = 0; y < h; ++y) HorizontalLine(out, y, Blend(c1, c2, Fraction(y, h)));
      break;
    case 2:
      for (int32_t g = 0; g <= m; ++g) FillRect(out, g, g, w - g, h - g, Blend(c1, c2, Fraction(g, m)));
      break;
    case 3:
      FillRect(out, 0, 0, w, h, c1);
      for (int32_t g = 0; g <= m; ++g) FillEllipse(out, g, g, w - g, h - g, Blend(c1, c2, Fraction(g, m)));
      break;
    case 4:
      for (int32_t x = 0; x <= w / 2; ++x) {
        uint32_t c = Blend(c1, c2, Fraction(x, w / 2));
        VerticalLine(out, x, c);
        VerticalLine(out, w - x, c);  // nothing when it falls outside
      }
      break;
    case 5:
      for (int32_t y = 0; y <= h / 2; ++y) {
        uint32_t c = Blend(c1, c2, Fraction(y, h / 2));
        HorizontalLine(out, y, c);
        HorizontalLine(out, h - y, c);
      }
      break;
    default:
      break;
  }
  return ImageFrom24(out, false, false);
}

BoundingBox OpaqueBoundingBox(const CBitmap32& image) {
  BoundingBox box{image.Width() - 1, image.Height() - 1, 0, 0};
  for (int32_t y = 0; y < image.Height(); ++y) {
    const uint32_t* row = image.Row(y);
    for (int32_t x = 0; x < image.Width(); ++x) {
      if ((row[x] >> 24) == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}
