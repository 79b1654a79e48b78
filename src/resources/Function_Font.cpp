// The font functions of the language: queries, fonts rendered from a
// family name or made from a sprite's frames, and the table's replace and
// delete. A missing font gives -1 from a getter (the empty text for its
// font name) and the quoted message from the functions that change one.
#include "resources/Function_Font.h"

#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "resources/Font_Main.h"
#include "resources/Sprite_Main.h"
#include "resources/Function_Lookup.h"
#include "resources/Support_Image.h"

namespace {

using args::Flag;
using args::Int;
using args::Return;

const CFont* Find(const RValue& v) { return g_Fonts.Get(args::Int64(v)); }

// --- Queries ------------------------------------------------------------

KV_BUILTIN(F_GetFontName) {
  const CFont* f = Find(a[0]);
  args::ReturnText(result, f ? f->fontName : std::string());
}

// --- New fonts ----------------------------------------------------------

// font_add and font_replace share their arguments from the name on: name,
// size, bold, italic, first and last character.
KV_BUILTIN(F_Add) {
  Return(result, AddRenderedFont(args::Text(a[0]), Int(a[1]), Flag(a[2]), Flag(a[3]), Int(a[4]), Int(a[5])));
}
// font_add_sprite and font_replace_sprite share theirs from the sprite on:
// sprite, first character, proportional, separation.
KV_BUILTIN(F_AddSprite) {
  if (!args::Resource(g_Sprites, a[0], "Trying to create font from non-existing sprite.")) return Return(result, -1);
  Return(result, AddSpriteFont(Int(a[0]), Int(a[1]), Flag(a[2]), Int(a[3])));
}

// The slot a replace fills; false, after the message, when there is none.
bool ReplaceTarget(int64_t index) {
  if (IsSlot(g_Fonts, index)) return true;
  ShowRuntimeError("Trying to replace non-existing font.", false);
  return false;
}

KV_BUILTIN(F_Replace) {
  const int64_t index = args::Int64(a[0]);
  if (!ReplaceTarget(index)) return Return(result, 0);
  args::ReturnFlag(result, ReplaceWithRenderedFont(index, args::Text(a[1]), Int(a[2]), Flag(a[3]), Flag(a[4]),
                                                   Int(a[5]), Int(a[6])));
}
KV_BUILTIN(F_ReplaceSprite) {
  const int64_t index = args::Int64(a[0]);
  if (!ReplaceTarget(index)) return Return(result, 0);
  if (!args::Resource(g_Sprites, a[1], "Trying to replace font from non-existing sprite.")) return Return(result, 0);
  args::ReturnFlag(result, ReplaceWithSpriteFont(index, Int(a[1]), Int(a[2]), Flag(a[3]), Int(a[4])));
}

KV_BUILTIN(F_Delete) {
  const bool done = DeleteFont(args::Int64(a[0]));
  if (!done) ShowRuntimeError("Trying to delete non-existing font.", false);
  args::ReturnFlag(result, done);
}

}  // namespace

void RegisterFontFunctions() {
  static const struct {
    const char* name;
    BuiltinFunction handler;
    int32_t args;
  } kFunctions[] = {
      {"font_exists", resource_functions::Exists<g_Fonts>, 1},
      {"font_get_name", resource_functions::GetName<g_Fonts>, 1},
      {"font_name", resource_functions::GetName<g_Fonts>, 1},
      {"font_get_fontname", F_GetFontName, 1},
      {"font_get_size", resource_functions::GetField<g_Fonts, &CFont::size>, 1},
      {"font_get_bold", resource_functions::GetField<g_Fonts, &CFont::bold>, 1},
      {"font_get_italic", resource_functions::GetField<g_Fonts, &CFont::italic>, 1},
      {"font_get_first", resource_functions::GetField<g_Fonts, &CFont::first>, 1},
      {"font_get_last", resource_functions::GetField<g_Fonts, &CFont::last>, 1},
      {"font_add", F_Add, 6},
      {"font_add_sprite", F_AddSprite, 4},
      {"font_replace", F_Replace, 7},
      {"font_replace_sprite", F_ReplaceSprite, 5},
      {"font_delete", F_Delete, 1},
  };
  for (const auto& f : kFunctions) RegisterFunction(f.name, f.handler, f.args);
}
