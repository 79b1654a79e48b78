/*
 * Implements the immediate-mode drawing behind the header: one global RDrawState holds the vertex
 * colour with the alpha in its top byte, the circle precision with its unit-circle tables, and a
 * single vertex buffer. The colour helpers convert between language colours, HSV bytes and merged
 * colours. Each shape is first built as a fixed-capacity vertex list by a Build function, with
 * colours converted through WithAlpha or taken from DrawColor. DrawShape then sends it untextured
 * with QuadRenderState. User primitives need PrimitiveBegin, then PrimitiveVertex calls, then
 * PrimitiveEnd; DrawPath writes into the same buffer and so replaces pending primitive vertices.
 */
#include "graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "resources/Path_Main.h"
#include "runner/Support_Number.h"

RDrawState g_DrawState;

namespace {

// Fills precision + 1 entries, so entry n (angle 2π) repeats entry 0 and rims close without
// wrapping; 65 entries cover the top precision of 64.
void FillCircleTables(RDrawState& s) {
  for (int32_t k = 0; k <= s.precision; ++k) {
    const double a = 2.0 * std::numbers::pi * k / s.precision;
    s.cosTable[static_cast<size_t>(k)] = std::cos(a);
    s.sinTable[static_cast<size_t>(k)] = std::sin(a);
  }
}

}  // namespace

// A fresh state starts at precision 24, so its tables are filled here rather than left zeroed.
RDrawState::RDrawState() { FillCircleTables(*this); }

// Replaces everything at once, including the primitive buffer, the texture and the text settings.
void ResetDrawState() { g_DrawState = RDrawState(); }

// The stored colour carries the current alpha, so DrawSetAlpha only has to swap the top byte.
void DrawSetColor(int32_t color) { g_DrawState.color = VertexColor(color, g_DrawState.alpha); }

// std::clamp passes NaN through unchanged, hence the separate NaN check that makes it fully
// transparent.
void DrawSetAlpha(double alpha) {
  g_DrawState.alpha = std::clamp(alpha, 0.0, 1.0);
  if (std::isnan(alpha)) g_DrawState.alpha = 0.0;
  // Keeps the RGB bytes and takes only the alpha byte, computed from black at the new alpha.
  g_DrawState.color = (g_DrawState.color & 0xFFFFFFu) | (VertexColor(0, g_DrawState.alpha) & 0xFF000000u);
}

// Converts back to a language colour; the alpha is not part of the result.
int32_t DrawGetColor() { return LanguageColor(g_DrawState.color); }

// --- Colour arithmetic -------------------------------------------------

namespace {

// trunc(x * 255) with the product formed exactly: a long double keeps the
// 64-bit mantissa the classic arithmetic had, so 128/255 gives 127.
int32_t Times255(double x) { return static_cast<int32_t>(std::trunc(static_cast<long double>(x) * 255.0L)); }

// Rounds, then keeps the low 8 bits, so 256 wraps to 0 instead of saturating.
int32_t Byte(double v) { return static_cast<int32_t>(RoundToInt(v) & 0xFF); }

}  // namespace

int32_t MakeColorHsv(double h, double s, double v) {
  double hue = Byte(h) * 360.0 / 255.0;
  // A hue byte of 255 gives exactly 360 degrees, which is folded onto red.
  if (hue == 360.0) hue = 0.0;
  const double sat = Byte(s) / 255.0, val = Byte(v) / 255.0;
  double r = val, g = val, b = val;
  if (sat != 0.0) {
    // Sector 0 to 5 of the hue circle; the default case is sector 5. Example: h=128, s=v=255 gives
    // hue ≈180.7, sector 3, r=0, g≈0.988, b=1.
    const int32_t k = static_cast<int32_t>(std::trunc(hue / 60.0));
    const double f = hue / 60.0 - k;
    const double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (k) {
      case 0: r = val, g = t, b = p; break;
      case 1: r = q, g = val, b = p; break;
      case 2: r = p, g = val, b = t; break;
      case 3: r = p, g = q, b = val; break;
      case 4: r = t, g = p, b = val; break;
      default: r = val, g = p, b = q; break;
    }
  }
  // Packs red into the low byte, as language colours are laid out.
  return Times255(r) + 256 * Times255(g) + 65536 * Times255(b);
}

