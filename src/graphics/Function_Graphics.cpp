/*
 * Connects the language's calls for sprite, background and surface drawing, texture queries and
 * render flags, surface management, and screen or surface capture to the graphics layer. Each
 * image call first resolves its resource into an RImage (texture, size, origin) through
 * SpriteImage, BackgroundImage or SurfaceImage. When the lookup fails these return false and
 * nothing is drawn. DrawForm then picks one of nine drawing forms from the compile-time Form
 * parameter. It reads the remaining arguments from a pointer placed past the image, and past the
 * frame for sprites. Because only sprites take a frame, each sprite form is registered with one
 * more argument than its background or surface twin. The texture setters write a field of
 * g_RenderState and then call ApplyRenderState.
 */
#include "graphics/Function_Graphics.h"

#include <cmath>
#include <numbers>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "resources/Background_Main.h"
#include "resources/Resource_Textures.h"
#include "resources/Sprite_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "resources/Room_Main.h"
#include "runner/Support_Number.h"

namespace {

using Args = RValue*;

using args::Int;
using args::Real;
// Converts degrees to radians from the value's real field; 90 gives pi / 2.
double Rad(const RValue& v) { return v.real * std::numbers::pi / 180.0; }

// What an image function draws: a texture with its image size and origin.
struct RImage {
  // Keeps -1 and zero sizes until a lookup fills it in; callers draw only after a lookup returns
  // true.
  int32_t texture = -1;
  double width = 0, height = 0, xorigin = 0, yorigin = 0;
};

// A sprite with no frames is treated like a missing one and returns false. The frame is rounded,
// and a negative frame falls back to the floor of the calling instance's image_index, or to 0 when
// there is no instance. For example, a frame of -1 with image_index 2.7 uses frame 2.
bool SpriteImage(CInstance* self, const RValue& spriteArg, const RValue& frameArg, RImage& out) {
  CSprite* s = args::Resource(g_Sprites, spriteArg, "Trying to draw non-existing sprite.");
  if (!s || s->FrameCount() <= 0) return false;
  int64_t frame = RoundToInt(frameArg.real);
  if (frame < 0) frame = self ? static_cast<int64_t>(std::floor(self->image_index)) : 0;
  out = {s->Texture(frame), static_cast<double>(s->width), static_cast<double>(s->height),
         static_cast<double>(s->xOrigin), static_cast<double>(s->yOrigin)};
  return true;
}

// Backgrounds carry no origin, so both origin fields are 0.
bool BackgroundImage(const RValue& arg, RImage& out) {
  CBackground* b = args::Resource(g_Backgrounds, arg, "Trying to draw non-existing background.");
  if (!b) return false;
  out = {b->texture, static_cast<double>(b->width), static_cast<double>(b->height), 0, 0};
  return true;
}

// Unlike the sprite and background lookups, this one shows the runtime error itself before
// returning false.
bool SurfaceImage(const RValue& arg, RImage& out) {
  const RSurface* s = GetSurface(Int(arg));
  if (!s) {
    ShowRuntimeError("Trying to use non-existing surface.", false);
    return false;
  }
  out = {s->texture, static_cast<double>(s->width), static_cast<double>(s->height), 0, 0};
  return true;
}

// Without a current room the size falls back to 640 by 480.
void RoomSize(double& w, double& h) {
  w = g_CurrentRoom ? g_CurrentRoom->width : 640;
  h = g_CurrentRoom ? g_CurrentRoom->height : 480;
}

// The drawing forms shared by sprites, backgrounds and surfaces; `a` points
// at the arguments after the image (and the frame).
void Plain(const RImage& im, Args a) { DrawTexture(im.texture, Real(a[0]) - im.xorigin, Real(a[1]) - im.yorigin); }
// Reads position a[0], a[1], scales a[2], a[3], angle a[4] in degrees, colour a[5] and alpha a[6],
// rotating about the image origin.
void Ext(const RImage& im, Args a) {
  DrawTextureTransformed(im.texture, Int(a[5]), Real(a[6]), Rad(a[4]), Real(a[2]), Real(a[3]), Real(a[0]), Real(a[1]), im.xorigin,
                         im.yorigin);
}
// Derives the scale from the target size over the image size; a 64x32 image stretched to 128x128
// gets xscale 2 and yscale 4.
void Stretched(const RImage& im, Args a, int32_t color, double alpha) {
  const double w = Real(a[2]), h = Real(a[3]);
  // Returns without drawing when either target size is not positive or the image has no size,
  // which also keeps the division off zero.
  if (!(w > 0 && h > 0 && im.width > 0 && im.height > 0)) return;
  DrawTextureTransformed(im.texture, color, alpha, 0, w / im.width, h / im.height, Real(a[0]), Real(a[1]), 0, 0);
}
// The part rectangle and position come from a[0] to a[5] unchanged; only scale, colour and alpha
// differ between the plain and extended forms.
void Part(const RImage& im, Args a, double xs, double ys, int32_t color, double alpha) {
  DrawTexturePart(im.texture, color, alpha, 0, xs, ys, Real(a[4]), Real(a[5]), Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]));
}
// Reads fourteen arguments, a[0] to a[13]: four colours at a[9] to a[12], alpha a[13], angle a[8]
// in degrees, scales a[6], a[7], and the rest before them. Sprites add two slots ahead, which
// gives the 16 registered for draw_sprite_general.
void General(const RImage& im, Args a) {
  DrawTextureGeneral(im.texture, Int(a[9]), Int(a[10]), Int(a[11]), Int(a[12]), Real(a[13]), Rad(a[8]), Real(a[6]), Real(a[7]),
                     Real(a[4]), Real(a[5]), Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]));
}
// Tiles in both directions over the rectangle from (0, 0) to the room size, offset by the position
// and origin.
void Tiled(const RImage& im, Args a, double xs, double ys, int32_t color, double alpha) {
  double w = 0, h = 0;
  RoomSize(w, h);
  DrawTextureTiled(im.texture, true, true, color, alpha, xs, ys, Real(a[0]), Real(a[1]), im.xorigin, im.yorigin, 0, 0, w,
                   h);
}

