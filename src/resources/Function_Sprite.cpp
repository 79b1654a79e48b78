// The sprite functions of the language: queries of a sprite's properties,
// its origin, bounding box and masks, sprites made from picture files, the
// screen and surfaces, and the table's replace, duplicate, assign, merge
// and delete. A missing sprite gives -1 from a getter and the quoted
// message from the functions that change or copy one.
#include "resources/Function_Sprite.h"

#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "resources/Sprite_Main.h"
#include "resources/Function_Lookup.h"
#include "resources/Support_Image.h"

namespace {

using args::Flag;
using args::FlagAbove;
using args::Int;
using args::Return;

CSprite* Find(const RValue& v) { return g_Sprites.Get(args::Int64(v)); }

// --- Queries ------------------------------------------------------------

KV_BUILTIN(F_GetNumber) {
  const CSprite* s = Find(a[0]);
  Return(result, s ? s->FrameCount() : -1.0);
}

// --- Changes ------------------------------------------------------------

KV_BUILTIN(F_SetOffset) {
  if (CSprite* s = Find(a[0])) s->SetOrigin(Int(a[1]), Int(a[2]));
}
KV_BUILTIN(F_SetBboxMode) {
  if (CSprite* s = Find(a[0])) s->SetBoundingBoxMode(Int(a[1]));
}
KV_BUILTIN(F_SetBbox) {
  if (CSprite* s = Find(a[0])) s->SetBoundingBox(Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]));
}
KV_BUILTIN(F_SetPrecise) {
  if (CSprite* s = Find(a[0])) s->SetPrecise(Flag(a[1]));
}
KV_BUILTIN(F_SetAlphaFromSprite) {
  CSprite* s = Find(a[0]);
  const CSprite* other = Find(a[1]);
  if (s && other) s->AlphaFromSprite(*other);
}

// --- New sprites and frames from the screen and surfaces -----------------

// A sprite of one frame: the screen's pixels without alpha, a surface's
// with theirs. The flags (precise, transparent, smooth, preload) count
// only above 0.5, then come the origin.
int32_t AddFromImage(const CBitmap32& image, bool is32, RValue* flags) {
  return SpriteAddFromBitmap(image, is32, FlagAbove(flags[0]), FlagAbove(flags[1]), FlagAbove(flags[2]),
                             FlagAbove(flags[3]), Int(flags[4]), Int(flags[5]));
}

// Appends a frame to the sprite; a sprite whose frames are full says so.
void AddFrame(CSprite& s, const CBitmap32& frame, bool is32) {
  if (frame.Exists() && !s.AddFrameFromBitmap(frame, is32)) ReportSpriteFull(s, 1);
}

// Areas of the screen and of surfaces are cut to what is there, so they
// need no size check of their own.
KV_BUILTIN(F_CreateFromScreen) {
  const int32_t w = Int(a[2]), h = Int(a[3]);
  Return(result, AddFromImage(Capture(Int(a[0]), Int(a[1]), w, h), false, a + 4));
}
KV_BUILTIN(F_AddFromScreen) {
  CSprite* s = args::Resource(g_Sprites, a[0], "Trying to add to non-existing sprite.");
  const int32_t w = Int(a[3]), h = Int(a[4]);
  if (!s) return;
  AddFrame(*s, Capture(Int(a[1]), Int(a[2]), w, h), false);
}

KV_BUILTIN(F_CreateFromSurface) {
  const int32_t w = Int(a[3]), h = Int(a[4]);
  if (RefuseMissingSurface(Int(a[0]))) return Return(result, -1);
  Return(result, AddFromImage(SurfaceToImage(Int(a[0]), Int(a[1]), Int(a[2]), w, h), true, a + 5));
}
KV_BUILTIN(F_AddFromSurface) {
  CSprite* s = args::Resource(g_Sprites, a[0], "Trying to add to non-existing sprite.");
  const int32_t w = Int(a[4]), h = Int(a[5]);
  if (!s || RefuseMissingSurface(Int(a[1]))) return;
  AddFrame(*s, SurfaceToImage(Int(a[1]), Int(a[2]), Int(a[3]), w, h), true);
}

// --- Files --------------------------------------------------------------

// sprite_add and sprite_replace share their arguments from the file on:
// file, frame count, precise, transparent, smooth and preload (these two
// only above 0.5), origin.
KV_BUILTIN(F_Add) {
  const std::string file = args::Text(a[0]);
  const int32_t index = SpriteAddFromFile(file, Int(a[1]), Flag(a[2]), Flag(a[3]), FlagAbove(a[4]),
                                          FlagAbove(a[5]), Int(a[6]), Int(a[7]));
  if (index < 0) ExplainRefusedPicture(file);
  Return(result, index);
}
KV_BUILTIN(F_Replace) {
  const int64_t index = args::Int64(a[0]);
  if (!IsSlot(g_Sprites, index)) {
    ShowRuntimeError("Trying to replace non-existing sprite.", false);
    return Return(result, 0);
  }
  const std::string file = args::Text(a[1]);
  const bool done = SpriteReplace(index, file, Int(a[2]), Flag(a[3]), Flag(a[4]), FlagAbove(a[5]), FlagAbove(a[6]),
                                  Int(a[7]), Int(a[8]));
  if (!done) ExplainRefusedPicture(file);
  args::ReturnFlag(result, done);
}