namespace {

struct Hsv {
  double h, s, v;
};

// Reads red from the low byte; grey and black give hue and saturation 0, and the hue is in degrees
// in [0, 360).
Hsv ToHsv(int32_t color) {
  const auto c = static_cast<uint32_t>(color);
  const double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double s = mx == 0 ? 0 : (mx - mn) / mx;
  double h = 0;
  if (s != 0) {
    const double d = mx - mn;
    // The last branch is reached only when green is the maximum. Example: pure blue has r=g=0, b=1
    // and takes the middle branch, 0*60/1 + 240 = 240.
    if (r == mx) h = (g - b) * 60 / d;
    else if (g != mx) h = (r - g) * 60 / d + 240;
    else h = (b - r) * 60 / d + 120;
    if (h < 0) h += 360;
  }
  return {h, s, mx};
}

}  // namespace

int32_t ColorGetHue(int32_t color) {
  // Scales degrees back to a byte: 240 degrees gives trunc(240*255/360) = 170.
  return static_cast<int32_t>(std::trunc(static_cast<long double>(ToHsv(color).h) * 255.0L / 360.0L));
}
int32_t ColorGetSaturation(int32_t color) { return Times255(ToHsv(color).s); }
int32_t ColorGetValue(int32_t color) { return Times255(ToHsv(color).v); }

// Mixes only the three low bytes, so the top byte of the result is always 0. Example: red bytes 0
// and 200 at amount 0.25 give 50.
int32_t MergeColor(int32_t c1, int32_t c2, double amount) {
  const auto a = static_cast<uint32_t>(c1), b = static_cast<uint32_t>(c2);
  int32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double x = (1 - amount) * ((a >> shift) & 0xFF) + amount * ((b >> shift) & 0xFF);
    out |= static_cast<int32_t>((RoundToInt(x) & 0xFF) << shift);
  }
  return out;
}

// --- Blending, clearing, precision -------------------------------------

void DrawSetBlendMode(int32_t mode) {
  // Every named mode goes through DrawSetBlendModeExt, so it lands in the render-state memory that
  // survives resets.
  switch (mode) {
    case 1: DrawSetBlendModeExt(5, 2); break;   // additive
    case 2: DrawSetBlendModeExt(5, 4); break;   // max
    case 3: DrawSetBlendModeExt(1, 4); break;   // subtract
    default: DrawSetBlendModeExt(5, 6); break;  // normal
  }
}

void DrawSetBlendModeExt(int32_t source, int32_t dest) {
  // Stored before applying, so that ResetDevice re-sends the same factors.
  g_RenderState.sourceBlend = source;
  g_RenderState.destBlend = dest;
  ApplyRenderState();
}

void DrawClear(int32_t color, double alpha) {
  // Without a device the clear is dropped silently.
  if (platform::IGraphicsDevice* d = Device()) d->Clear(VertexColor(color, alpha));
}

void DrawSetCirclePrecision(int32_t precision) {
  // Clamps to 4 ... 64, then rounds down to a multiple of 4: 30 becomes 28, 3 becomes 4, 100
  // becomes 64.
  precision = std::min(64, std::max(4, precision));
  precision -= precision % 4;
  // An unchanged precision skips recomputing the tables.
  if (precision == g_DrawState.precision) return;
  g_DrawState.precision = precision;
  FillCircleTables(g_DrawState);
}

// --- Shapes --------------------------------------------------------------

namespace {

using platform::GfxVertex;
using platform::Primitive;

// Every shape vertex takes the current draw depth and texture coordinates of zero.
GfxVertex V(double x, double y, uint32_t c) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(g_DrawDepth), c, 0.0f, 0.0f};
}

// VertexColor(color, g_DrawState.alpha): the drawing colour always carries
// the drawing alpha in its top byte.
uint32_t WithAlpha(int32_t color) {
  return (g_DrawState.color & 0xFF000000u) | SwapRedBlue(static_cast<uint32_t>(color));
}

}  // namespace

RShape BuildPoint(double x, double y, uint32_t c) { return {Primitive::Points, {V(x, y, c)}}; }

RShape BuildLine(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
  return {Primitive::Lines, {V(x1, y1, c1), V(x2, y2, c2)}};
}