// Selects which argument layout DrawForm reads.
enum class Form { Plain, Ext, Stretched, StretchedExt, Part, PartExt, General, Tiled, TiledExt };

// The plain forms pass white (0xFFFFFF), alpha 1 and scale 1 into the shared helpers, so each pair
// differs only in where those values come from.
void DrawForm(Form form, const RImage& im, Args a) {
  switch (form) {
    case Form::Plain: Plain(im, a); break;
    case Form::Ext: Ext(im, a); break;
    case Form::Stretched: Stretched(im, a, 0xFFFFFF, 1.0); break;
    case Form::StretchedExt: Stretched(im, a, Int(a[4]), Real(a[5])); break;
    case Form::Part: Part(im, a, 1, 1, 0xFFFFFF, 1.0); break;
    case Form::PartExt: Part(im, a, Real(a[6]), Real(a[7]), Int(a[8]), Real(a[9])); break;
    case Form::General: General(im, a); break;
    case Form::Tiled: Tiled(im, a, 1, 1, 0xFFFFFF, 1.0); break;
    case Form::TiledExt: Tiled(im, a, Real(a[2]), Real(a[3]), Int(a[4]), Real(a[5])); break;
  }
}

// The Form parameter is fixed per registered name, so each sprite function is a separate
// instantiation.
template <Form form>
void F_DrawSprite(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  RImage im;
  // A failed lookup ends the call with no drawing and no result written.
  if (!SpriteImage(self, args[0], args[1], im)) return;
  // Stretched, part and general drawing ignore the sprite's origin.
  if (form != Form::Plain && form != Form::Ext && form != Form::Tiled && form != Form::TiledExt)
    im.xorigin = im.yorigin = 0;
  // Skips the sprite and frame arguments.
  DrawForm(form, im, args + 2);
}

