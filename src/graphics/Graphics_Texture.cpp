/*
 * Keeps a table of device textures and a table of surfaces (render-target textures), each handing
 * out integer ids that index its table, with a freed slot taken again by a later texture or
 * surface. Drawing functions look an id up, build one quad of four vertices whose corners sit half
 * a pixel up and left, whose texture coordinates are scaled by the image-to-texture extent and
 * whose colours carry the drawing colour and alpha, and send it under the quad render state. Only
 * one surface is the render target at a time: setting one saves the back buffer's view state, and
 * resetting brings it back. Saving images and making textures from images or alpha coverage are
 * built on these tables.
 */
#include "graphics/Graphics_Texture.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <string>

#include "graphics/Graphics_D3D.h"
#include "platform/Platform_File.h"
#include "resources/Graphics_BMP.h"
#include "resources/Graphics_Picture.h"
#include "resources/Resource_Textures.h"
#include "runner/Support_Number.h"

// When set, textures get power-of-two sides, so an image fills only the top-left part of its
// texture and its extents fall below 1.
bool g_PowerOfTwoTextures = false;

namespace {

// Indexed by texture id; a slot whose used flag is false is free, and Entry treats it as absent.
std::vector<RTexture> g_Textures;
// No slot below this one is free: a new texture takes the lowest free
// slot, and a game that loads thousands of them would otherwise walk the
// whole table for each.
size_t g_FirstFree = 0;
// Indexed by surface id; each surface holds the id of its render-target texture in g_Textures.
std::vector<RSurface> g_Surfaces;
// The surface being drawn to, or -1 for the back buffer.
int32_t g_CurrentTarget = -1;
// The back buffer's viewport and view from before a surface became the
// target; they come back with the back buffer.
RViewState g_SavedView;

// Negative, out-of-range and freed ids all give null, so every function taking an id quietly
// ignores a stale one.
RTexture* Entry(int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= g_Textures.size() || !g_Textures[static_cast<size_t>(id)].used)
    return nullptr;
  return &g_Textures[static_cast<size_t>(id)];
}

RSurface* SurfaceEntry(int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= g_Surfaces.size() || !g_Surfaces[static_cast<size_t>(id)].used)
    return nullptr;
  return &g_Surfaces[static_cast<size_t>(id)];
}

float F(double v) { return static_cast<float>(v); }

// Image size over texture size (TextureExtentX and TextureExtentY).
double ExtentX(const RTexture& t) {
  // Example: a 100-wide image in a 128-wide texture gives 0.78125, the u of the image's right
  // edge; a texture width of 0 gives 1 rather than dividing by zero.
  return t.textureWidth > 0 ? static_cast<double>(t.width) / t.textureWidth : 1.0;
}
double ExtentY(const RTexture& t) {
  return t.textureHeight > 0 ? static_cast<double>(t.height) / t.textureHeight : 1.0;
}

// Sends one quad with the texture of `t` under the image-drawing state.
void EmitQuad(const RTexture& t, const platform::GfxVertex (&q)[4]) {
  // Without a device nothing is drawn.
  platform::IGraphicsDevice* d = Device();
  if (!d) return;
  d->SetTexture(t.handle);
  d->SetState(QuadRenderState());
  d->DrawQuads(q, 1);
}

// Corner offsets (left, top, right, bottom) turned by `angle` radians about
// (x, y), counter-clockwise on the screen, unless the angle is negligible.
void Corners(double x, double y, double left, double top, double right, double bottom, double angle, double (&cx)[4],
             double (&cy)[4]) {
  const double ox[4] = {left, right, right, left};
  const double oy[4] = {top, top, bottom, bottom};
  // Angles under 0.01 radian are drawn unturned, so axis-aligned quads land exactly on the given
  // offsets instead of picking up sine and cosine rounding.
  if (std::fabs(angle) < 0.01) {
    for (int i = 0; i < 4; ++i) {
      cx[i] = x + ox[i];
      cy[i] = y + oy[i];
    }
    return;
  }
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    // Screen y grows downward, so a counter-clockwise turn subtracts the sine term from y.
    cx[i] = x + ox[i] * c + oy[i] * s;
    cy[i] = y - ox[i] * s + oy[i] * c;
  }
}