// Corners go in order top-left, top-right, bottom-right, bottom-left; filled is a 4-vertex fan,
// and the outline repeats the first corner to give 5 strip vertices.
RShape BuildRectangle(double x1, double y1, double x2, double y2, const uint32_t c[4], bool outline) {
  RShape s{outline ? Primitive::LineStrip : Primitive::TriangleFan,
           {V(x1, y1, c[0]), V(x2, y1, c[1]), V(x2, y2, c[2]), V(x1, y2, c[3])}};
  if (outline) s.vertices.push_back(s.vertices[0]);
  return s;
}

RShape BuildTriangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1, uint32_t c2,
                     uint32_t c3, bool outline) {
  // The outline repeats the first vertex, giving 4 strip vertices and 3 segments.
  RShape s{outline ? Primitive::LineStrip : Primitive::Triangles, {V(x1, y1, c1), V(x2, y2, c2), V(x3, y3, c3)}};
  if (outline) s.vertices.push_back(s.vertices[0]);
  return s;
}

RShape BuildEllipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge, bool outline) {
  const RDrawState& st = g_DrawState;
  const int32_t n = st.precision;
  // Absolute radii let the corners be given in either order.
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
  RShape s{outline ? Primitive::LineStrip : Primitive::TriangleFan, {}};
  // At most 66 vertices: the precision is at most 64.
  GfxVertex* v = s.vertices.extend(static_cast<size_t>(n) + 2);
  const float z = static_cast<float>(g_DrawDepth);
  *v++ = {static_cast<float>(cx), static_cast<float>(cy), z, centre, 0.0f, 0.0f};
  // Rim point k goes to vertex k + 1, so the fan is the centre plus n + 1 rim points, the last
  // equal to the first.
  for (size_t k = 0; k <= static_cast<size_t>(n); ++k)
    *v++ = {static_cast<float>(cx + rx * st.cosTable[k]), static_cast<float>(cy + ry * st.sinTable[k]), z, edge, 0.0f,
            0.0f};
  if (outline) {
    // The loop starts at the last point before the end, so that n segments
    // over vertices 0 ... n close it.
    s.vertices[0] = s.vertices[static_cast<size_t>(n)];
    // Drops the duplicate of rim point 0; with precision 4 the strip visits rim points 3, 0, 1, 2,
    // 3.
    s.vertices.pop_back();
  }
  return s;
}

RShape BuildRoundRect(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge, bool outline) {
  const RDrawState& st = g_DrawState;
  const int32_t n = st.precision;
  // Corners have a diameter of at most 10, less on a smaller side; hx and hy place the four
  // corner-arc centres around the middle.
  const double cw = std::min(10.0, std::fabs(x2 - x1)), ch = std::min(10.0, std::fabs(y2 - y1));
  const double hx = std::fabs(x2 - x1) / 2 - cw / 2, hy = std::fabs(y2 - y1) / 2 - ch / 2;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  RShape s{outline ? Primitive::LineStrip : Primitive::TriangleFan, {}};
  s.vertices.reserve(static_cast<size_t>(n) + 6);
  s.vertices.push_back(V(cx, cy, centre));
  const double qx[4] = {cx + hx, cx - hx, cx - hx, cx + hx};
  const double qy[4] = {cy + hy, cy + hy, cy - hy, cy - hy};
  // Each quarter q draws its arc from angle k = q*n/4 to (q+1)*n/4, both ends included, so the rim
  // has n + 4 points. At precision 64 the shape totals 70 vertices, within the capacity of 72.
  for (int32_t q = 0; q < 4; ++q)
    for (int32_t k = q * n / 4; k <= (q + 1) * n / 4; ++k)
      s.vertices.push_back(V(qx[q] + cw / 2 * st.cosTable[static_cast<size_t>(k)],
                             qy[q] + ch / 2 * st.sinTable[static_cast<size_t>(k)], edge));
  // Repeats the first rim point to close the fan or strip.
  s.vertices.push_back(s.vertices[1]);
  // For the outline the centre is replaced by the first rim point, so the strip starts and ends on
  // the rim.
  if (outline) s.vertices[0] = s.vertices[1];
  return s;
}

