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
#include "resources/Support_Image.h"

namespace {

using args::Flag;
using args::FlagAbove;
using args::Int;
using args::Return;

#define FN(name) \
  void name(CInstance*, CInstance*, int32_t, [[maybe_unused]] RValue& result, [[maybe_unused]] RValue* a)

CSprite* Find(const RValue& v) { return g_Sprites.Get(args::Int64(v)); }

// --- Queries ------------------------------------------------------------

FN(F_Exists) { args::ReturnFlag(result, g_Sprites.Exists(args::Int64(a[0]))); }
FN(F_GetName) { args::ReturnText(result, g_Sprites.Name(args::Int64(a[0]))); }

// A field of the sprite (a flag reads as 1 or 0); -1 for a missing sprite.
template <auto Field>
FN(F_Get) {
  const CSprite* s = Find(a[0]);
  Return(result, s ? static_cast<double>(s->*Field) : -1.0);
}
FN(F_GetNumber) {
  const CSprite* s = Find(a[0]);
  Return(result, s ? s->FrameCount() : -1.0);
}

// --- Changes ------------------------------------------------------------

FN(F_SetOffset) {
  if (CSprite* s = Find(a[0])) s->SetOrigin(Int(a[1]), Int(a[2]));
}
FN(F_SetBboxMode) {
  if (CSprite* s = Find(a[0])) s->SetBoundingBoxMode(Int(a[1]));
}
FN(F_SetBbox) {
  if (CSprite* s = Find(a[0])) s->SetBoundingBox(Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]));
}
FN(F_SetPrecise) {
  if (CSprite* s = Find(a[0])) s->SetPrecise(Flag(a[1]));
}
FN(F_SetAlphaFromSprite) {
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
FN(F_CreateFromScreen) {
  const int32_t w = Int(a[2]), h = Int(a[3]);
  Return(result, AddFromImage(Capture(Int(a[0]), Int(a[1]), w, h), false, a + 4));
}
FN(F_AddFromScreen) {
  CSprite* s = args::Resource(g_Sprites, a[0], "Trying to add to non-existing sprite.");
  const int32_t w = Int(a[3]), h = Int(a[4]);
  if (!s) return;
  AddFrame(*s, Capture(Int(a[1]), Int(a[2]), w, h), false);
}

FN(F_CreateFromSurface) {
  const int32_t w = Int(a[3]), h = Int(a[4]);
  if (RefuseMissingSurface(Int(a[0]))) return Return(result, -1);
  Return(result, AddFromImage(SurfaceToImage(Int(a[0]), Int(a[1]), Int(a[2]), w, h), true, a + 5));
}
FN(F_AddFromSurface) {
  CSprite* s = args::Resource(g_Sprites, a[0], "Trying to add to non-existing sprite.");
  const int32_t w = Int(a[4]), h = Int(a[5]);
  if (!s || RefuseMissingSurface(Int(a[1]))) return;
  AddFrame(*s, SurfaceToImage(Int(a[1]), Int(a[2]), Int(a[3]), w, h), true);
}

// --- Files --------------------------------------------------------------

// sprite_add and sprite_replace share their arguments from the file on:
// file, frame count, precise, transparent, smooth and preload (these two
// only above 0.5), origin.
FN(F_Add) {
  const std::string file = args::Text(a[0]);
  const int32_t index = SpriteAddFromFile(file, Int(a[1]), Flag(a[2]), Flag(a[3]), FlagAbove(a[4]),
                                          FlagAbove(a[5]), Int(a[6]), Int(a[7]));
  if (index < 0) ExplainRefusedPicture(file);
  Return(result, index);
}
FN(F_Replace) {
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

FN(F_Delete) {
  const bool done = SpriteDelete(args::Int64(a[0]));
  if (!done) ShowRuntimeError("Trying to delete non-existing sprite.", false);
  args::ReturnFlag(result, done);
}
FN(F_Duplicate) {
  const int32_t index = SpriteDuplicate(args::Int64(a[0]));
  if (index < 0) ShowRuntimeError("Trying to duplicate non-existing sprite.", false);
  Return(result, index < 0 ? 0 : index);
}
FN(F_Assign) {
  if (!SpriteAssign(args::Int64(a[0]), args::Int64(a[1]))) ShowRuntimeError("Error assigning a sprite.", false);
}
FN(F_Merge) {
  CSprite* s = args::Resource(g_Sprites, a[0], "Trying to merge to non-existing sprite.");
  if (!s) return;
  const CSprite* other = args::Resource(g_Sprites, a[1], "Trying to merge from non-existing sprite.");
  if (other && !s->Merge(*other)) ReportSpriteFull(*s, other->FrameCount());
}

#undef FN

}  // namespace

void RegisterSpriteFunctions() {
  static const struct {
    const char* name;
    BuiltinFunction handler;
    int32_t args;
  } kFunctions[] = {
      {"sprite_exists", F_Exists, 1},
      {"sprite_get_name", F_GetName, 1},
      {"sprite_name", F_GetName, 1},
      {"sprite_get_number", F_GetNumber, 1},
      {"sprite_get_width", F_Get<&CSprite::width>, 1},
      {"sprite_get_height", F_Get<&CSprite::height>, 1},
      {"sprite_get_transparent", F_Get<&CSprite::transparent>, 1},
      {"sprite_get_smooth", F_Get<&CSprite::smoothEdges>, 1},
      {"sprite_get_preload", F_Get<&CSprite::preload>, 1},
      {"sprite_get_precise", F_Get<&CSprite::precise>, 1},
      {"sprite_get_xoffset", F_Get<&CSprite::xOrigin>, 1},
      {"sprite_get_yoffset", F_Get<&CSprite::yOrigin>, 1},
      {"sprite_get_bbox_mode", F_Get<&CSprite::bboxMode>, 1},
      {"sprite_get_bbox_left", F_Get<&CSprite::bboxLeft>, 1},
      {"sprite_get_bbox_right", F_Get<&CSprite::bboxRight>, 1},
      {"sprite_get_bbox_top", F_Get<&CSprite::bboxTop>, 1},
      {"sprite_get_bbox_bottom", F_Get<&CSprite::bboxBottom>, 1},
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
