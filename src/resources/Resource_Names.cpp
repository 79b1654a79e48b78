#include "resources/Resource_Names.h"

#include "resources/Script_Main.h"

// The tables of the other kinds join the search when their records load;
// until then they hold no names.
std::optional<int32_t> FindResourceName(std::string_view name) {
  if (int32_t i = g_Scripts.Find(name); i >= 0) return i;
  return std::nullopt;
}

const std::string& ObjectName(int64_t) { return kUndefinedName; }
const std::string& TimeLineName(int64_t) { return kUndefinedName; }
