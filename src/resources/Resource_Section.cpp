#include "resources/Resource_Section.h"

#include "runner/Support_Stream.h"

bool ReadResourceSection(CStream& s, int32_t version, const SlotReader& readSlot, const SlotCountHook& onCount) {
  if (ReadInt(s) != version) return false;
  int32_t count = ReadInt(s);
  if (count < 0) count = 0;
  // Every slot takes at least its four-byte presence flag, so a count the
  // rest of the stream cannot hold is corrupt data, not a table to size.
  if (static_cast<uint64_t>(count) * 4 > s.Remaining()) throw EStreamError("Stream read error");
  if (onCount) onCount(count);
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadBool(s)) continue;
    std::string name = ReadString(s);
    if (!readSlot(s, i, name)) return false;
  }
  return true;
}