void Quad(const RTexture& t, const double (&cx)[4], const double (&cy)[4], double u0, double v0, double u1,
          double v1, const uint32_t (&colors)[4]) {
  const float z = F(g_DrawDepth);
  // Corners go top-left, top-right, bottom-right, bottom-left, the order Corners produces and the
  // colour array follows.
  const double us[4] = {u0, u1, u1, u0};
  const double vs[4] = {v0, v0, v1, v1};
  platform::GfxVertex q[4];
  for (int i = 0; i < 4; ++i) q[i] = {F(cx[i]), F(cy[i]), z, colors[i], F(us[i]), F(vs[i])};
  EmitQuad(t, q);
}

}  // namespace

void ClearTextureTable() {
  if (platform::IGraphicsDevice* d = Device()) {
    // The back buffer becomes the target first, since the current target is one of the textures
    // about to be deleted.
    if (g_CurrentTarget >= 0) d->SetRenderTarget(0);
    for (const RTexture& t : g_Textures)
      if (t.used) d->DeleteTexture(t.handle);
  }
  // Both tables are emptied even without a device; old ids then read as absent until a new texture
  // reuses the slot.
  g_Textures.clear();
  g_FirstFree = 0;
  g_Surfaces.clear();
  g_CurrentTarget = -1;
}

namespace {

// The texture size for an image: normally exactly the image's, as the
// device takes any size up to its limit.
void TextureSize(int32_t width, int32_t height, int32_t& tw, int32_t& th) {
  tw = width;
  th = height;
  // Example: a 100 by 60 image gets a 128 by 64 texture.
  if (g_PowerOfTwoTextures) {
    tw = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(width)));
    th = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(height)));
  }
}

// Enters a device texture in the table: its id, or -1 for none.
int32_t Register(int handle, int32_t width, int32_t height, int32_t tw, int32_t th) {
  // A zero handle means the device made no texture.
  if (handle == 0) return -1;
  // The search starts at g_FirstFree because no slot below it is free.
  size_t index = g_FirstFree;
  while (index < g_Textures.size() && g_Textures[index].used) ++index;
  if (index == g_Textures.size()) g_Textures.emplace_back();
  g_Textures[index] = {handle, width, height, tw, th, true};
  // The slot after this one is the next candidate; DeleteTexture lowers the mark again when it
  // frees a lower slot.
  g_FirstFree = index + 1;
  return static_cast<int32_t>(index);
}

}  // namespace

int32_t CreateTexture(int32_t width, int32_t height, bool renderTarget) {
  platform::IGraphicsDevice* d = Device();
  if (!d || width <= 0 || height <= 0) return -1;
  int32_t tw = 0, th = 0;
  TextureSize(width, height, tw, th);
  return Register(d->CreateTexture(tw, th, renderTarget), width, height, tw, th);
}

bool FillTexture(int32_t id, int32_t width, int32_t height, const uint32_t* pixels) {
  RTexture* t = Entry(id);
  platform::IGraphicsDevice* d = Device();
  if (!t || !d || !pixels || width <= 0 || height <= 0) return false;
  if (t->textureWidth == width && t->textureHeight == height)
    return d->UploadTexture(t->handle, {0, 0, width, height}, pixels);
  // A larger texture gets the image and a copy of its last column and row,
  // so that filtering at the border does not reach undefined texels.
  const int32_t cw = std::min(width + 1, t->textureWidth), ch = std::min(height + 1, t->textureHeight);
  std::vector<uint32_t> buffer(static_cast<size_t>(cw) * static_cast<size_t>(ch), 0);
  const int32_t copyW = std::min(width, cw), copyH = std::min(height, ch);
  for (int32_t y = 0; y < copyH; ++y) {
    uint32_t* row = buffer.data() + static_cast<size_t>(y) * static_cast<size_t>(cw);
    const uint32_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    std::copy(src, src + copyW, row);
    if (width < cw) row[width] = src[width - 1];
  }
  // The last image row, already carrying its extra texel, is copied into the row below it.
  if (height < ch)
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1) * static_cast<size_t>(cw)),
              buffer.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height) * static_cast<size_t>(cw)),
              buffer.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height) * static_cast<size_t>(cw)));
  return d->UploadTexture(t->handle, {0, 0, cw, ch}, buffer.data());
}

void DeleteTexture(int32_t id) {
  RTexture* t = Entry(id);
  if (!t) return;
  if (platform::IGraphicsDevice* d = Device()) d->DeleteTexture(t->handle);
  *t = {};
  // Keeps the rule that no slot below g_FirstFree is free.
  g_FirstFree = std::min(g_FirstFree, static_cast<size_t>(id));
}

bool TextureExists(int32_t id) { return Entry(id) != nullptr; }
const RTexture* GetTexture(int32_t id) { return Entry(id); }

