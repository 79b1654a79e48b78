// The background functions of the language: queries, alpha from another
// background, backgrounds made from the screen, surfaces, colours and
// picture files, and the table's replace, duplicate, assign and delete. A
// missing background gives -1 from a getter and the quoted message from the
// functions that change or copy one.
#include "resources/Function_Background.h"

#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "resources/Background_Main.h"
#include "resources/Function_Lookup.h"
#include "resources/Support_Image.h"

namespace {

using args::Flag;
using args::FlagAbove;
using args::Int;
using args::Return;

CBackground* Find(const RValue& v) { return g_Backgrounds.Get(args::Int64(v)); }

// --- Queries ------------------------------------------------------------

KV_BUILTIN(F_SetAlphaFromBackground) {
  CBackground* b = Find(a[0]);
  const CBackground* other = Find(a[1]);
  if (b && other) b->AlphaFromBackground(*other);
}

// --- New backgrounds ----------------------------------------------------

// The flags transparent, smooth and preload of the screen and surface
// forms count only above 0.5.
int32_t AddFromImage(const CBitmap32& image, bool is32, RValue* flags) {
  return BackgroundAddFromBitmap(image, is32, FlagAbove(flags[0]), FlagAbove(flags[1]), FlagAbove(flags[2]));
}

// Areas of the screen and of surfaces are cut to what is there, so they
// need no size check of their own.
KV_BUILTIN(F_CreateFromScreen) {
  const int32_t w = Int(a[2]), h = Int(a[3]);
  Return(result, AddFromImage(Capture(Int(a[0]), Int(a[1]), w, h), false, a + 4));
}
KV_BUILTIN(F_CreateFromSurface) {
  const int32_t w = Int(a[3]), h = Int(a[4]);
  if (RefuseMissingSurface(Int(a[0]))) return Return(result, -1);
  Return(result, AddFromImage(SurfaceToImage(Int(a[0]), Int(a[1]), Int(a[2]), w, h), true, a + 5));
}
KV_BUILTIN(F_CreateColor) {
  const int32_t w = Int(a[0]), h = Int(a[1]);
  if (RefuseImageSize(w, h)) return Return(result, -1);
  Return(result, BackgroundAddColor(w, h, Int(a[2]), FlagAbove(a[3])));
}
KV_BUILTIN(F_CreateGradient) {
  const int32_t w = Int(a[0]), h = Int(a[1]);
  if (RefuseImageSize(w, h)) return Return(result, -1);
  Return(result, BackgroundAddGradient(w, h, Int(a[2]), Int(a[3]), Int(a[4]), FlagAbove(a[5])));
}

// background_add and background_replace share their arguments from the
// file on: file, transparent, smooth, preload (only above 0.5).
KV_BUILTIN(F_Add) {
  const std::string file = args::Text(a[0]);
  const int32_t index = BackgroundAddFromFile(file, Flag(a[1]), Flag(a[2]), FlagAbove(a[3]));
  if (index < 0) ExplainRefusedPicture(file);
  Return(result, index);
}
KV_BUILTIN(F_Replace) {
  const int64_t index = args::Int64(a[0]);
  if (!IsSlot(g_Backgrounds, index)) {
    ShowRuntimeError("Trying to replace non-existing background.", false);
    return Return(result, 0);
  }
  const std::string file = args::Text(a[1]);
  const bool done = BackgroundReplace(index, file, Flag(a[2]), Flag(a[3]), FlagAbove(a[4]));
  if (!done) ExplainRefusedPicture(file);
  args::ReturnFlag(result, done);
}

// --- The table ----------------------------------------------------------

KV_BUILTIN(F_Delete) {
  const bool done = BackgroundDelete(args::Int64(a[0]));
  if (!done) ShowRuntimeError("Trying to delete non-existing background.", false);
  args::ReturnFlag(result, done);
}
KV_BUILTIN(F_Duplicate) {
  const int32_t index = BackgroundDuplicate(args::Int64(a[0]));
  if (index < 0) ShowRuntimeError("Trying to duplicate non-existing background.", false);
  Return(result, index < 0 ? 0 : index);
}
KV_BUILTIN(F_Assign) {
  if (!BackgroundAssign(args::Int64(a[0]), args::Int64(a[1])))
    ShowRuntimeError("Error assigning a background.", false);
}

}  // namespace

void RegisterBackgroundFunctions() {
  static const struct {
    const char* name;
    BuiltinFunction handler;
    int32_t args;
  } kFunctions[] = {
      {"background_exists", resource_functions::Exists<g_Backgrounds>, 1},
      {"background_get_name", resource_functions::GetName<g_Backgrounds>, 1},
      {"background_name", resource_functions::GetName<g_Backgrounds>, 1},
      {"background_get_width", resource_functions::GetField<g_Backgrounds, &CBackground::width>, 1},
      {"background_get_height", resource_functions::GetField<g_Backgrounds, &CBackground::height>, 1},
      {"background_get_transparent", resource_functions::GetField<g_Backgrounds, &CBackground::transparent>, 1},
      {"background_get_smooth", resource_functions::GetField<g_Backgrounds, &CBackground::smoothEdges>, 1},
      {"background_get_preload", resource_functions::GetField<g_Backgrounds, &CBackground::preload>, 1},
      {"background_set_alpha_from_background", F_SetAlphaFromBackground, 2},
      {"background_create_from_screen", F_CreateFromScreen, 7},
      {"background_create_from_surface", F_CreateFromSurface, 8},
      {"background_create_color", F_CreateColor, 4},
      {"background_create_gradient", F_CreateGradient, 6},
      {"background_add", F_Add, 4},
      {"background_replace", F_Replace, 5},
      {"background_delete", F_Delete, 1},
      {"background_duplicate", F_Duplicate, 1},
      {"background_assign", F_Assign, 2},
  };
  for (const auto& f : kFunctions) RegisterFunction(f.name, f.handler, f.args);
}