namespace {
// Positions beyond what a float holds (or NaN) have no place on any target:
// such a shape is left out whole rather than handed to the rasteriser.
bool Drawable(const GfxVertex* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y) || !std::isfinite(v[i].z)) return false;
  return true;
}
}  // namespace

void DrawShape(const RShape& shape) {
  platform::IGraphicsDevice* d = Device();
  // Shapes with no vertices or with non-finite positions are dropped whole.
  if (!d || shape.vertices.empty() || !Drawable(shape.vertices.data(), shape.vertices.size())) return;
  d->SetTexture(0);
  d->SetState(QuadRenderState());
  d->Draw(shape.kind, shape.vertices.data(), shape.vertices.size());
}

void DrawPoint(double x, double y, int32_t color) { DrawShape(BuildPoint(x, y, WithAlpha(color))); }

void DrawLine(double x1, double y1, double x2, double y2, int32_t c1, int32_t c2) {
  DrawShape(BuildLine(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2)));
}

void DrawRectangle(double x1, double y1, double x2, double y2, const int32_t colors[4], bool outline) {
  const uint32_t c[4] = {WithAlpha(colors[0]), WithAlpha(colors[1]), WithAlpha(colors[2]), WithAlpha(colors[3])};
  DrawShape(BuildRectangle(x1, y1, x2, y2, c, outline));
}

void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, int32_t c1, int32_t c2,
                  int32_t c3, bool outline) {
  DrawShape(BuildTriangle(x1, y1, x2, y2, x3, y3, WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), outline));
}

void DrawEllipse(double x1, double y1, double x2, double y2, int32_t centre, int32_t edge, bool outline) {
  DrawShape(BuildEllipse(x1, y1, x2, y2, WithAlpha(centre), WithAlpha(edge), outline));
}

void DrawRoundRect(double x1, double y1, double x2, double y2, int32_t centre, int32_t edge, bool outline) {
  DrawShape(BuildRoundRect(x1, y1, x2, y2, WithAlpha(centre), WithAlpha(edge), outline));
}

void DrawArrow(double x1, double y1, double x2, double y2, double size) {
  const double length = std::hypot(x2 - x1, y2 - y1);
  // Also rejects NaN lengths, since NaN > 0 is false.
  if (!(length > 0)) return;
  size = std::min(size, length);
  const uint32_t c = DrawColor();
  DrawShape(BuildLine(x1, y1, x2, y2, c, c));
  // (gx, gy) runs back from the tip along the line with length `size`. Example: (0,0) to (10,0)
  // with size 3 gives a head at (7,1), (10,0), (7,-1).
  const double gx = (x2 - x1) * size / length, gy = (y2 - y1) * size / length;
  DrawShape(BuildTriangle(x2 - gx - gy / 3, y2 - gy + gx / 3, x2, y2, x2 - gx + gy / 3, y2 - gy - gx / 3, c, c, c,
                          false));
}

void DrawButton(double x1, double y1, double x2, double y2, bool up) {
  // Up puts white on the top-left triangle and grey on the bottom-right; pressed swaps them.
  const uint32_t white = WithAlpha(16777215), grey = WithAlpha(8421504);
  const uint32_t light = up ? white : grey, dark = up ? grey : white;
  DrawShape(BuildTriangle(x1, y1, x2, y1, x1, y2, light, light, light, false));
  DrawShape(BuildTriangle(x1, y2, x2, y1, x2, y2, dark, dark, dark, false));
  const uint32_t c = DrawColor();
  const uint32_t cs[4] = {c, c, c, c};
  // The inset fill in the drawing colour leaves a 2-pixel bevel of the two triangles.
  DrawShape(BuildRectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, cs, false));
}