double TextureExtentX(int32_t id) {
  const RTexture* t = Entry(id);
  return t ? ExtentX(*t) : 1.0;
}

double TextureExtentY(int32_t id) {
  const RTexture* t = Entry(id);
  return t ? ExtentY(*t) : 1.0;
}

// OpenGL decides residency itself; priorities and preloading are hints.
void SetTexturePriority(int32_t, double) {}

// Every sprite of a room without a draw event of its own comes here: the
// quad is built straight from the corners, as Quad would build it.
void DrawTexture(int32_t id, double x, double y) {
  const RTexture* t = Entry(id);
  if (!t) return;
  const double w = t->width, h = t->height;
  // Corners half a pixel up and left put texel centres on pixel centres at whole positions; u and
  // v stop at the image's extent, not the padded texture's.
  const float left = F(x - 0.5), right = F(x + w - 0.5), top = F(y - 0.5), bottom = F(y + h - 0.5);
  const float z = F(g_DrawDepth);
  const float u = F(ExtentX(*t)), v = F(ExtentY(*t));
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  const platform::GfxVertex q[4] = {{left, top, z, kWhite, 0, 0},
                                    {right, top, z, kWhite, u, 0},
                                    {right, bottom, z, kWhite, u, v},
                                    {left, bottom, z, kWhite, 0, v}};
  EmitQuad(*t, q);
}

void DrawTextureTransformed(int32_t id, int32_t color, double alpha, double angle, double xscale, double yscale,
                            double x, double y, double xorigin, double yorigin) {
  const RTexture* t = Entry(id);
  if (!t) return;
  // Example: width 32, xscale 2, xorigin 16 gives left -32.5 and right 31.5, so the origin lands
  // on (x, y) less half a pixel.
  const double left = -xscale * xorigin - 0.5, right = t->width * xscale + left;
  const double top = -yscale * yorigin - 0.5, bottom = t->height * yscale + top;
  double cx[4], cy[4];
  Corners(x, y, left, top, right, bottom, angle, cx, cy);
  const uint32_t c = VertexColor(color, alpha);
  const uint32_t colors[4] = {c, c, c, c};
  Quad(*t, cx, cy, 0, 0, ExtentX(*t), ExtentY(*t), colors);
}

void DrawTextureGeneral(int32_t id, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha, double angle,
                        double xscale, double yscale, double x, double y, double left, double top, double width,
                        double height) {
  const RTexture* t = Entry(id);
  if (!t) return;
  double cx[4], cy[4];
  // The quad starts at (x, y) with no origin; width and height are the source rectangle in texels,
  // scaled.
  Corners(x, y, -0.5, -0.5, xscale * width - 0.5, yscale * height - 0.5, angle, cx, cy);
  const uint32_t colors[4] = {VertexColor(c1, alpha), VertexColor(c2, alpha), VertexColor(c3, alpha),
                              VertexColor(c4, alpha)};
  const double tw = t->textureWidth, th = t->textureHeight;
  // Dividing by the texture size, not the image size, keeps a source rectangle in texels right in
  // a padded power-of-two texture.
  Quad(*t, cx, cy, left / tw, top / th, (left + width) / tw, (top + height) / th, colors);
}

void DrawTexturePart(int32_t id, int32_t color, double alpha, double angle, double xscale, double yscale, double x,
                     double y, double left, double top, double width, double height) {
  DrawTextureGeneral(id, color, color, color, color, alpha, angle, xscale, yscale, x, y, left, top, width, height);
}

namespace {

// The first tile position at or before `low` on the grid through `start`.
int64_t FirstTile(int64_t start, int64_t step, double low) {
  // Example: start 70, step 32, low 100: d becomes 6 - 32 = -26, then steps to 70, whose tile
  // 70..102 covers 100. A negative start already has a non-positive remainder and is left as it
  // is.
  int64_t d = start % step;
  if (d > 0) d -= step;
  while (static_cast<double>(d + step) < low) d += step;
  return d;
}

}  // namespace