template <Form form>
void F_DrawBackground(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  RImage im;
  // Skips only the background index, since backgrounds take no frame.
  if (BackgroundImage(args[0], im)) DrawForm(form, im, args + 1);
}

template <Form form>
void F_DrawSurface(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  RImage im;
  if (SurfaceImage(args[0], im)) DrawForm(form, im, args + 1);
}

// Uses g_Sprites.Get directly and hands back -1 with an error for a missing sprite. The frame goes
// to Texture as given, without SpriteImage's negative-frame fallback.
void F_SpriteGetTexture(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  CSprite* s = g_Sprites.Get(Int(args[0]));
  if (!s) {
    ShowRuntimeError("Trying to get texture from non-existing sprite.", false);
    result = RValue(-1.0);
    return;
  }
  result = RValue(static_cast<double>(s->Texture(args::Int64(args[1]))));
}

// Hands back -1 with a runtime error for a missing background.
void F_BackgroundGetTexture(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  CBackground* b = g_Backgrounds.Get(Int(args[0]));
  if (!b) {
    ShowRuntimeError("Trying to get texture from non-existing background.", false);
    result = RValue(-1.0);
    return;
  }
  result = RValue(static_cast<double>(b->texture));
}

// Hands back 1 or 0 for the script.
void F_TextureExists(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(TextureExists(Int(args[0])) ? 1.0 : 0.0);
}
void F_TextureGetWidth(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(TextureExtentX(Int(args[0])));
}
void F_TextureGetHeight(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(TextureExtentY(Int(args[0])));
}
void F_TexturePreload(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { PreloadTexture(Int(args[0])); }
void F_TextureSetPriority(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  SetTexturePriority(Int(args[0]), Real(args[1]));
}
// All three texture setters write one field of g_RenderState and then call ApplyRenderState.
void F_TextureSetInterpolation(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  g_RenderState.interpolation = args::Flag(args[0]);
  ApplyRenderState();
}
void F_TextureSetBlending(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  g_RenderState.textureBlending = args::Flag(args[0]);
  ApplyRenderState();
}
void F_TextureSetRepeat(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  g_RenderState.textureRepeat = args::Flag(args[0]);
  ApplyRenderState();
}

// The new surface's id is handed back as a real, exactly as SurfaceCreate returns it.
void F_SurfaceCreate(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(static_cast<double>(SurfaceCreate(Int(args[0]), Int(args[1]))));
}
void F_SurfaceFree(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { SurfaceFree(Int(args[0])); }
void F_SurfaceExists(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(SurfaceExists(Int(args[0])) ? 1.0 : 0.0);
}
// Missing surfaces give -1 here with no error, unlike the drawing calls.
void F_SurfaceGetWidth(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const RSurface* s = GetSurface(Int(args[0]));
  result = RValue(s ? static_cast<double>(s->width) : -1.0);
}
void F_SurfaceGetHeight(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const RSurface* s = GetSurface(Int(args[0]));
  result = RValue(s ? static_cast<double>(s->height) : -1.0);
}
void F_SurfaceGetTexture(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const RSurface* s = GetSurface(Int(args[0]));
  result = RValue(s ? static_cast<double>(s->texture) : -1.0);
}
// Hands back 1 when SurfaceSetTarget succeeds, otherwise 0.
void F_SurfaceSetTarget(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(SurfaceSetTarget(Int(args[0])) ? 1.0 : 0.0);
}
void F_SurfaceResetTarget(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  result = RValue(SurfaceResetTarget() ? 1.0 : 0.0);
}

void F_SurfaceGetPixel(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // Reads a one-by-one image at (x, y); when SurfaceToImage yields no bitmap the result is 0.
  // Otherwise the pixel is converted with LanguageColor.
  CBitmap32 b = SurfaceToImage(Int(args[0]), Int(args[1]), Int(args[2]), 1, 1);
  result = RValue(b.Exists() ? static_cast<double>(LanguageColor(b.At(0, 0))) : 0.0);
}

// Checks the surface, then the file name, and only then captures the region and saves it, so
// nothing is read for a missing surface or an empty name.
void SaveSurface(RValue* args, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!SurfaceExists(Int(args[0]))) {
    ShowRuntimeError("Trying to use non-existing surface.", false);
    return;
  }
  // Takes the argument's string field directly.
  const std::string name = args[1].str.Str();
  if (name.empty()) {
    ShowRuntimeError("Trying to save surface to empty image file name.", false);
    return;
  }
  SaveImageFile(SurfaceToImage(Int(args[0]), x, y, w, h), name);
}
void F_SurfaceSave(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  const RSurface* s = GetSurface(Int(args[0]));
  // For a missing surface the size passed is 0 by 0, but SaveSurface reports the missing surface
  // before it uses the size.
  SaveSurface(args, 0, 0, s ? s->width : 0, s ? s->height : 0);
}
void F_SurfaceSavePart(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  SaveSurface(args, Int(args[2]), Int(args[3]), Int(args[4]), Int(args[5]));
}
void F_SurfaceCopy(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The surface in args[3] supplies the size: all of it, from (0, 0), is passed along with args[0]
  // and the position args[1], args[2].
  const RSurface* s = GetSurface(Int(args[3]));
  if (!s || !SurfaceExists(Int(args[0]))) {
    ShowRuntimeError("Trying to use non-existing surface.", false);
    return;
  }
  SurfaceCopyPart(Int(args[0]), Int(args[1]), Int(args[2]), Int(args[3]), 0, 0, s->width, s->height);
}
void F_SurfaceCopyPart(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Both surfaces are checked before copying, and one error message covers either one missing.
  if (!SurfaceExists(Int(args[3])) || !SurfaceExists(Int(args[0]))) {
    ShowRuntimeError("Trying to use non-existing surface.", false);
    return;
  }
  SurfaceCopyPart(Int(args[0]), Int(args[1]), Int(args[2]), Int(args[3]), Int(args[4]), Int(args[5]), Int(args[6]), Int(args[7]));
}

// Only the file name is checked; the captured rectangle is passed to Capture as given.
void SaveScreen(RValue* args, int32_t x, int32_t y, int32_t w, int32_t h) {
  const std::string name = args[0].str.Str();
  if (name.empty()) {
    ShowRuntimeError("Trying to save screen to empty image file name.", false);
    return;
  }
  SaveImageFile(Capture(x, y, w, h), name);
}
void F_ScreenSave(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Captures the whole drawing area from (0, 0).
  SaveScreen(args, 0, 0, DrawingWidth(), DrawingHeight());
}
void F_ScreenSavePart(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  SaveScreen(args, Int(args[1]), Int(args[2]), Int(args[3]), Int(args[4]));
}

void F_DrawGetPixel(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  int32_t px = 0, py = 0;
  // Converts the room position through the current view into port pixel coordinates before reading
  // the pixel.
  RoomToPort(g_ViewCurrent, Real(args[0]), Real(args[1]), px, py);
  result = RValue(static_cast<double>(GetPixel(px, py)));
}

}  // namespace

