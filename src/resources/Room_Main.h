// The room table, the room order and the id counters read with the rooms.
#pragma once

#include <cstdint>
#include <vector>

class CStream;

// The order in which rooms follow each other; the first is where the game
// starts.
extern std::vector<int32_t> g_RoomOrder;
// The last instance id and the last tile id the game data used; instances
// and tiles made at run time take the next ones.
extern int32_t g_LastInstanceId;
extern int32_t g_LastTileId;

// After the slots of the rooms come the two counters.
bool ReadRoomCounters(CStream& s);
bool ReadRoomOrderSection(CStream& s);
