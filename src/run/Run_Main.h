// The running game: starting and ending it, entering and leaving rooms,
// the step with its phases in their fixed order, the main loop with its
// timing, and the changes that game code requests during a step.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What compile errors of a room's and a placed instance's creation code name.
inline constexpr const char* kRoomCodeWhat = "room script";
inline constexpr const char* kInstanceCodeWhat = "initialization code for instance";

class CRoom;

// The run state.
extern bool g_Running;
extern bool g_Paused;
extern bool g_AutomaticDraw;
extern int32_t g_TransitionKind;
extern int32_t g_CursorSprite;
extern int32_t g_CursorCounter;
extern int32_t g_Fps;
// The running copies of the rooms, one slot per room index; empty slots
// are rooms not entered (or not persistent when they were left).
extern std::vector<std::unique_ptr<CRoom>> g_RuntimeRooms;
// The file that a requested load reads.
extern std::string g_LoadFileName;

// How the loop runs: the number of steps after which the game is ended as
// game_end ends it, and whether the steps run without waiting (the clock
// then moves on exactly one step time per step).
struct CRunLimits {
  std::optional<int64_t> steps;
  bool fast = false;
  // Where the window goes once the first room has started, instead of
  // where the game puts it (the window's place from an earlier run).
  std::optional<std::pair<int32_t, int32_t>> windowPlace;
};
void SetRunLimits(const CRunLimits& limits);

// Runs the game: starts it when it is not running, loops, and ends it when
// the loop stops with the game no longer running.
void RunGameLoop();

// The parts the loop is made of, also used by the tests.
void GameStart();
void GameEnd();
void LeaveRoom(bool gameEnd);
void EnterRoom(int32_t index, bool gameStart);
void RunStep();
// Carries out the pending change; false when the loop must stop.
bool HandlePendingChange();
// Makes the runtime room `room` (at `index`) the current one; none leaves
// no room current.
void SetCurrentRoom(int32_t index, CRoom* room);

// Room change requests; a room that does not exist, or moving before the
// first or after the last room, is a fatal error.
void GotoRoom(int64_t index);
void GotoPreviousRoom();
void GotoNextRoom();

// The debug window's control of the loop. Stop ends a paused game at once
// (a running one ends after its step); Single step runs one step of a
// paused game as the loop would, without waiting; the wait while paused
// keeps the window answering and its picture up.
void StopGame();
void SingleStep();
void WaitWhilePaused();
// The step clock's wait, handling window messages meanwhile; a fast run
// only moves its clock on.
void WaitMicroseconds(int64_t micros);
// Saved games; failures are reported as errors and leave the game as it
// was.
void SaveGame(const std::string& file);
void LoadGame(const std::string& file);

// The game-state values whose change performs events.
void SetLives(double value);
void SetHealth(double value);

// Registers the room, game and debug-message functions.
void RegisterRunFunctions();