void DrawHealthBar(double x1, double y1, double x2, double y2, double amount, int32_t back, int32_t mincol,
                   int32_t maxcol, int32_t direction, bool showBack, bool showBorder, std::optional<int32_t> midcol) {
  auto rect = [](double l, double t, double r, double b, int32_t color, bool outline) {
    const uint32_t c = WithAlpha(color);
    const uint32_t cs[4] = {c, c, c, c};
    DrawShape(BuildRectangle(l, t, r, b, cs, outline));
  };
  const int32_t mid = midcol ? *midcol : MergeColor(mincol, maxcol, 0.5);
  if (showBack) {
    rect(x1, y1, x2, y2, back, false);
    // The outer border is drawn only with the back; the bar's own border below does not depend on
    // showBack.
    if (showBorder) rect(x1, y1, x2, y2, 0, true);
  }
  amount = std::clamp(amount, 0.0, 100.0);
  if (std::isnan(amount)) amount = 0.0;
  const double t = amount / 100;
  // Direction 0 grows from the left, 1 from the right, 2 from the top down and 3 from the bottom
  // up.
  double l = x1, tp = y1, r = x1 + (x2 - x1) * t, b = y2;
  switch (direction) {
    case 1: l = x2 - (x2 - x1) * t, r = x2; break;
    case 2: r = x2, b = y1 + (y2 - y1) * t; break;
    case 3: r = x2, tp = y2 - (y2 - y1) * t; break;
    default: break;
  }
  // Example: amount 75 merges the middle colour and maxcol at 0.5; amount 25 merges mincol and the
  // middle colour at 0.5.
  const int32_t color = amount > 50 ? MergeColor(mid, maxcol, (amount - 50) / 50) : MergeColor(mincol, mid, amount / 50);
  rect(l, tp, r, b, color, false);
  if (showBorder) rect(l, tp, r, b, 0, true);
}

bool DrawPath(int32_t path, double x, double y, bool absolute) {
  const CPath* p = g_Paths.Get(path);
  if (!p) return false;
  RDrawState& st = g_DrawState;
  const std::vector<PathPosition> points = p->DrawPoints(x, y, absolute);
  // The path goes through the primitive buffer, whose vertices it replaces.
  st.vertexCount = static_cast<int32_t>(std::min<size_t>(points.size(), RDrawState::kMaxVertices));
  for (int32_t i = 0; i < st.vertexCount; ++i)
    st.vertices[static_cast<size_t>(i)] = V(points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y, DrawColor());
  platform::IGraphicsDevice* d = Device();
  // A path that exists still returns true when nothing can be drawn: no device, fewer than two
  // points, or a non-finite point.
  if (!d || st.vertexCount < 2 || !Drawable(st.vertices.data(), static_cast<size_t>(st.vertexCount))) return true;
  d->SetTexture(0);
  d->SetState(QuadRenderState());
  d->Draw(Primitive::LineStrip, st.vertices.data(), static_cast<size_t>(st.vertexCount));
  return true;
}

// --- User primitives -----------------------------------------------------

void PrimitiveBegin(int32_t kind, int32_t texture) {
  g_DrawState.primitiveKind = kind;
  g_DrawState.primitiveTexture = texture;
  // The kind is stored unchecked; PrimitiveEnd is where it gets checked.
  g_DrawState.vertexCount = 0;
}

void PrimitiveVertex(double x, double y, uint32_t color, double u, double v) {
  RDrawState& st = g_DrawState;
  // Vertices past the 1001st are dropped without notice.
  if (st.vertexCount >= RDrawState::kMaxVertices) return;
  GfxVertex& out = st.vertices[static_cast<size_t>(st.vertexCount++)];
  // The colour is used as the vertex colour it already is, with no drawing alpha applied.
  out = V(x, y, color);
  out.u = static_cast<float>(u);
  out.v = static_cast<float>(v);
}

void PrimitiveEnd() {
  RDrawState& st = g_DrawState;
  static constexpr Primitive kKinds[] = {Primitive::Points,    Primitive::Lines,         Primitive::LineStrip,
                                         Primitive::Triangles, Primitive::TriangleStrip, Primitive::TriangleFan};
  // Kinds outside 1 ... 6, including 0 when no begin came first, draw nothing.
  if (st.primitiveKind < 1 || st.primitiveKind > 6) return;
  platform::IGraphicsDevice* d = Device();
  if (!d || !Drawable(st.vertices.data(), static_cast<size_t>(st.vertexCount))) return;
  const RTexture* t = GetTexture(st.primitiveTexture);
  // An unknown texture number draws untextured.
  d->SetTexture(t ? t->handle : 0);
  d->Draw(kKinds[st.primitiveKind - 1], st.vertices.data(), static_cast<size_t>(st.vertexCount));
  // Unbinds the texture so that later shapes are not textured by it.
  d->SetTexture(0);
}
