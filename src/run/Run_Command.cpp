// What game code asks of the running game: room changes, the end, restart
// and loading of the game, saving, the values of the game state, and the
// debug messages.
#include <cstdio>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "debug/Debug_Main.h"
#include "graphics/Room_Painter.h"
#include "platform/Platform_File.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "run/Run_Main.h"
#include "run/Run_Step.h"
#include "run/Run_Variables.h"
#include "runner/Runner_Global.h"
#include "runner/Support_Number.h"
#include "runner/Support_Stream.h"

namespace {

// This value is written first in every save and compared first in LoadGame, so a file carrying any
// other value is refused.
constexpr int32_t kSaveVersion = 540;

// The stop is only recorded in g_PendingChange; the code that handles pending changes acts on it
// later.
void FatalStop(const std::string& message) {
  ShowRuntimeError(message, true);
  g_PendingChange = kPendingFatalStop;
}

}  // namespace

// The change is only recorded here; an index that names no room becomes a fatal stop instead.
void GotoRoom(int64_t index) {
  if (!g_Rooms.Exists(index)) {
    FatalStop("Unexisting room number: " + std::to_string(index));
    return;
  }
  g_PendingChange = static_cast<int32_t>(index);
}

void GotoPreviousRoom() {
  // Stepping back from the first room, or on from the last, is a fatal stop rather than a wrap.
  if (g_RoomIndex == FirstRoom()) {
    FatalStop("Moving to previous room before the first room.");
    return;
  }
  GotoRoom(PreviousRoom(g_RoomIndex));
}

void GotoNextRoom() {
  if (g_RoomIndex == LastRoom()) {
    FatalStop("Moving to next room after the last room.");
    return;
  }
  GotoRoom(NextRoom(g_RoomIndex));
}

void SetLives(double value) {
  const double old = g_Lives;
  // Lives are rounded, so 2.6 becomes 3. The event fires only when crossing from above zero to
  // zero or below: setting 0 when lives are already 0 fires nothing.
  g_Lives = static_cast<double>(RoundToInt32(value));
  if (old > 0 && g_Lives <= 0) PerformForAll(EV_OTHER, kEventNoMoreLives);
}

void SetHealth(double value) {
  const double old = g_Health;
  g_Health = value;
  // !(g_Health > 0) also counts NaN as no health. A change from 5 to 0 fires the event; a change
  // from 0 to -3 does not.
  if (old > 0 && !(g_Health > 0)) PerformForAll(EV_OTHER, kEventNoMoreHealth);
}

void SaveGame(const std::string& file) {
  // In secure mode, a name holding a slash or backslash is refused before anything is written.
  if (g_SecureMode && file.find_first_of("\\/") != std::string::npos) {
    ShowRuntimeError("In secure mode you cannot save game to file " + file, false);
    return;
  }
  // The field order here must match the reads in LoadGame one for one.
  CStream s;
  WriteInt(s, kSaveVersion);
  WriteInt(s, g_Game.gameId);
  WriteInt(s, g_RoomIndex);
  WriteInt(s, g_TransitionKind);
  // Score and lives are stored rounded as integers, while health keeps its real value.
  WriteInt(s, RoundToInt32(g_Score));
  WriteInt(s, RoundToInt32(g_Lives));
  WriteReal(s, g_Health);
  WriteInt(s, g_CursorSprite);
  WriteInt(s, g_CursorCounter);
  WriteBool(s, g_AutomaticDraw);
  g_GlobalVariables.SaveToStream(s);
  WriteInt(s, static_cast<int32_t>(g_RuntimeRooms.size()));
  for (const std::unique_ptr<CRoom>& room : g_RuntimeRooms) {
    // A presence flag per slot keeps empty slots in their places, so room indexes survive the
    // round trip.
    WriteBool(s, room != nullptr);
    if (room) room->WriteState(s);
  }
  WriteInt(s, g_LastInstanceId);
  WriteInt(s, g_LastTileId);
  // Written beside the old file and renamed over it, so that a failed
  // save never destroys the previous one.
  if (platform::WriteFileAtomic(platform::ResolveGamePath(file), s.View()) !=
      platform::CAtomicFileWriter::CommitResult::Written)
    ShowRuntimeError("Failed to save game to file " + file, false);
}

