// The language's functions on room definitions: queries, making, copying
// and changing rooms, and placing instances and tiles in them. They change
// the definition a room is built from when it is entered, never a running
// room.
#pragma once

void RegisterRoomFunctions();