void DrawTextureTiled(int32_t id, bool htile, bool vtile, int32_t color, double alpha, double xscale, double yscale,
                      double x, double y, double xorigin, double yorigin, double regionLeft, double regionTop,
                      double regionWidth, double regionHeight) {
  const RTexture* t = Entry(id);
  if (!t) return;
  // The step is the scaled size rounded; under one pixel nothing is drawn, as the loops would
  // otherwise never advance.
  const int64_t sw = RoundToInt(t->width * xscale), sh = RoundToInt(t->height * yscale);
  if (sw < 1 || sh < 1) return;
  const double left = -xscale * xorigin - 0.5, right = t->width * xscale + left;
  const double top = -yscale * yorigin - 0.5, bottom = t->height * yscale + top;
  const uint32_t c = VertexColor(color, alpha);
  const uint32_t colors[4] = {c, c, c, c};
  const double u = ExtentX(*t), v = ExtentY(*t);
  const int64_t startX = htile ? FirstTile(RoundToInt(x), sw, regionLeft) : RoundToInt(x);
  const int64_t startY = vtile ? FirstTile(RoundToInt(y), sh, regionTop) : RoundToInt(y);
  // Tiles go on until they pass the region's right and bottom edges; an axis that does not tile
  // breaks after its first tile.
  for (int64_t dx = startX; static_cast<double>(dx) < regionLeft + regionWidth; dx += sw) {
    for (int64_t dy = startY; static_cast<double>(dy) < regionTop + regionHeight; dy += sh) {
      const double px = static_cast<double>(dx), py = static_cast<double>(dy);
      const double cx[4] = {px + left, px + right, px + right, px + left};
      const double cy[4] = {py + top, py + top, py + bottom, py + bottom};
      Quad(*t, cx, cy, 0, 0, u, v, colors);
      if (!vtile) break;
    }
    if (!htile) break;
  }
}

// -- surfaces ---------------------------------------------------------------

int32_t SurfaceCreate(int32_t width, int32_t height) {
  // The free slot is found before the texture is made but is only filled when the texture
  // succeeds.
  size_t index = 0;
  while (index < g_Surfaces.size() && g_Surfaces[index].used) ++index;
  const int32_t texture = CreateTexture(width, height, true);
  if (texture < 0) return -1;
  if (index == g_Surfaces.size()) g_Surfaces.emplace_back();
  g_Surfaces[index] = {texture, width, height, true};
  return static_cast<int32_t>(index);
}

void SurfaceFree(int32_t id) {
  RSurface* s = SurfaceEntry(id);
  if (!s) return;
  // The target goes back to the back buffer first, so the device is not left drawing into a
  // deleted texture and the saved view is restored.
  if (g_CurrentTarget == id) SurfaceResetTarget();
  DeleteTexture(s->texture);
  *s = {};
}

bool SurfaceExists(int32_t id) { return SurfaceEntry(id) != nullptr; }
const RSurface* GetSurface(int32_t id) { return SurfaceEntry(id); }
int32_t CurrentSurfaceTarget() { return g_CurrentTarget; }

void FreeAllSurfaces() {
  // Freed slots are skipped by SurfaceFree; the table keeps its size for later reuse.
  for (size_t i = 0; i < g_Surfaces.size(); ++i) SurfaceFree(static_cast<int32_t>(i));
}

bool SurfaceSetTarget(int32_t id) {
  platform::IGraphicsDevice* d = Device();
  RSurface* s = SurfaceEntry(id);
  if (!d || !s) return false;
  // Setting the current target again saves nothing, so g_SavedView still holds the back buffer's
  // view.
  if (g_CurrentTarget == id) return true;
  const RTexture* t = Entry(s->texture);
  if (!t) return false;
  // Switching between surfaces passes through the back buffer, so the view saved next is always
  // the back buffer's, never another surface's.
  if (g_CurrentTarget >= 0) SurfaceResetTarget();
  // Taken before the switch and kept only if the device accepts the new target.
  const RViewState saved = CurrentViewState();
  if (!d->SetRenderTarget(t->handle)) return false;
  g_SavedView = saved;
  // The surface's viewport and view cover it exactly, one unit to a pixel.
  SetViewport(0, 0, s->width, s->height);
  SetViewTransform(0, 0, s->width, s->height, 0);
  g_CurrentTarget = id;
  return true;
}

bool SurfaceResetTarget() {
  platform::IGraphicsDevice* d = Device();
  if (!d || g_CurrentTarget < 0) return false;
  // If the device refuses, the surface stays the target and the view is left alone.
  if (!d->SetRenderTarget(0)) return false;
  g_CurrentTarget = -1;
  // Drawing after the switch back lands where it did before the surface
  // became the target, not under the surface's transform.
  RestoreViewState(g_SavedView);
  return true;
}