void LoadGame(const std::string& file) {
  const std::string path = platform::ResolveGamePath(file);
  // A missing file is silently ignored, without an error message.
  if (!platform::FileExists(path)) return;
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    ShowRuntimeError("Failed to load game from file " + file, false);
    return;
  }
  // Everything is read into a staging copy first: a file that turns out to
  // be damaged leaves the running game exactly as it was.
  struct Loaded {
    int32_t room = 0, transition = 0, score = 0, lives = 0, cursorSprite = 0, cursorCounter = 0;
    double health = 0;
    bool automaticDraw = true;
    CVariableList globals;
    std::vector<std::unique_ptr<CRoom>> rooms;
    int32_t lastInstanceId = 0, lastTileId = 0;
  } loaded;
  try {
    CStream s(std::move(bytes));
    // The version and the game id are checked before any state is read; a mismatch reports an
    // error and returns.
    if (ReadInt(s) != kSaveVersion) {
      ShowRuntimeError("Cannot load game saved with other version.", false);
      return;
    }
    if (ReadInt(s) != g_Game.gameId) {
      ShowRuntimeError("This is a save file for a different game!", false);
      return;
    }
    loaded.room = ReadInt(s);
    loaded.transition = ReadInt(s);
    loaded.score = ReadInt(s);
    loaded.lives = ReadInt(s);
    loaded.health = ReadReal(s);
    loaded.cursorSprite = ReadInt(s);
    loaded.cursorCounter = ReadInt(s);
    loaded.automaticDraw = ReadBool(s);
    loaded.globals.LoadFromStream(s);
    const int32_t slots = ReadInt(s);
    // Each slot takes at least its presence flag.
    if (slots < 0 || static_cast<uint64_t>(slots) > s.Remaining() / 4) throw EStreamError("Stream read error");
    loaded.rooms.resize(static_cast<size_t>(slots));
    for (std::unique_ptr<CRoom>& room : loaded.rooms) {
      // An absent slot stays null, as it was when saved.
      if (!ReadBool(s)) continue;
      room = std::make_unique<CRoom>();
      room->ReadState(s);
    }
    loaded.lastInstanceId = ReadInt(s);
    loaded.lastTileId = ReadInt(s);
    // The game goes on in the stored room, which must be there.
    if (loaded.room < 0 || loaded.room >= slots || !loaded.rooms[static_cast<size_t>(loaded.room)])
      throw EStreamError("Stream read error");
  } catch (const std::exception&) {
    // Any std::exception, stream errors included, gives the same message; nothing of the running
    // game has been touched yet.
    ShowRuntimeError("Failed to load game from file " + file, false);
    return;
  }
  // The state is committed only once the whole file has been read and checked.
  g_TransitionKind = loaded.transition;
  g_Score = loaded.score;
  g_Lives = loaded.lives;
  g_Health = loaded.health;
  g_CursorSprite = loaded.cursorSprite;
  g_CursorCounter = loaded.cursorCounter;
  g_AutomaticDraw = loaded.automaticDraw;
  g_GlobalVariables.Assign(loaded.globals);
  // The current room is left before the move that frees the old rooms, and the stored room is
  // entered after it, once g_RuntimeRooms owns it.
  SetCurrentRoom(-1, nullptr);
  g_RuntimeRooms = std::move(loaded.rooms);
  SetCurrentRoom(loaded.room, g_RuntimeRooms[static_cast<size_t>(loaded.room)].get());
  g_LastInstanceId = loaded.lastInstanceId;
  g_LastTileId = loaded.lastTileId;
  AdaptRegionToRoom();
}

namespace {

// Rounds the real part of argument i to an integer.
int64_t Int(const RValue* args, int i) { return RoundToInt(args[i].real); }

void F_RoomGoto(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { GotoRoom(Int(args, 0)); }
void F_RoomGotoPrevious(CInstance*, CInstance*, int32_t, RValue&, RValue*) { GotoPreviousRoom(); }
void F_RoomGotoNext(CInstance*, CInstance*, int32_t, RValue&, RValue*) { GotoNextRoom(); }
// A restart is a pending change to the current room's own index.
void F_RoomRestart(CInstance*, CInstance*, int32_t, RValue&, RValue*) { GotoRoom(g_RoomIndex); }
// Ending, restarting and loading only record a pending change; loading keeps the file name in
// g_LoadFileName for when the change is taken up.
void F_GameEnd(CInstance*, CInstance*, int32_t, RValue&, RValue*) { g_PendingChange = kPendingEnd; }
void F_GameRestart(CInstance*, CInstance*, int32_t, RValue&, RValue*) { g_PendingChange = kPendingRestart; }
void F_GameLoad(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  g_LoadFileName = std::string(args[0].str.View());
  g_PendingChange = kPendingLoad;
}
// The argument is in milliseconds: 1.5 waits 1500 microseconds.
void F_Sleep(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { WaitMicroseconds(RoundToInt(args[0].real * 1000)); }
void F_GameSave(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { SaveGame(std::string(args[0].str.View())); }

template <int32_t (*Neighbour)(int32_t)>
void F_RoomNeighbour(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const int64_t room = Int(args, 0);
  // An unknown room gives -1; otherwise the result is whatever the neighbour function returns.
  SetReal(result, g_Rooms.Exists(room) ? Neighbour(static_cast<int32_t>(room)) : -1);
}

void F_ShowDebugMessage(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The line always goes to stdout with a newline and is flushed at once; it reaches the debug
  // form only in debug mode.
  std::string line(args[0].str.View());
  if (g_Game.debugMode) g_DebugForm.Message(line);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

// The third argument of each registration is the number of arguments the function takes.
void RegisterRunFunctions() {
  RegisterFunction("room_goto", F_RoomGoto, 1);
  RegisterFunction("room_goto_previous", F_RoomGotoPrevious, 0);
  RegisterFunction("room_goto_next", F_RoomGotoNext, 0);
  RegisterFunction("room_restart", F_RoomRestart, 0);
  RegisterFunction("room_previous", F_RoomNeighbour<PreviousRoom>, 1);
  RegisterFunction("room_next", F_RoomNeighbour<NextRoom>, 1);
  RegisterFunction("game_end", F_GameEnd, 0);
  RegisterFunction("game_restart", F_GameRestart, 0);
  RegisterFunction("game_load", F_GameLoad, 1);
  RegisterFunction("game_save", F_GameSave, 1);
  RegisterFunction("sleep", F_Sleep, 1);
  RegisterFunction("show_debug_message", F_ShowDebugMessage, 1);
}