// Each count is the highest argument index read plus one. For example, draw_sprite_ext needs 9:
// sprite, frame, then the seven values Ext reads. Every background or surface twin has one fewer.
void RegisterGraphicsFunctions() {
  RegisterFunction("draw_sprite", F_DrawSprite<Form::Plain>, 4);
  RegisterFunction("draw_sprite_ext", F_DrawSprite<Form::Ext>, 9);
  RegisterFunction("draw_sprite_stretched", F_DrawSprite<Form::Stretched>, 6);
  RegisterFunction("draw_sprite_stretched_ext", F_DrawSprite<Form::StretchedExt>, 8);
  RegisterFunction("draw_sprite_part", F_DrawSprite<Form::Part>, 8);
  RegisterFunction("draw_sprite_part_ext", F_DrawSprite<Form::PartExt>, 12);
  RegisterFunction("draw_sprite_general", F_DrawSprite<Form::General>, 16);
  RegisterFunction("draw_sprite_tiled", F_DrawSprite<Form::Tiled>, 4);
  RegisterFunction("draw_sprite_tiled_ext", F_DrawSprite<Form::TiledExt>, 8);
  RegisterFunction("draw_background", F_DrawBackground<Form::Plain>, 3);
  RegisterFunction("draw_background_ext", F_DrawBackground<Form::Ext>, 8);
  RegisterFunction("draw_background_stretched", F_DrawBackground<Form::Stretched>, 5);
  RegisterFunction("draw_background_stretched_ext", F_DrawBackground<Form::StretchedExt>, 7);
  RegisterFunction("draw_background_part", F_DrawBackground<Form::Part>, 7);
  RegisterFunction("draw_background_part_ext", F_DrawBackground<Form::PartExt>, 11);
  RegisterFunction("draw_background_general", F_DrawBackground<Form::General>, 15);
  RegisterFunction("draw_background_tiled", F_DrawBackground<Form::Tiled>, 3);
  RegisterFunction("draw_background_tiled_ext", F_DrawBackground<Form::TiledExt>, 7);
  RegisterFunction("draw_surface", F_DrawSurface<Form::Plain>, 3);
  RegisterFunction("draw_surface_ext", F_DrawSurface<Form::Ext>, 8);
  RegisterFunction("draw_surface_stretched", F_DrawSurface<Form::Stretched>, 5);
  RegisterFunction("draw_surface_stretched_ext", F_DrawSurface<Form::StretchedExt>, 7);
  RegisterFunction("draw_surface_part", F_DrawSurface<Form::Part>, 7);
  RegisterFunction("draw_surface_part_ext", F_DrawSurface<Form::PartExt>, 11);
  RegisterFunction("draw_surface_general", F_DrawSurface<Form::General>, 15);
  RegisterFunction("draw_surface_tiled", F_DrawSurface<Form::Tiled>, 3);
  RegisterFunction("draw_surface_tiled_ext", F_DrawSurface<Form::TiledExt>, 7);
  RegisterFunction("sprite_get_texture", F_SpriteGetTexture, 2);
  RegisterFunction("background_get_texture", F_BackgroundGetTexture, 1);
  RegisterFunction("texture_exists", F_TextureExists, 1);
  RegisterFunction("texture_get_width", F_TextureGetWidth, 1);
  RegisterFunction("texture_get_height", F_TextureGetHeight, 1);
  RegisterFunction("texture_preload", F_TexturePreload, 1);
  RegisterFunction("texture_set_priority", F_TextureSetPriority, 2);
  RegisterFunction("texture_set_interpolation", F_TextureSetInterpolation, 1);
  RegisterFunction("texture_set_blending", F_TextureSetBlending, 1);
  RegisterFunction("texture_set_repeat", F_TextureSetRepeat, 1);
  RegisterFunction("surface_create", F_SurfaceCreate, 2);
  RegisterFunction("surface_free", F_SurfaceFree, 1);
  RegisterFunction("surface_exists", F_SurfaceExists, 1);
  RegisterFunction("surface_get_width", F_SurfaceGetWidth, 1);
  RegisterFunction("surface_get_height", F_SurfaceGetHeight, 1);
  RegisterFunction("surface_get_texture", F_SurfaceGetTexture, 1);
  RegisterFunction("surface_set_target", F_SurfaceSetTarget, 1);
  RegisterFunction("surface_reset_target", F_SurfaceResetTarget, 0);
  RegisterFunction("surface_getpixel", F_SurfaceGetPixel, 3);
  RegisterFunction("surface_save", F_SurfaceSave, 2);
  RegisterFunction("surface_save_part", F_SurfaceSavePart, 6);
  RegisterFunction("surface_copy", F_SurfaceCopy, 4);
  RegisterFunction("surface_copy_part", F_SurfaceCopyPart, 8);
  RegisterFunction("screen_save", F_ScreenSave, 1);
  RegisterFunction("screen_save_part", F_ScreenSavePart, 5);
  RegisterFunction("draw_getpixel", F_DrawGetPixel, 2);
}
