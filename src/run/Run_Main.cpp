#include "run/Run_Main.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "functions/Support_Random.h"
#include "graphics/Room_Draw.h"
#include "graphics/Room_Painter.h"
#include "particles/Particle_Effect.h"
#include "particles/Particle_Main.h"
#include "debug/Debug_Main.h"
#include "multiplayer/DPlay_Main.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Input.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_UI.h"
#include "resources/Object_Main.h"
#include "resources/Resource_Retired.h"
#include "resources/Room_Main.h"
#include "run/Event_Main.h"
#include "run/Input_State.h"
#include "run/Instance_Class.h"
#include "run/Instance_Main.h"
#include "run/Run_Global.h"
#include "run/Run_Step.h"
#include "runner/Help_Main.h"
#include "runner/Runner_Global.h"
#include "runner/Support_Number.h"
#include "sound/Sound_System.h"

bool g_Running = false;
bool g_Paused = false;
bool g_AutomaticDraw = true;
int32_t g_TransitionKind = 0;
int32_t g_CursorSprite = -1;
int32_t g_CursorCounter = 0;
int32_t g_Fps = 0;
std::vector<std::unique_ptr<CRoom>> g_RuntimeRooms;
std::string g_LoadFileName;

namespace {

CRunLimits g_Limits;
int64_t g_StepsRun = 0;
// Copies of the persistent instances leaving a room, waiting for the next.
std::vector<std::unique_ptr<CInstance>> g_Carried;

// The step clock: microseconds since the loop started. With fast steps it
// is a count that only waiting moves on, so every step takes exactly its
// scheduled time and no time passes while a step runs.
class CStepClock {
public:
  void Start() {
    base_ = std::chrono::steady_clock::now();
    virtual_ = 0;
  }
  int64_t Now() const {
    if (g_Limits.fast) return virtual_;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - base_).count();
  }
  // Blocks for all but the last millisecond and spins, handling window
  // messages, for the rest; stops early if the clock goes back.
  void Wait(int64_t micros) {
    if (micros <= 0) return;
    if (g_Limits.fast) {
      virtual_ += micros;
      return;
    }
    const int64_t start = Now();
    if (micros >= 2000) std::this_thread::sleep_for(std::chrono::milliseconds((micros - 1000) / 1000));
    for (;;) {
      platform::UI().ProcessMessages();
      const int64_t now = Now();
      if (now >= start + micros || now < start) break;
    }
  }

private:
  std::chrono::steady_clock::time_point base_;
  int64_t virtual_ = 0;
};
CStepClock g_Clock;

// Runs a piece of stored code with (self, other); a compile error is shown
// with `what` and the code is skipped.
void RunStoredCode(const std::string& text, const char* what, const RCodeSite& site, CInstance* self,
                   CInstance* other) {
  if (text.empty()) return;
  CRunningCode running(&site);
  CCode code(text, false);
  code.site = site;
  if (!CompileStoredCode(code, what, false)) return;
  RValue result;
  ExecuteAndReport(self, other, code, result);
}

CRoom* RuntimeRoom(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= g_RuntimeRooms.size()) return nullptr;
  return g_RuntimeRooms[static_cast<size_t>(index)].get();
}

bool Pending() { return g_PendingChange != kPendingNone; }

void PresentFrame() {
  ::PresentFrame(g_TransitionKind);
  BeginFrame();
  g_TransitionKind = 0;
}

// The special keys, at most one a step; the key that fires is used up.
void SpecialKeys() {
  ServiceGameInformation();
  const int32_t key = g_Input.keyboardLastKey;
  if (key == 112 && g_Settings.f1ShowsInfo) {
    // What was typed while the window was up is not the game's.
    g_Input.keyboardLastKey = 0;
    ShowGameInformation();
    ClearInputState();
  } else if (key == 27 && g_Settings.escEndsGame) {
    g_Input.keyboardLastKey = 0;
    g_PendingChange = kPendingEnd;
  } else if (key == 115 && g_Settings.f4SwitchesScreen) {
    g_Input.keyboardLastKey = 0;
    WindowSetFullScreen(!g_Window.fullScreen);
  } else if ((key == 116 || key == 117) && g_Settings.f5SavesF6Loads) {
    g_Input.keyboardLastKey = 0;
    const std::string file = "_save" + std::to_string(g_Game.gameId) + ".sav";
    if (key == 116)
      SaveGame(file);
    else
      LoadGame(file);
  }
}

