// The immediate-mode drawing of the game's code: the drawing colour and
// alpha, the circle precision with its unit-circle tables, blend modes,
// clearing, the shape primitives and user-built primitives. Everything goes
// into the current target through the current viewport and view transform.
//
// The shapes are built as small vertex lists first (the `Build` functions,
// usable and testable without a device) and then handed to the device,
// which batches them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <initializer_list>

#include "platform/Platform_Graphics.h"

// The drawing state; it lives for the whole run. A fresh state has the
// circle tables of its precision.
struct RDrawState {
  RDrawState();
  uint32_t color = 0xFF000000u;  // ARGB: the drawing colour with the drawing alpha on top
  double alpha = 1.0;            // always within 0 ... 1
  int32_t precision = 24;        // segments of circles, a multiple of 4 from 4 to 64
  std::array<double, 65> cosTable{};
  std::array<double, 65> sinTable{};
  // User primitives.
  int32_t primitiveKind = 0;  // 1 to 6 after a begin
  int32_t primitiveTexture = -1;
  static constexpr int32_t kMaxVertices = 1001;
  std::array<platform::GfxVertex, kMaxVertices> vertices{};
  int32_t vertexCount = 0;
  // Text.
  int32_t font = -1;    // -1: the default font
  int32_t halign = 0;   // 0 left, 1 centre, 2 right
  int32_t valign = 0;   // 0 top, 1 middle, 2 bottom
};
extern RDrawState g_DrawState;

// Back to the state of a fresh run.
void ResetDrawState();

// Colours. A language colour has red in the low byte; a vertex colour is
// 0xAARRGGBB.
void DrawSetColor(int32_t color);
void DrawSetAlpha(double alpha);
int32_t DrawGetColor();
// The drawing colour's vertex colour.
inline uint32_t DrawColor() { return g_DrawState.color; }
int32_t MakeColorHsv(double h, double s, double v);
int32_t ColorGetHue(int32_t color);
int32_t ColorGetSaturation(int32_t color);
int32_t ColorGetValue(int32_t color);
int32_t MergeColor(int32_t c1, int32_t c2, double amount);

// Blend modes: the named modes (1 additive, 2 max, 3 subtract, other
// normal) and raw factors (1 zero ... 11 source alpha saturated).
void DrawSetBlendMode(int32_t mode);
void DrawSetBlendModeExt(int32_t source, int32_t dest);

// Clears the current viewport.
void DrawClear(int32_t color, double alpha);

void DrawSetCirclePrecision(int32_t precision);

// The vertices of one shape, kept in place: shapes are drawn by the
// thousand a frame, and none has more than a rounded rectangle at the
// highest precision.
class CShapeVertices {
public:
  static constexpr size_t kCapacity = 72;
  CShapeVertices() = default;
  CShapeVertices(std::initializer_list<platform::GfxVertex> list) {
    for (const platform::GfxVertex& v : list) push_back(v);
  }
  void push_back(const platform::GfxVertex& v) {
    if (count_ < kCapacity) items_[count_++] = v;
  }
  void pop_back() { --count_; }
  // Makes room for n more vertices, which must fit, and returns the first
  // of them.
  platform::GfxVertex* extend(size_t n) {
    platform::GfxVertex* first = items_.data() + count_;
    count_ = std::min(count_ + n, kCapacity);
    return first;
  }
  void reserve(size_t) {}
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  platform::GfxVertex& operator[](size_t i) { return items_[i]; }
  const platform::GfxVertex& operator[](size_t i) const { return items_[i]; }
  const platform::GfxVertex& back() const { return items_[count_ - 1]; }
  const platform::GfxVertex* data() const { return items_.data(); }
  const platform::GfxVertex* begin() const { return items_.data(); }
  const platform::GfxVertex* end() const { return items_.data() + count_; }

private:
  std::array<platform::GfxVertex, kCapacity> items_;
  size_t count_ = 0;
};

// A shape as the device draws it.
struct RShape {
  platform::Primitive kind = platform::Primitive::Points;
  CShapeVertices vertices;
};

// Shape geometry; colours are vertex colours.
RShape BuildPoint(double x, double y, uint32_t c);
RShape BuildLine(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2);
RShape BuildRectangle(double x1, double y1, double x2, double y2, const uint32_t c[4], bool outline);
RShape BuildTriangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1, uint32_t c2,
                     uint32_t c3, bool outline);
RShape BuildEllipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge, bool outline);
RShape BuildRoundRect(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge, bool outline);

// Draws a built shape through the device (nothing without one).
void DrawShape(const RShape& shape);

// The shapes of the language, in the drawing colour and alpha unless they
// take colours (converted with the drawing alpha).
void DrawPoint(double x, double y, int32_t color);
void DrawLine(double x1, double y1, double x2, double y2, int32_t c1, int32_t c2);
void DrawRectangle(double x1, double y1, double x2, double y2, const int32_t colors[4], bool outline);
void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, int32_t c1, int32_t c2,
                  int32_t c3, bool outline);
void DrawEllipse(double x1, double y1, double x2, double y2, int32_t centre, int32_t edge, bool outline);
void DrawRoundRect(double x1, double y1, double x2, double y2, int32_t centre, int32_t edge, bool outline);
void DrawArrow(double x1, double y1, double x2, double y2, double size);
void DrawButton(double x1, double y1, double x2, double y2, bool up);
// The bar's colour runs from mincol at 0 through the middle colour at 50
// to maxcol at 100; the middle colour is halfway between the two unless
// given.
void DrawHealthBar(double x1, double y1, double x2, double y2, double amount, int32_t back, int32_t mincol,
                   int32_t maxcol, int32_t direction, bool showBack, bool showBorder,
                   std::optional<int32_t> midcol = std::nullopt);
// False when the path does not exist.
bool DrawPath(int32_t path, double x, double y, bool absolute);

// User primitives.
void PrimitiveBegin(int32_t kind, int32_t texture);
void PrimitiveVertex(double x, double y, uint32_t color, double u, double v);
void PrimitiveEnd();
