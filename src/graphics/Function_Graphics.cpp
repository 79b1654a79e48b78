#include "graphics/Function_Graphics.h"

#include <cmath>
#include <numbers>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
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

int32_t I(const RValue& v) { return RoundToInt32(v.real); }
double D(const RValue& v) { return v.real; }
double Rad(const RValue& v) { return v.real * std::numbers::pi / 180.0; }

// What an image function draws: a texture with its image size and origin.
struct RImage {
  int32_t texture = -1;
  double width = 0, height = 0, xorigin = 0, yorigin = 0;
};

bool SpriteImage(CInstance* self, const RValue& spriteArg, const RValue& frameArg, RImage& out) {
  CSprite* s = g_Sprites.Get(I(spriteArg));
  if (!s) {
    ShowRuntimeError("Trying to draw non-existing sprite.", false);
    return false;
  }
  if (s->FrameCount() <= 0) return false;
  int64_t frame = RoundToInt(frameArg.real);
  if (frame < 0) frame = self ? static_cast<int64_t>(std::floor(self->image_index)) : 0;
  out = {s->Texture(frame), static_cast<double>(s->width), static_cast<double>(s->height),
         static_cast<double>(s->xOrigin), static_cast<double>(s->yOrigin)};
  return true;
}

bool BackgroundImage(const RValue& arg, RImage& out) {
  CBackground* b = g_Backgrounds.Get(I(arg));
  if (!b) {
    ShowRuntimeError("Trying to draw non-existing background.", false);
    return false;
  }
  out = {b->texture, static_cast<double>(b->width), static_cast<double>(b->height), 0, 0};
  return true;
}

bool SurfaceImage(const RValue& arg, RImage& out) {
  const RSurface* s = GetSurface(I(arg));
  if (!s) {
    ShowRuntimeError("Trying to use non-existing surface.", false);
    return false;
  }
  out = {s->texture, static_cast<double>(s->width), static_cast<double>(s->height), 0, 0};
  return true;
}

void RoomSize(double& w, double& h) {
  w = g_CurrentRoom ? g_CurrentRoom->width : 640;
  h = g_CurrentRoom ? g_CurrentRoom->height : 480;
}

// The drawing forms shared by sprites, backgrounds and surfaces; `a` points
// at the arguments after the image (and the frame).
void Plain(const RImage& im, Args a) { DrawTexture(im.texture, D(a[0]) - im.xorigin, D(a[1]) - im.yorigin); }
void Ext(const RImage& im, Args a) {
  DrawTextureTransformed(im.texture, I(a[5]), D(a[6]), Rad(a[4]), D(a[2]), D(a[3]), D(a[0]), D(a[1]), im.xorigin,
                         im.yorigin);
}
void Stretched(const RImage& im, Args a, int32_t color, double alpha) {
  const double w = D(a[2]), h = D(a[3]);
  if (!(w > 0 && h > 0 && im.width > 0 && im.height > 0)) return;
  DrawTextureTransformed(im.texture, color, alpha, 0, w / im.width, h / im.height, D(a[0]), D(a[1]), 0, 0);
}
void Part(const RImage& im, Args a, double xs, double ys, int32_t color, double alpha) {
  DrawTexturePart(im.texture, color, alpha, 0, xs, ys, D(a[4]), D(a[5]), D(a[0]), D(a[1]), D(a[2]), D(a[3]));
}
void General(const RImage& im, Args a) {
  DrawTextureGeneral(im.texture, I(a[9]), I(a[10]), I(a[11]), I(a[12]), D(a[13]), Rad(a[8]), D(a[6]), D(a[7]),
                     D(a[4]), D(a[5]), D(a[0]), D(a[1]), D(a[2]), D(a[3]));
}
void Tiled(const RImage& im, Args a, double xs, double ys, int32_t color, double alpha) {
  double w = 0, h = 0;
  RoomSize(w, h);
  DrawTextureTiled(im.texture, true, true, color, alpha, xs, ys, D(a[0]), D(a[1]), im.xorigin, im.yorigin, 0, 0, w,
                   h);
}

enum class Form { Plain, Ext, Stretched, StretchedExt, Part, PartExt, General, Tiled, TiledExt };

void DrawForm(Form form, const RImage& im, Args a) {
  switch (form) {
    case Form::Plain: Plain(im, a); break;
    case Form::Ext: Ext(im, a); break;
    case Form::Stretched: Stretched(im, a, 0xFFFFFF, 1.0); break;
    case Form::StretchedExt: Stretched(im, a, I(a[4]), D(a[5])); break;
    case Form::Part: Part(im, a, 1, 1, 0xFFFFFF, 1.0); break;
    case Form::PartExt: Part(im, a, D(a[6]), D(a[7]), I(a[8]), D(a[9])); break;
    case Form::General: General(im, a); break;
    case Form::Tiled: Tiled(im, a, 1, 1, 0xFFFFFF, 1.0); break;
    case Form::TiledExt: Tiled(im, a, D(a[2]), D(a[3]), I(a[4]), D(a[5])); break;
  }
}

template <Form form>
void F_DrawSprite(CInstance* self, CInstance*, int32_t, RValue&, RValue* args) {
  RImage im;
  if (!SpriteImage(self, args[0], args[1], im)) return;
  // Stretched, part and general drawing ignore the sprite's origin.
  if (form != Form::Plain && form != Form::Ext && form != Form::Tiled && form != Form::TiledExt)
    im.xorigin = im.yorigin = 0;
  DrawForm(form, im, args + 2);
}