void Alarms() {
  for (int32_t a = 0; a < kAlarmCount; ++a) {
    for (int32_t object : EventObjects(EV_ALARM, a)) {
      // Looked up each time: an alarm event that (de)activates instances
      // builds the instance lists anew.
      for (size_t k = 0; k < g_Room->ExactlyOf(object).size(); ++k) {
        CInstance* instance = g_Room->ExactlyOf(object)[k];
        if (instance->marked_deleted || instance->alarm[static_cast<size_t>(a)] < 0) continue;
        if (--instance->alarm[static_cast<size_t>(a)] == 0)
          PerformEvent(instance, instance, instance->object_index, EV_ALARM, a);
      }
    }
  }
}

void Animate() {
  const std::vector<CInstance*>& active = g_Room->active;
  for (size_t k = 0; k < active.size(); ++k) {
    PrefetchAhead(active, k);
    CInstance* instance = active[k];
    instance->image_index += instance->image_speed;
    const int32_t count = instance->ImageNumber();
    if (std::floor(instance->image_index) >= count) {
      instance->image_index -= count;
      // Most objects have no such event: the lists say so without a walk
      // up the parents (one-image sprites end their animation every step).
      if (!instance->marked_deleted && AnswersEvent(instance->object_index, EV_OTHER, kEventAnimationEnd))
        PerformOnInstance(instance, instance, EV_OTHER, kEventAnimationEnd);
    }
  }
}

}  // namespace

void SetRunLimits(const CRunLimits& limits) { g_Limits = limits; }

void SetCurrentRoom(int32_t index, CRoom* room) {
  g_RoomIndex = index;
  g_CurrentRoom = room;
  g_Room = room ? &room->instances : &NoRoomInstances();
}

void RunStep() {
  // No code of the game runs between steps: what it deleted in the last
  // step while it was in use can go now.
  FreeRetiredResources();
  if (g_Settings.freezeWhenInactive && !WindowIsActive()) return;
  SpecialKeys();
  for (size_t k = 0; k < g_Room->active.size(); ++k) {
    PrefetchAhead(g_Room->active, k);
    CInstance* i = g_Room->active[k];
    i->xprevious = i->x;
    i->yprevious = i->y;
    i->path_positionprevious = std::clamp(i->path_position, 0.0, 1.0);
  }
  DispatchEvent(EV_STEP, kStepBegin);
  if (Pending()) return;
  AdvanceTimeLines();
  if (Pending()) return;
  Alarms();
  if (Pending()) return;
  KeyboardEvents();
  if (Pending()) return;
  JoystickEvents();
  if (Pending()) return;
  MouseEvents();
  if (Pending()) return;
  DispatchEvent(EV_STEP, kStepNormal);
  if (Pending()) return;
  MotionPhase();
  BoundaryPhase();
  if (Pending()) return;
  CollisionPhase();
  if (Pending()) return;
  DispatchEvent(EV_STEP, kStepEnd);
  if (Pending()) return;
  particles::UpdateAll();
  g_Room->RemoveMarked();
  if (g_AutomaticDraw) DrawRoom();
  if (g_CurrentRoom) g_CurrentRoom->ScrollLayers();
  Animate();
  ++g_CursorCounter;
  ClearStepInput();
  if (g_Game.debugMode) g_DebugForm.Refresh();
}

void GameStart() {
  BuildEventLists();
  g_GlobalVariables.Clear();
  g_Score = 0;
  g_Lives = -1;
  g_CursorSprite = -1;
  g_CursorCounter = 0;
  g_TransitionKind = 0;
  WindowSetCursor(g_Settings.showCursor ? 0 : kCursorNone);
  random_gen::SeedFromClock();
  RunLibraryInitCode();
  g_RuntimeRooms.clear();
  g_RuntimeRooms.resize(static_cast<size_t>(std::max(g_Rooms.Count(), 0)));
  g_Carried.clear();
  EnterRoom(FirstRoom(), true);
}

