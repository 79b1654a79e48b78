#include "resources/Object_Main.h"

#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

std::vector<std::string> g_LibraryInitCode;

bool ReadLibraryInitSection(CStream& s) {
  g_LibraryInitCode.clear();
  if (ReadInt(s) != format::kLibraryInitVersion) return false;
  int32_t count = ReadInt(s);
  for (int32_t i = 0; i < count; ++i) g_LibraryInitCode.push_back(ReadString(s));
  return true;
}
