/*
 * Maps names to resource indices across all resource tables, and indices back to object and time
 * line names.
 */
#include "resources/Resource_Names.h"

#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Room_Main.h"
#include "resources/Script_Main.h"
#include "resources/Sound_Main.h"
#include "resources/Sprite_Main.h"
#include "resources/TimeLine_Main.h"

std::optional<int32_t> FindResourceName(std::string_view name) {
  // All nine lookups run first, then the first non-negative index wins, so an object shadows a
  // room of the same name.
  for (int32_t i : {g_Objects.Find(name), g_Sprites.Find(name), g_Sounds.Find(name), g_Backgrounds.Find(name),
                    g_Paths.Find(name), g_Fonts.Find(name), g_TimeLines.Find(name), g_Scripts.Find(name),
                    g_Rooms.Find(name)})
    if (i >= 0) return i;
  return std::nullopt;
}

const std::string& ObjectName(int64_t index) { return g_Objects.Name(index); }
const std::string& TimeLineName(int64_t index) { return g_TimeLines.Name(index); }