void GameEnd() {
  LeaveRoom(true);
  SetCurrentRoom(-1, nullptr);
  g_RuntimeRooms.clear();
  g_Carried.clear();
}

void LeaveRoom(bool gameEnd) {
  g_Room->RemoveMarked();
  const int32_t pending = g_PendingChange;
  g_PendingChange = kPendingNone;
  PerformForAll(EV_OTHER, kEventRoomEnd);
  if (gameEnd) PerformForAll(EV_OTHER, kEventGameEnd);
  g_PendingChange = pending;
  for (CInstance* i : g_Room->active) {
    if (i->marked_deleted || !i->persistent) continue;
    g_Carried.push_back(std::make_unique<CInstance>(*i));
    i->marked_deleted = true;
  }
  CRoom* room = g_CurrentRoom;
  if (room && !room->persistent) {
    SetCurrentRoom(g_RoomIndex, nullptr);
    for (auto& slot : g_RuntimeRooms)
      if (slot.get() == room) slot.reset();
  }
}

void EnterRoom(int32_t index, bool gameStart) {
  g_PendingChange = kPendingNone;
  ClearInputState();
  particles::EffectClear();
  if (index >= 0 && static_cast<size_t>(index) >= g_RuntimeRooms.size())
    g_RuntimeRooms.resize(static_cast<size_t>(index) + 1);
  CRoom* room = RuntimeRoom(index);
  const bool isNew = room == nullptr;
  if (isNew) {
    auto fresh = std::make_unique<CRoom>();
    if (const CRoom* definition = g_Rooms.Get(index)) fresh->CopyFrom(*definition);
    room = fresh.get();
    if (index >= 0) g_RuntimeRooms[static_cast<size_t>(index)] = std::move(fresh);
    else g_RuntimeRooms.push_back(std::move(fresh));
  }
  SetCurrentRoom(index, room);
  AdaptRegionToRoom();
  // The placed instances are those of the definition, before any carried
  // instance joins them.
  const std::vector<CInstance*> placed = isNew ? room->instances.active : std::vector<CInstance*>{};
  for (std::unique_ptr<CInstance>& carried : g_Carried) {
    for (CInstance* i : room->instances.active)
      if (i->id == carried->id) i->marked_deleted = true;
    CInstance* fresh = room->instances.Append(
        std::make_unique<CInstance>(NextInstanceId(), carried->object_index, carried->x, carried->y));
    *fresh = *carried;
  }
  if (isNew) {
    for (CInstance* i : placed) {
      if (i->marked_deleted) continue;
      RunStoredCode(i->creationCode, kInstanceCodeWhat,
                    RCodeSite{RCodeSite::Instance, g_RoomIndex, 0, i->id}, i, i);
      PerformEvent(i, i, i->object_index, EV_CREATE, 0);
    }
  }
  g_Carried.clear();
  if (gameStart) PerformForAll(EV_OTHER, kEventGameStart);
  if (isNew && !room->creationCode.empty()) {
    CInstance temporary(0, 0, 0.0, 0.0);
    RunStoredCode(room->creationCode, kRoomCodeWhat, RCodeSite{RCodeSite::Room, g_RoomIndex}, &temporary, &temporary);
  }
  PerformForAll(EV_OTHER, kEventRoomStart);
  if (!Pending() && g_AutomaticDraw) {
    DrawRoom();
    PresentFrame();
  }
}

bool HandlePendingChange() {
  const int32_t code = g_PendingChange;
  if (code == kPendingNone) return true;
  if (code == kPendingEnd || code == kPendingFatalStop) {
    g_Running = false;
    return false;
  }
  if (code == kPendingRestart) {
    sound::StopAll();
    GameEnd();
    GameStart();
  } else if (code == kPendingLoad) {
    g_PendingChange = kPendingNone;
    ClearInputState();
    LoadGame(g_LoadFileName);
  } else {
    LeaveRoom(false);
    EnterRoom(code, false);
  }
  return true;
}

