#include "resources/Script_Main.h"

#include "resources/Resource_Section.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

CResourceTable<CScript> g_Scripts;

namespace {
constexpr int32_t kScriptVersion = 400;

// The text is a compressed block, enciphered as a whole with the fixed
// script seed, holding one string.
bool ReadScriptRecord(CStream& s, int32_t index, const std::string& name) {
  if (ReadInt(s) != kScriptVersion) return false;
  CStream block = ReadCompressed(s);
  Decipher(block, cipher::kScriptSeed, 0, 0);
  g_Scripts.Set(index, std::make_unique<CScript>(ReadString(block)), name);
  return true;
}
}  // namespace

bool ReadScriptSection(CStream& s) {
  g_Scripts.Clear();
  return ReadResourceSection(s, format::kScriptSectionVersion, ReadScriptRecord,
                             [](int32_t count) { g_Scripts.Resize(count); });
}