template <Form form>
void F_DrawBackground(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  RImage im;
  if (BackgroundImage(args[0], im)) DrawForm(form, im, args + 1);
}

template <Form form>
void F_DrawSurface(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  RImage im;
  if (SurfaceImage(args[0], im)) DrawForm(form, im, args + 1);
}

void F_SpriteGetTexture(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  CSprite* s = g_Sprites.Get(I(args[0]));
  if (!s) {
    ShowRuntimeError("Trying to get texture from non-existing sprite.", false);
    result = RValue(-1.0);
    return;
  }
  result = RValue(static_cast<double>(s->Texture(RoundToInt(args[1].real))));
}

void F_BackgroundGetTexture(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  CBackground* b = g_Backgrounds.Get(I(args[0]));
  if (!b) {
    ShowRuntimeError("Trying to get texture from non-existing background.", false);
    result = RValue(-1.0);
    return;
  }
  result = RValue(static_cast<double>(b->texture));
}

void F_TextureExists(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(TextureExists(I(args[0])) ? 1.0 : 0.0);
}
void F_TextureGetWidth(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(TextureExtentX(I(args[0])));
}
void F_TextureGetHeight(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(TextureExtentY(I(args[0])));
}
void F_TexturePreload(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { PreloadTexture(I(args[0])); }
void F_TextureSetPriority(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  SetTexturePriority(I(args[0]), D(args[1]));
}
void F_TextureSetInterpolation(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  g_RenderState.interpolation = args[0].real >= 0.5;
  ApplyRenderState();
}
void F_TextureSetBlending(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  g_RenderState.textureBlending = args[0].real >= 0.5;
  ApplyRenderState();
}
void F_TextureSetRepeat(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  g_RenderState.textureRepeat = args[0].real >= 0.5;
  ApplyRenderState();
}

void F_SurfaceCreate(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(static_cast<double>(SurfaceCreate(I(args[0]), I(args[1]))));
}
void F_SurfaceFree(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { SurfaceFree(I(args[0])); }
void F_SurfaceExists(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(SurfaceExists(I(args[0])) ? 1.0 : 0.0);
}
void F_SurfaceGetWidth(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const RSurface* s = GetSurface(I(args[0]));
  result = RValue(s ? static_cast<double>(s->width) : -1.0);
}
void F_SurfaceGetHeight(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const RSurface* s = GetSurface(I(args[0]));
  result = RValue(s ? static_cast<double>(s->height) : -1.0);
}
void F_SurfaceGetTexture(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const RSurface* s = GetSurface(I(args[0]));
  result = RValue(s ? static_cast<double>(s->texture) : -1.0);
}
void F_SurfaceSetTarget(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  result = RValue(SurfaceSetTarget(I(args[0])) ? 1.0 : 0.0);
}
void F_SurfaceResetTarget(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  result = RValue(SurfaceResetTarget() ? 1.0 : 0.0);
}

int32_t ColorOf(uint32_t argb) {
  return static_cast<int32_t>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

void F_SurfaceGetPixel(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  CBitmap32 b = SurfaceToImage(I(args[0]), I(args[1]), I(args[2]), 1, 1);
  result = RValue(b.Exists() ? static_cast<double>(ColorOf(b.At(0, 0))) : 0.0);
}

void SaveSurface(RValue* args, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!SurfaceExists(I(args[0]))) {
    ShowRuntimeError("Trying to use non-existing surface.", false);
    return;
  }
  const std::string name = args[1].str.Str();
  if (name.empty()) {
    ShowRuntimeError("Trying to save surface to empty image file name.", false);
    return;
  }
  SaveImageFile(SurfaceToImage(I(args[0]), x, y, w, h), name);
}
void F_SurfaceSave(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  const RSurface* s = GetSurface(I(args[0]));
  SaveSurface(args, 0, 0, s ? s->width : 0, s ? s->height : 0);
}
void F_SurfaceSavePart(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  SaveSurface(args, I(args[2]), I(args[3]), I(args[4]), I(args[5]));
}
void F_SurfaceCopy(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  const RSurface* s = GetSurface(I(args[3]));
  if (!s || !SurfaceExists(I(args[0]))) {
    ShowRuntimeError("Trying to use non-existing surface.", false);
    return;
  }
  SurfaceCopyPart(I(args[0]), I(args[1]), I(args[2]), I(args[3]), 0, 0, s->width, s->height);
}
void F_SurfaceCopyPart(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (!SurfaceExists(I(args[3])) || !SurfaceExists(I(args[0]))) {
    ShowRuntimeError("Trying to use non-existing surface.", false);
    return;
  }
  SurfaceCopyPart(I(args[0]), I(args[1]), I(args[2]), I(args[3]), I(args[4]), I(args[5]), I(args[6]), I(args[7]));
}

void SaveScreen(RValue* args, int32_t x, int32_t y, int32_t w, int32_t h) {
  const std::string name = args[0].str.Str();
  if (name.empty()) {
    ShowRuntimeError("Trying to save screen to empty image file name.", false);
    return;
  }
  SaveImageFile(Capture(x, y, w, h), name);
}
void F_ScreenSave(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  SaveScreen(args, 0, 0, DrawingWidth(), DrawingHeight());
}
void F_ScreenSavePart(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  SaveScreen(args, I(args[1]), I(args[2]), I(args[3]), I(args[4]));
}

void F_DrawGetPixel(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  int32_t px = 0, py = 0;
  RoomToPort(g_ViewCurrent, D(args[0]), D(args[1]), px, py);
  result = RValue(static_cast<double>(GetPixel(px, py)));
}

}  // namespace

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