namespace {

// One step with what goes with it, whoever runs it (the loop or a single
// step of the debug window): the network's turn, the step, its sound, and
// the count of steps, which the input replay and recording keep too (even
// for a step that is abandoned).
void RunCountedStep() {
  {
    struct CountStep {
      ~CountStep() { platform::InputStepDone(); }
    } countStep;
    // The network is kept alive even while the game does not look.
    dplay::g_Multiplayer.Service();
    RunStep();
  }
  sound::RenderStepAudio(g_CurrentRoom ? g_CurrentRoom->speed : 30);
  ++g_StepsRun;
}

// The step limit and a request from outside (Ctrl+C, SIGTERM, SIGHUP) end
// the game as game_end does, once the step is shown.
void EndAtStepLimit() {
  if ((g_Limits.steps && g_StepsRun >= *g_Limits.steps) || platform::InterruptSignal()) g_PendingChange = kPendingEnd;
}

// After a step is shown: the pending change, the step's picture (the
// window as the step leaves it: after a room change, the new room's first
// picture) and the debug script's lines. False when the game ended.
bool FinishShownStep() {
  const bool goOn = HandlePendingChange();
  TakeScreenshots(g_StepsRun);
  if (g_Game.debugMode) g_DebugForm.AfterStep(g_StepsRun);
  return goOn;
}

}  // namespace

void WaitMicroseconds(int64_t micros) { g_Clock.Wait(micros); }

void StopGame() {
  const bool paused = g_Paused;
  g_Running = false;
  g_Paused = false;
  if (paused) GameEnd();
}

void SingleStep() {
  if (!g_Running || !g_Paused) return;
  platform::UI().ProcessMessages();
  RunCountedStep();
  if (!Pending() && g_AutomaticDraw) PresentFrame();
  EndAtStepLimit();
  if (!FinishShownStep()) {
    // The game ended in this step.
    g_Paused = false;
    GameEnd();
    return;
  }
  platform::UI().ProcessMessages();
}

void WaitWhilePaused() {
  platform::UI().ProcessMessages();
  if (platform::UI().IsHeadless()) return;
  // The room is drawn again now and then, so that the window keeps its
  // picture when it is uncovered.
  static auto lastDrawn = std::chrono::steady_clock::now();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDrawn > std::chrono::milliseconds(100)) {
    lastDrawn = now;
    DrawRoom();
    ::PresentFrame(0);
    BeginFrame();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

void RunGameLoop() {
  if (!g_Running) {
    g_Running = true;
    g_StepsRun = 0;
    GameStart();
    if (g_Limits.windowPlace) WindowSetPosition(g_Limits.windowPlace->first, g_Limits.windowPlace->second);
    // The picture of step 0 is the first room as it started.
    TakeScreenshots(0);
  }
  g_Running = true;
  g_Paused = false;
  // A run limited to no steps at all ends as soon as the game has started.
  if ((g_Limits.steps && *g_Limits.steps <= 0) || platform::InterruptSignal()) g_PendingChange = kPendingEnd;
  // Fast runs never wait for the display either.
  SetPresentsWait(!g_Limits.fast);
  if (HandlePendingChange()) {
    g_Clock.Start();
    int64_t schedule = g_Clock.Now();
    int64_t second = schedule;
    int32_t counted = 0;
    g_Fps = 0;
    platform::BeginInputReplay();
    platform::UI().ProcessMessages();
    while (g_Running && !g_Paused) {
      try {
        RunCountedStep();
        const int64_t now = g_Clock.Now();
        if (now < schedule) schedule = now;
        if (g_CurrentRoom && g_CurrentRoom->speed < 1) g_CurrentRoom->speed = 1;
        const int64_t perStep = 1000000 / (g_CurrentRoom ? g_CurrentRoom->speed : 30);
        const int64_t wait = std::clamp<int64_t>(perStep - (now - schedule), 0, 1000000);
        g_Clock.Wait(wait);
        schedule = now + wait;
        if (schedule < second) second = schedule;
        if (schedule / 1000000 > second / 1000000) {
          g_Fps = counted;
          counted = 0;
          second = schedule;
        }
        ++counted;
        if (!Pending() && g_AutomaticDraw) PresentFrame();
        EndAtStepLimit();
        if (!FinishShownStep()) break;
        platform::UI().ProcessMessages();
        if (g_Game.debugMode) g_DebugForm.Service();
      } catch (...) {
        // A failure inside an iteration abandons it; the loop goes on.
      }
    }
  }
  if (!g_Running) GameEnd();
}