CBitmap32 SurfaceToImage(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  platform::IGraphicsDevice* d = Device();
  const RSurface* s = SurfaceEntry(id);
  if (!d || !s) return {};
  const RTexture* t = Entry(s->texture);
  if (!t) return {};
  // Negative corners move to 0 without shrinking the size; the size is then clipped to the
  // surface's edge, e.g. x 90 and width 50 on a 100-wide surface give width 10.
  x = std::max(0, x);
  y = std::max(0, y);
  width = static_cast<int32_t>(std::min<int64_t>(width, static_cast<int64_t>(s->width) - x));
  height = static_cast<int32_t>(std::min<int64_t>(height, static_cast<int64_t>(s->height) - y));
  if (width <= 0 || height <= 0) return {};
  std::vector<uint32_t> pixels;
  if (!d->ReadPixels(t->handle, {x, y, width, height}, pixels)) return {};
  CBitmap32 out = CBitmap32::Uninitialized(width, height);
  std::copy(pixels.begin(), pixels.end(), out.Pixels());
  return out;
}

void SurfaceCopyPart(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t xs, int32_t ys, int32_t ws,
                     int32_t hs) {
  platform::IGraphicsDevice* d = Device();
  const RSurface* ds = SurfaceEntry(dest);
  const RSurface* ss = SurfaceEntry(source);
  if (!d || !ds || !ss) return;
  int64_t X = x, Y = y, XS = xs, YS = ys, WS = ws, HS = hs;
  // Clipping to the source first: a negative source start moves the destination by the same
  // amount, e.g. xs -5, x 10, ws 20 give XS 0, X 15, WS 15.
  if (XS < 0) X -= XS, WS += XS, XS = 0;
  if (YS < 0) Y -= YS, HS += YS, YS = 0;
  WS = std::min<int64_t>(WS, ss->width - XS);
  HS = std::min<int64_t>(HS, ss->height - YS);
  // Clipping to the destination then moves the source start likewise, keeping both rectangles the
  // same size.
  if (X < 0) XS -= X, WS += X, X = 0;
  if (Y < 0) YS -= Y, HS += Y, Y = 0;
  WS = std::min<int64_t>(WS, ds->width - X);
  HS = std::min<int64_t>(HS, ds->height - Y);
  if (WS <= 0 || HS <= 0) return;
  const RTexture* dt = Entry(ds->texture);
  const RTexture* st = Entry(ss->texture);
  if (!dt || !st) return;
  d->CopyTexture(dt->handle, static_cast<int>(X), static_cast<int>(Y), st->handle,
                 {static_cast<int>(XS), static_cast<int>(YS), static_cast<int>(WS), static_cast<int>(HS)});
}

bool SaveImageFile(const CBitmap32& image, const std::string& fileName) {
  if (!image.Exists()) return false;
  std::string lower = fileName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  // The test ignores case, so ".PNG" also writes PNG; every other name writes BMP.
  const bool png = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".png") == 0;
  const std::vector<uint8_t> bytes = png ? EncodePNG(image) : EncodeBMP(image, true);
  // Success only when the atomic write reports the file as written.
  return platform::WriteFileAtomic(platform::ResolveGamePath(fileName), bytes) ==
         platform::CAtomicFileWriter::CommitResult::Written;
}

// -- the textures of resources ---------------------------------------------

int32_t CreateImageTexture(const CBitmap32& image) {
  if (!image.Exists() || image.Width() <= 0 || image.Height() <= 0) return -1;
  int32_t tw = 0, th = 0;
  TextureSize(image.Width(), image.Height(), tw, th);
  platform::IGraphicsDevice* d = Device();
  // A texture of the image's own size is made with its pixels at once.
  if (d && tw == image.Width() && th == image.Height())
    return Register(d->CreateFilledTexture(tw, th, image.Pixels()), tw, th, tw, th);
  const int32_t id = CreateTexture(image.Width(), image.Height(), false);
  if (id < 0) return -1;
  // If filling fails, the empty texture is freed rather than left holding an id.
  if (!FillTexture(id, image.Width(), image.Height(), image.Pixels())) {
    DeleteTexture(id);
    return -1;
  }
  return id;
}

int32_t CreateAlphaTexture(int32_t width, int32_t height, const uint8_t* coverage) {
  if (width <= 0 || height <= 0 || !coverage) return -1;
  CBitmap32 image = CBitmap32::Uninitialized(width, height);
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Each texel is white with its coverage as alpha in the top byte, so drawing tints it with the
  // drawing colour.
  for (size_t i = 0; i < n; ++i) image.Pixels()[i] = (static_cast<uint32_t>(coverage[i]) << 24) | 0xFFFFFFu;
  return CreateImageTexture(image);
}

void PreloadTexture(int32_t) {}

void FreeTexture(int32_t texture) { DeleteTexture(texture); }
