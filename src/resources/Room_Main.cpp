#include "resources/Room_Main.h"

#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

std::vector<int32_t> g_RoomOrder;
int32_t g_LastInstanceId = 0;
int32_t g_LastTileId = 0;

bool ReadRoomCounters(CStream& s) {
  g_LastInstanceId = ReadInt(s);
  g_LastTileId = ReadInt(s);
  return true;
}

bool ReadRoomOrderSection(CStream& s) {
  g_RoomOrder.clear();
  if (ReadInt(s) != format::kRoomOrderVersion) return false;
  int32_t count = ReadInt(s);
  if (count < 1) return false;
  if (static_cast<uint64_t>(count) * 4 > s.Remaining()) throw EStreamError("Stream read error");
  g_RoomOrder.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) g_RoomOrder.push_back(ReadInt(s));
  return true;
}