// --- The table ----------------------------------------------------------

KV_BUILTIN(F_Delete) {
  const bool done = SpriteDelete(args::Int64(a[0]));
  if (!done) ShowRuntimeError("Trying to delete non-existing sprite.", false);
  args::ReturnFlag(result, done);
}
KV_BUILTIN(F_Duplicate) {
  const int32_t index = SpriteDuplicate(args::Int64(a[0]));
  if (index < 0) ShowRuntimeError("Trying to duplicate non-existing sprite.", false);
  Return(result, index < 0 ? 0 : index);
}
KV_BUILTIN(F_Assign) {
  if (!SpriteAssign(args::Int64(a[0]), args::Int64(a[1]))) ShowRuntimeError("Error assigning a sprite.", false);
}
KV_BUILTIN(F_Merge) {
  CSprite* s = args::Resource(g_Sprites, a[0], "Trying to merge to non-existing sprite.");
  if (!s) return;
  const CSprite* other = args::Resource(g_Sprites, a[1], "Trying to merge from non-existing sprite.");
  if (other && !s->Merge(*other)) ReportSpriteFull(*s, other->FrameCount());
}

}  // namespace

void RegisterSpriteFunctions() {
  static const struct {
    const char* name;
    BuiltinFunction handler;
    int32_t args;
  } kFunctions[] = {
      {"sprite_exists", resource_functions::Exists<g_Sprites>, 1},
      {"sprite_get_name", resource_functions::GetName<g_Sprites>, 1},
      {"sprite_name", resource_functions::GetName<g_Sprites>, 1},
      {"sprite_get_number", F_GetNumber, 1},
      {"sprite_get_width", resource_functions::GetField<g_Sprites, &CSprite::width>, 1},
      {"sprite_get_height", resource_functions::GetField<g_Sprites, &CSprite::height>, 1},
      {"sprite_get_transparent", resource_functions::GetField<g_Sprites, &CSprite::transparent>, 1},
      {"sprite_get_smooth", resource_functions::GetField<g_Sprites, &CSprite::smoothEdges>, 1},
      {"sprite_get_preload", resource_functions::GetField<g_Sprites, &CSprite::preload>, 1},
      {"sprite_get_precise", resource_functions::GetField<g_Sprites, &CSprite::precise>, 1},
      {"sprite_get_xoffset", resource_functions::GetField<g_Sprites, &CSprite::xOrigin>, 1},
      {"sprite_get_yoffset", resource_functions::GetField<g_Sprites, &CSprite::yOrigin>, 1},
      {"sprite_get_bbox_mode", resource_functions::GetField<g_Sprites, &CSprite::bboxMode>, 1},
      {"sprite_get_bbox_left", resource_functions::GetField<g_Sprites, &CSprite::bboxLeft>, 1},
      {"sprite_get_bbox_right", resource_functions::GetField<g_Sprites, &CSprite::bboxRight>, 1},
      {"sprite_get_bbox_top", resource_functions::GetField<g_Sprites, &CSprite::bboxTop>, 1},
      {"sprite_get_bbox_bottom", resource_functions::GetField<g_Sprites, &CSprite::bboxBottom>, 1},
      {"sprite_set_offset", F_SetOffset, 3},
      {"sprite_set_bbox_mode", F_SetBboxMode, 2},
      {"sprite_set_bbox", F_SetBbox, 5},
      {"sprite_set_precise", F_SetPrecise, 2},
      {"sprite_set_alpha_from_sprite", F_SetAlphaFromSprite, 2},
      {"sprite_create_from_screen", F_CreateFromScreen, 10},
      {"sprite_add_from_screen", F_AddFromScreen, 5},
      {"sprite_create_from_surface", F_CreateFromSurface, 11},
      {"sprite_add_from_surface", F_AddFromSurface, 6},
      {"sprite_add", F_Add, 8},
      {"sprite_replace", F_Replace, 9},
      {"sprite_delete", F_Delete, 1},
      {"sprite_duplicate", F_Duplicate, 1},
      {"sprite_assign", F_Assign, 2},
      {"sprite_merge", F_Merge, 2},
  };
  for (const auto& f : kFunctions) RegisterFunction(f.name, f.handler, f.args);
}
