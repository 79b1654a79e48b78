// The texture table through which every image is drawn, the quad forms of
// image drawing, and the drawing surfaces (render-target textures).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "resources/Graphics_Bitmap32.h"
#include "runner/Support_Number.h"

struct RTexture {
  int handle = 0;  // the device's texture
  int32_t width = 0;
  int32_t height = 0;
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  bool used = false;
};

struct RSurface {
  int32_t texture = -1;
  int32_t width = 0;
  int32_t height = 0;
  bool used = false;
};

// Devices that only take power-of-two sizes are reproduced when set: each
// texture is then the next power of two at least the image's size.
extern bool g_PowerOfTwoTextures;

// Empties the texture and surface tables (the device is new or gone).
void ClearTextureTable();

int32_t CreateTexture(int32_t width, int32_t height, bool renderTarget);
// Fills the texture with width x height pixels (0xAARRGGBB, rows top first);
// the last column and row are repeated into a larger texture.
bool FillTexture(int32_t id, int32_t width, int32_t height, const uint32_t* pixels);
void DeleteTexture(int32_t id);
bool TextureExists(int32_t id);
const RTexture* GetTexture(int32_t id);
// Image size over texture size; 1 for a texture that does not exist.
double TextureExtentX(int32_t id);
double TextureExtentY(int32_t id);
void SetTexturePriority(int32_t id, double priority);

// The three colour bytes with red and blue swapped, the top byte dropped:
// a language colour (red in the low byte) as the colour bytes of a vertex
// colour or texel (red in the third byte), and the other way.
inline uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
// The vertex colour of a language colour and an alpha.
inline uint32_t VertexColor(int32_t color, double alpha) {
  const auto a = static_cast<uint32_t>(RoundToInt(std::clamp(alpha * 255.0, 0.0, 255.0)));
  return (a << 24) | SwapRedBlue(static_cast<uint32_t>(color));
}
// The other way: the language colour of a vertex colour or texel, its alpha
// dropped.
inline int32_t LanguageColor(uint32_t argb) { return static_cast<int32_t>(SwapRedBlue(argb)); }

// The quad forms; all draw nothing for a texture that does not exist.
void DrawTexture(int32_t id, double x, double y);
void DrawTextureTransformed(int32_t id, int32_t color, double alpha, double angle, double xscale, double yscale,
                            double x, double y, double xorigin, double yorigin);
void DrawTexturePart(int32_t id, int32_t color, double alpha, double angle, double xscale, double yscale, double x,
                     double y, double left, double top, double width, double height);
void DrawTextureGeneral(int32_t id, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha, double angle,
                        double xscale, double yscale, double x, double y, double left, double top, double width,
                        double height);
void DrawTextureTiled(int32_t id, bool htile, bool vtile, int32_t color, double alpha, double xscale, double yscale,
                      double x, double y, double xorigin, double yorigin, double regionLeft, double regionTop,
                      double regionWidth, double regionHeight);

// Surfaces.
int32_t SurfaceCreate(int32_t width, int32_t height);
void SurfaceFree(int32_t id);
bool SurfaceExists(int32_t id);
const RSurface* GetSurface(int32_t id);
bool SurfaceSetTarget(int32_t id);
bool SurfaceResetTarget();
int32_t CurrentSurfaceTarget();
// Frees every surface (device reset).
void FreeAllSurfaces();
CBitmap32 SurfaceToImage(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
void SurfaceCopyPart(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t xs, int32_t ys, int32_t ws,
                     int32_t hs);

// Writes an image as a Windows bitmap file, or as PNG when the name ends in
// ".png"; false on a write error. The name is the game's (resolved as
// platform::ResolveGamePath does) and the file is replaced atomically.
bool SaveImageFile(const CBitmap32& image, const std::string& fileName);
