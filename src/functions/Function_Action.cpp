// The action functions. Where an action does what a language function
// does, it calls that function through the function table, so that both
// behave alike, errors included.
#include "functions/Function_Action.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "code/Variable_BuiltIn.h"
#include "functions/Support_Random.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Room_Draw.h"
#include "motion/Motion_Main.h"
#include "platform/Platform_File.h"
#include "platform/Platform_System.h"
#include "resources/Background_Main.h"
#include "resources/Object_Main.h"
#include "resources/Sound_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Event_Main.h"
#include "run/Input_State.h"
#include "run/Instance_Class.h"
#include "run/Instance_Main.h"
#include "run/Run_Global.h"
#include "run/Run_Main.h"
#include "run/Run_Score.h"
#include "run/Run_Variables.h"
#include "run/Run_Step.h"
#include "runner/Runner_Global.h"

namespace {

using args::Flag;
using args::Int;
using args::Real;
using args::Return;
using args::ReturnFlag;
using args::Text;

// An action function: like KV_BUILTIN, with the other instance named too.
#define KV_ACTION(name)                                                                                        \
  void name([[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, int32_t,                     \
            [[maybe_unused]] RValue& result, [[maybe_unused]] RValue* a)

// ---------------------------------------------------------------- calling

// The id of a built-in function the actions call; they are all entered
// before the actions are.
int32_t BuiltinId(std::string_view name) {
  // An unknown name, or an id not below FunctionCount, reports an internal error and gives -1, for
  // which CallBuiltin calls nothing.
  const std::optional<int32_t> id = FindFunction(name);
  if (!id || *id >= FunctionCount()) {
    ShowError("Internal error: the action library needs the function " + std::string(name) + ".", true);
    return -1;
  }
  return *id;
}

// Copies the values into a fixed array of kMaxArguments entries and passes their count as the
// argument count, as a call from code would.
RValue CallBuiltin(int32_t id, CInstance* self, CInstance* other, std::initializer_list<RValue> values) {
  RValue args[kMaxArguments];
  int32_t n = 0;
  for (const RValue& v : values) args[n++] = v;
  RValue result;
  // For id -1 the result stays a default RValue.
  if (id >= 0) FunctionHandler(id)(self, other, n, result, args);
  return result;
}

// Calls the built-in function `name` with the values, as code calling it
// would; gives its result. The id is looked up once per call site.
#define KV_CALL(name, self, other, ...)                   \
  CallBuiltin(                                            \
      [] {                                                \
        static const int32_t id = BuiltinId(name);        \
        return id;                                        \
      }(),                                                \
      self, other, {__VA_ARGS__})

RValue R(double v) { return RValue(v); }
RValue S(const std::string& text) { return RValue(RString(text)); }

// Whether the action being run was marked relative.
bool Relative() { return g_ArgumentRelative; }

// The given position, from self's position when relative.
void RelativeXY(CInstance* self, double& x, double& y) {
  // Without self the position stays absolute.
  if (Relative() && self) {
    x += self->x;
    y += self->y;
  }
}

// The given value, added to the current one when relative.
double RelativeValue(double current, double value) { return Relative() ? current + value : value; }

// The comparison of the score, lives, health, count and variable questions:
// 1 less than, 2 greater than, anything else equal to.
bool Compare(double left, double right, int32_t operation) {
  if (operation == 1) return left < right;
  if (operation == 2) return left > right;
  return left == right;
}

// How a number shows in the drawn texts: whole values as integers, others
// with two decimals.
std::string WholeText(double v) {
  // 3.0 gives "3" and 2.5 two decimals; the 1e18 bound keeps the cast in the range of int64, and
  // non-finite or larger values go through FormatFixed.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e18) return std::to_string(static_cast<int64_t>(v));
  return FormatFixed(v, 2);
}

// ---------------------------------------------------------------- no-operation entries

KV_ACTION(A_Nothing) {}

// ---------------------------------------------------------------- movement

// The directions of the nine positions of action_move, in keypad order
// from the bottom left; the middle one stops.
constexpr int kStopPosition = 4;
// Indexed by the position in action_move's string; index 4 stops, so its angle is never used.
constexpr std::array<double, 9> kMoveAngles{225, 270, 315, 180, 0, 0, 135, 90, 45};

KV_ACTION(A_Move) {
  // Exactly nine characters, one per position; only '1' enables a position.
  const std::string_view directions = a[0].str.View();
  if (directions.size() != 9) {
    ShowRuntimeError("Wrong argument to action_move().", false);
    return;
  }
  std::array<int, 9> enabled{};
  uint32_t count = 0;
  for (size_t i = 0; i < 9; ++i)
    if (directions[i] == '1') enabled[count++] = static_cast<int>(i);
  // With no enabled position nothing changes, not even the speed. The speed is set before the
  // direction is chosen.
  if (count == 0 || !self) return;
  self->SetSpeed(RelativeValue(self->speed, Real(a[1])));
  // One enabled position at random: "100000001" gives count 2 and picks index 0 or 8, that is 225
  // or 45 degrees.
  const int chosen = enabled[random_gen::Below(count)];
  if (chosen == kStopPosition) {
    self->SetDirection(0);
    self->SetSpeed(0);
  } else {
    self->SetDirection(kMoveAngles[static_cast<size_t>(chosen)]);
  }
}

KV_ACTION(A_SetMotion) {
  if (!self) return;
  // Relative motion is handed to motion_add with direction and speed as given.
  if (Relative()) {
    KV_CALL("motion_add", self, other, a[0], a[1]);
    return;
  }
  self->SetDirection(Real(a[0]));
  self->SetSpeed(Real(a[1]));
}

KV_ACTION(A_SetHspeed) {
  if (self) self->SetHspeed(RelativeValue(self->hspeed, Real(a[0])));
}
KV_ACTION(A_SetVspeed) {
  if (self) self->SetVspeed(RelativeValue(self->vspeed, Real(a[0])));
}
KV_ACTION(A_SetGravity) {
  if (!self) return;
  // Direction and amount of gravity are each made relative on their own.
  self->gravity_direction = RelativeValue(self->gravity_direction, Real(a[0]));
  self->gravity = RelativeValue(self->gravity, Real(a[1]));
}
KV_ACTION(A_SetFriction) {
  if (self) self->friction = RelativeValue(self->friction, Real(a[0]));
}

KV_ACTION(A_MovePoint) {
  double x = Real(a[0]), y = Real(a[1]);
  RelativeXY(self, x, y);
  // Only the target is made relative; the speed a[2] goes as given.
  KV_CALL("move_towards_point", self, other, R(x), R(y), a[2]);
}
KV_ACTION(A_MoveTo) {
  if (!self) return;
  double x = Real(a[0]), y = Real(a[1]);
  RelativeXY(self, x, y);
  self->SetPosition(x, y);
}
KV_ACTION(A_MoveStart) {
  if (self) self->SetPosition(self->xstart, self->ystart);
}
KV_ACTION(A_MoveRandom) {
  if (self) MoveRandom(*self, Real(a[0]), Real(a[1]));
}
KV_ACTION(A_Snap) {
  if (self) MoveSnap(*self, Real(a[0]), Real(a[1]));
}
KV_ACTION(A_Wrap) {
  if (self) ActionWrap(*self, Int(a[0]));
}
KV_ACTION(A_ReverseX) {
  if (self) self->SetHspeed(-self->hspeed);
}
KV_ACTION(A_ReverseY) {
  if (self) self->SetVspeed(-self->vspeed);
}
KV_ACTION(A_MoveContact) {
  // Passes the negation of the third argument's flag.
  if (self) MoveContact(*self, Real(a[0]), Real(a[1]), !Flag(a[2]));
}
KV_ACTION(A_Bounce) {
  // Against all instances only for exactly 1.
  if (self) MoveBounce(*self, Flag(a[0]), Real(a[1]) != 1);
}

KV_ACTION(A_Path) { KV_CALL("path_start", self, other, a[0], a[1], a[2], a[3]); }
KV_ACTION(A_PathEnd) { KV_CALL("path_end", self, other); }
KV_ACTION(A_PathPosition) {
  // Clamped to 0 to 1 after the relative add: 0.8 plus 0.5 gives 1.
  if (self) self->path_position = std::clamp(RelativeValue(self->path_position, Real(a[0])), 0.0, 1.0);
}
KV_ACTION(A_PathSpeed) {
  if (self) self->path_speed = RelativeValue(self->path_speed, Real(a[0]));
}

KV_ACTION(A_LinearStep) {
  double x = Real(a[0]), y = Real(a[1]);
  RelativeXY(self, x, y);
  // The step function's result becomes the action's result.
  result = KV_CALL("mp_linear_step", self, other, R(x), R(y), a[2], a[3]);
}
KV_ACTION(A_PotentialStep) {
  double x = Real(a[0]), y = Real(a[1]);
  RelativeXY(self, x, y);
  result = KV_CALL("mp_potential_step", self, other, R(x), R(y), a[2], a[3]);
}

// ---------------------------------------------------------------- instances

KV_ACTION(A_CreateObject) {
  double x = Real(a[1]), y = Real(a[2]);
  RelativeXY(self, x, y);
  CreateInstance(Int(a[0]), x, y);
}

KV_ACTION(A_CreateObjectMotion) {
  double x = Real(a[1]), y = Real(a[2]);
  RelativeXY(self, x, y);
  // The motion is there before the create event, which may change it.
  CreateInstance(Int(a[0]), x, y, [&](CInstance& made) {
    made.SetSpeed(Real(a[3]));
    made.SetDirection(Real(a[4]));
  });
}

KV_ACTION(A_CreateObjectRandom) {
  bool any = false;
  // Without any existing object among the four the loop below could never end, so the action stops
  // here.
  for (int i = 0; i < 4; ++i) any = any || g_Objects.Exists(Int(a[i]));
  if (!any) return;
  int32_t object;
  do {
    // Draws among all four arguments until one names an existing object; with only one of them
    // existing, that takes four draws on average.
    object = Int(a[random_gen::Below(4)]);
  } while (!g_Objects.Exists(object));
  double x = Real(a[4]), y = Real(a[5]);
  RelativeXY(self, x, y);
  CreateInstance(object, x, y);
}

KV_ACTION(A_ChangeObject) {
  // The flag is the rounded second argument being at least 1: 0.6 rounds to 1 and gives true, 0.4
  // gives false.
  if (self) ChangeInstance(self, Int(a[0]), RoundToInt(Real(a[1])) > 0.5);
}
KV_ACTION(A_KillObject) {
  if (self) DestroyInstance(self);
}
KV_ACTION(A_KillPosition) {
  double x = Real(a[0]), y = Real(a[1]);
  RelativeXY(self, x, y);
  KV_CALL("position_destroy", self, other, R(x), R(y));
}

// ---------------------------------------------------------------- sprites

bool SetSpriteOf(CInstance* self, const RValue& v) {
  // The sprite is checked even without self; true only when self was given the sprite, so callers
  // may then use self.
  const int32_t sprite = Int(v);
  if (!g_Sprites.Exists(sprite)) {
    ShowRuntimeError("Setting instance to non-existing sprite: " + std::to_string(sprite), false);
    return false;
  }
  if (self) self->SetSpriteIndex(sprite);
  return self != nullptr;
}

KV_ACTION(A_SetSprite) {
  if (!SetSpriteOf(self, a[0])) return;
  // Only a positive scale is applied, to both axes; 0 or less keeps the present scale.
  if (Real(a[1]) > 0) {
    self->SetImageXScale(Real(a[1]));
    self->SetImageYScale(Real(a[1]));
  }
}
KV_ACTION(A_SpriteSet) {
  if (!SetSpriteOf(self, a[0])) return;
  // A negative image index keeps the present one; the image speed is always set.
  if (Real(a[1]) >= 0) self->image_index = Real(a[1]);
  self->image_speed = Real(a[2]);
}
KV_ACTION(A_SpriteTransform) {
  if (!self) return;
  // Mirror 1 flips the horizontal scale, 2 the vertical one, 3 both.
  const int32_t mirror = Int(a[3]);
  self->SetImageXScale((mirror == 1 || mirror == 3) ? -Real(a[0]) : Real(a[0]));
  self->SetImageYScale((mirror == 2 || mirror == 3) ? -Real(a[1]) : Real(a[1]));
  self->SetImageAngle(Real(a[2]));
}
KV_ACTION(A_SpriteColor) {
  if (!self) return;
  self->image_blend = Int(a[0]);
  self->image_alpha = Real(a[1]);
}

// ---------------------------------------------------------------- sounds

KV_ACTION(A_Sound) {
  // A missing sound reports the error and plays nothing; a set flag loops the sound, otherwise it
  // plays once.
  if (!args::Resource(g_Sounds, a[0], "Trying to play non-existing sound.")) return;
  if (Flag(a[1]))
    KV_CALL("sound_loop", self, other, a[0]);
  else
    KV_CALL("sound_play", self, other, a[0]);
}
KV_ACTION(A_EndSound) {
  if (!args::Resource(g_Sounds, a[0], "Trying to stop non-existing sound.")) return;
  KV_CALL("sound_stop", self, other, a[0]);
}
KV_ACTION(A_IfSound) {
  // A missing sound gives false without a message.
  if (!args::Resource(g_Sounds, a[0])) return ReturnFlag(result, false);
  ReturnFlag(result, KV_CALL("sound_isplaying", self, other, a[0]).real >= 0.5);
}

// ---------------------------------------------------------------- rooms

void WithTransition(const RValue& kind) { g_TransitionKind = Int(kind); }

KV_ACTION(A_PreviousRoom) {
  WithTransition(a[0]);
  GotoPreviousRoom();
}
KV_ACTION(A_NextRoom) {
  WithTransition(a[0]);
  GotoNextRoom();
}
KV_ACTION(A_CurrentRoom) {
  WithTransition(a[0]);
  // Going to the current room's own index starts it again.
  GotoRoom(g_RoomIndex);
}
KV_ACTION(A_AnotherRoom) {
  WithTransition(a[1]);
  GotoRoom(args::Int64(a[0]));
}

// Reads a room built-in through its getter with no instance.
double RoomVariable(void (*get)(CInstance*, int64_t, RValue&)) {
  RValue v;
  get(nullptr, 0, v);
  return v.real;
}
// True unless the current room is the first; the next one is true unless it is the last.
KV_ACTION(A_IfPreviousRoom) { ReturnFlag(result, g_RoomIndex != RoomVariable(run_vars::GetRoomFirst)); }
KV_ACTION(A_IfNextRoom) { ReturnFlag(result, g_RoomIndex != RoomVariable(run_vars::GetRoomLast)); }

// ---------------------------------------------------------------- timing

KV_ACTION(A_SetAlarm) {
  if (!self) return;
  // a[1] picks the alarm and a[0] gives the steps.
  int32_t& alarm = self->Alarm(args::Int64(a[1]));
  const int32_t steps = Int(a[0]);
  // Relative adds only to a running alarm (0 or more), clamped to int32: 10 plus 5 gives 15, while
  // an alarm at -1 plus 5 gives 5.
  alarm = Relative() && alarm >= 0 ? static_cast<int32_t>(std::clamp<int64_t>(int64_t{alarm} + steps, INT32_MIN, INT32_MAX))
                                   : steps;
}

KV_ACTION(A_Sleep) {
  // With the flag set, the room is drawn and presented before the wait and a new frame begun after
  // it.
  if (Flag(a[1])) {
    DrawRoom();
    PresentFrame(0);
    BeginFrame();
  }
  // a[0] is in milliseconds: 1.5 waits 1500 microseconds.
  WaitMicroseconds(RoundToInt(Real(a[0]) * 1000));
}

KV_ACTION(A_SetTimeline) {
  if (!self) return;
  self->timeline_index = Int(a[0]);
  // The position is rounded to a whole step.
  self->timeline_position = static_cast<double>(RoundToInt(Real(a[1])));
}
KV_ACTION(A_SetTimelinePosition) {
  if (!self) return;
  // Rounded after the relative add: 10 plus 2.6 gives 13.
  self->timeline_position = static_cast<double>(RoundToInt(RelativeValue(self->timeline_position, Real(a[0]))));
}

// ---------------------------------------------------------------- information and the game

KV_ACTION(A_Message) {
  KV_CALL("show_message", self, other, a[0]);
  // The input state is cleared once the message has been shown, as after the question and
  // high-score dialogs.
  ClearInputState();
}
KV_ACTION(A_ShowInfo) { KV_CALL("show_info", self, other); }
KV_ACTION(A_ShowVideo) { KV_CALL("show_video", self, other, a[0], a[1], a[2]); }
// Ending and restarting are only marked as pending here.
KV_ACTION(A_EndGame) { g_PendingChange = kPendingEnd; }
KV_ACTION(A_RestartGame) { g_PendingChange = kPendingRestart; }
KV_ACTION(A_SaveGame) { KV_CALL("game_save", self, other, a[0]); }
KV_ACTION(A_LoadGame) { KV_CALL("game_load", self, other, a[0]); }

// The checks that every replace action makes first.
template <class Table>
auto ReplaceTarget(Table& table, const RValue& index, const RValue& file) -> decltype(table.Get(0)) {
  // Both the resource and the file, resolved against the game's path, must exist; either failing
  // reports and gives null. The return type is whatever the table's Get returns.
  auto* target = table.Get(args::Int64(index));
  if (!target) {
    ShowRuntimeError("Trying to replace non-existing resource.", false);
    return nullptr;
  }
  if (!platform::FileExists(platform::ResolveGamePath(Text(file)))) {
    ShowRuntimeError("File does not exist.", false);
    return nullptr;
  }
  return target;
}

KV_ACTION(A_ReplaceSprite) {
  const CSprite* s = ReplaceTarget(g_Sprites, a[0], a[1]);
  if (!s) return;
  // The sprite's present settings are passed along with the new file.
  KV_CALL("sprite_replace", self, other, a[0], a[1], a[2], R(s->precise), R(s->transparent), R(s->smoothEdges),
          R(s->preload), R(s->xOrigin), R(s->yOrigin));
}
KV_ACTION(A_ReplaceSound) {
  const CSound* s = ReplaceTarget(g_Sounds, a[0], a[1]);
  if (!s) return;
  KV_CALL("sound_replace", self, other, a[0], a[1], R(s->kind), R(s->preload));
}
KV_ACTION(A_ReplaceBackground) {
  const CBackground* b = ReplaceTarget(g_Backgrounds, a[0], a[1]);
  if (!b) return;
  KV_CALL("background_replace", self, other, a[0], a[1], R(b->transparent), R(b->smoothEdges), R(b->preload));
}

KV_ACTION(A_Webpage) {
  // Secure mode refuses before anything is opened.
  if (g_SecureMode) {
    ShowRuntimeError("In secure mode you cannot open webpages.", false);
    return;
  }
  if (!platform::OpenDocument(Text(a[0]))) ShowRuntimeError("Failed to open the webpage.", false);
}

KV_ACTION(A_SetCursor) {
  // The cursor sprite goes through the cursor_sprite setter with no instance.
  RValue sprite(static_cast<double>(Int(a[0])));
  run_vars::SetCursorSprite(self, 0, sprite);
  // The arrow when shown, none otherwise; this also sets whether the
  // cursor shows over the game's other windows.
  KV_CALL("window_set_cursor", self, other, R(Flag(a[1]) ? 0 : -1));
}

KV_ACTION(A_Fullscreen) {
  const int32_t mode = Int(a[0]);
  // 1 gives windowed, 2 full screen and any other value toggles: in full screen, mode 0 reads 1
  // and asks for windowed.
  const bool full = mode == 1   ? false
                    : mode == 2 ? true
                                : KV_CALL("window_get_fullscreen", self, other).real < 0.5;
  KV_CALL("window_set_fullscreen", self, other, R(full));
}

KV_ACTION(A_Snapshot) { KV_CALL("screen_save", self, other, a[0]); }

KV_ACTION(A_Effect) {
  double x = Real(a[1]), y = Real(a[2]);
  RelativeXY(self, x, y);
  if (Flag(a[5]))
    KV_CALL("effect_create_above", self, other, a[0], R(x), R(y), a[3], a[4]);
  else
    KV_CALL("effect_create_below", self, other, a[0], R(x), R(y), a[3], a[4]);
}

// ---------------------------------------------------------------- questions

bool IfEmpty(CInstance* self, CInstance* other, RValue* a) {
  double x = Real(a[0]), y = Real(a[1]);
  RelativeXY(self, x, y);
  // A kind of 0 asks place_free, any other kind place_empty; an answer of 0.5 or more counts as
  // true, and A_IfCollision negates it.
  const RValue answer = Int(a[2]) == 0 ? KV_CALL("place_free", self, other, R(x), R(y))
                                       : KV_CALL("place_empty", self, other, R(x), R(y));
  return answer.real >= 0.5;
}
KV_ACTION(A_IfEmpty) { ReturnFlag(result, IfEmpty(self, other, a)); }
KV_ACTION(A_IfCollision) { ReturnFlag(result, !IfEmpty(self, other, a)); }

KV_ACTION(A_IfObject) {
  double x = Real(a[1]), y = Real(a[2]);
  RelativeXY(self, x, y);
  ReturnFlag(result, KV_CALL("place_meeting", self, other, R(x), R(y), a[0]).real >= 0.5);
}

KV_ACTION(A_IfNumber) {
  ReturnFlag(result, Compare(KV_CALL("instance_number", self, other, a[0]).real, Real(a[1]), Int(a[2])));
}

// The argument itself becomes the result, without being turned into a flag.
KV_ACTION(A_If) { result = a[0]; }

KV_ACTION(A_IfQuestion) {
  ReturnFlag(result, KV_CALL("show_question", self, other, a[0]).real >= 0.5);
  ClearInputState();
}

KV_ACTION(A_IfDice) {
  const double sides = Real(a[0]);
  // Sides of 1 or less, or NaN, always answer true.
  if (!(sides > 1)) return ReturnFlag(result, true);
  const int64_t range = std::min<int64_t>(RoundToInt(sides * 1000), UINT32_MAX);
  // Draws below sides × 1000, capped at UINT32_MAX, and is true under 1001: six sides give 1001
  // chances in 6000.
  ReturnFlag(result, random_gen::Below(static_cast<uint32_t>(range)) < 1001);
}

KV_ACTION(A_IfMouse) {
  const int32_t button = Int(a[0]);
  // Buttons 1 to 3 are true while held or released this step; any other value is true when
  // g_Input.mouseButton is 0.
  if (button >= 1 && button <= 3) {
    const size_t b = static_cast<size_t>(button);
    return ReturnFlag(result, g_Input.mouseHeld[b] || g_Input.mouseReleased[b]);
  }
  ReturnFlag(result, g_Input.mouseButton == 0);
}

KV_ACTION(A_IfAligned) { ReturnFlag(result, KV_CALL("place_snapped", self, other, a[0], a[1]).real >= 0.5); }

KV_ACTION(A_ExecuteScript) {
  result = KV_CALL("script_execute", self, other, a[0], a[1], a[2], a[3], a[4], a[5]);
}

KV_ACTION(A_Inherited) { KV_CALL("event_inherited", self, other); }

KV_ACTION(A_IfVariable) {
  const RValue& left = a[0];
  const RValue& right = a[1];
  // A string against a number reports an error and answers false.
  if (left.IsString() != right.IsString()) {
    ShowRuntimeError("Cannot compare arguments.", false);
    return ReturnFlag(result, false);
  }
  const int32_t operation = Int(a[2]);
  if (left.IsString()) {
    // Strings compare by their order: "abc" against "abd" gives a negative order, so operation 1
    // answers true. Reals compare by their difference against 0.
    const int order = left.str.View().compare(right.str.View());
    return ReturnFlag(result, Compare(order, 0, operation));
  }
  ReturnFlag(result, Compare(left.real - right.real, 0, operation));
}

KV_ACTION(A_DrawVariable) {
  double x = Real(a[1]), y = Real(a[2]);
  RelativeXY(self, x, y);
  const RValue& v = a[0];
  // Strings are drawn as they are, numbers as WholeText writes them.
  const std::string text = v.IsString() ? v.str.Str() : WholeText(v.real);
  KV_CALL("draw_text", self, other, R(x), R(y), S(text));
}

// ---------------------------------------------------------------- score, lives and health

KV_ACTION(A_SetScore) {
  // Rounded after the relative add and set through the score's setter, as an assignment from code
  // would.
  run_vars::SetScore(self, 0, R(static_cast<double>(RoundToInt(RelativeValue(g_Score, Real(a[0]))))));
}
KV_ACTION(A_IfScore) { ReturnFlag(result, Compare(g_Score, Real(a[0]), Int(a[1]))); }
KV_ACTION(A_IfLife) { ReturnFlag(result, Compare(g_Lives, Real(a[0]), Int(a[1]))); }
KV_ACTION(A_IfHealth) { ReturnFlag(result, Compare(g_Health, Real(a[0]), Int(a[1]))); }

void DrawCaptioned(CInstance* self, CInstance* other, RValue* a, double value) {
  double x = Real(a[0]), y = Real(a[1]);
  RelativeXY(self, x, y);
  KV_CALL("draw_text", self, other, R(x), R(y), S(Text(a[2]) + WholeText(value)));
}
KV_ACTION(A_DrawScore) { DrawCaptioned(self, other, a, g_Score); }
KV_ACTION(A_DrawLife) { DrawCaptioned(self, other, a, g_Lives); }

// Lives are rounded after the relative add; health is not.
KV_ACTION(A_SetLife) { SetLives(static_cast<double>(RoundToInt(RelativeValue(g_Lives, Real(a[0]))))); }
KV_ACTION(A_SetHealth) { SetHealth(RelativeValue(g_Health, Real(a[0]))); }

// At most this many life images: a huge number of lives would otherwise
// keep the drawing busy for ever, far outside any view.
constexpr double kMostLifeImages = 10000;

KV_ACTION(A_DrawLifeImages) {
  double x = Real(a[0]), y = Real(a[1]);
  RelativeXY(self, x, y);
  const CSprite* sprite = g_Sprites.Get(args::Int64(a[2]));
  if (!sprite) return;
  // At most 10000 images; zero or negative lives draw none, and 2.5 lives draw three, since i runs
  // over 0, 1 and 2.
  const double count = std::min(g_Lives, kMostLifeImages);
  for (int32_t i = 0; i < count; ++i)
    KV_CALL("draw_sprite", self, other, a[2], R(0), R(x + i * sprite->width), R(y));
}

// The colours of the health bar: the back colours by their index (0 none),
// and the bar colours after the two ranges.
constexpr std::array<int32_t, 17> kHealthColors{0,       0,        8421504, 12632256, 16777215, 128,
                                                32768,   32896,    8388608, 8388736,  8421376,  255,
                                                65280,   65535,    16711680, 16711935, 16776960};

KV_ACTION(A_DrawHealth) {
  double x1 = Real(a[0]), y1 = Real(a[1]), x2 = Real(a[2]), y2 = Real(a[3]);
  RelativeXY(self, x1, y1);
  RelativeXY(self, x2, y2);
  int32_t back = Int(a[4]);
  // A back colour index outside 0 to 16 becomes 0; indices from 1 also turn on the back.
  if (back < 0 || back > 16) back = 0;
  const int32_t bar = Int(a[5]);
  int32_t low, middle, high;
  // Bar kinds 0 and 1 are fixed three-colour ranges; kinds 2 to 17 use the single table colour at
  // kind minus 1, and any other kind 0.
  if (bar == 0) {
    low = 255, middle = 65535, high = 65280;
  } else if (bar == 1) {
    low = 0, middle = 8421504, high = 16777215;
  } else {
    low = middle = high = (bar >= 2 && bar <= 17) ? kHealthColors[static_cast<size_t>(bar - 1)] : 0;
  }
  DrawHealthBar(x1, y1, x2, y2, g_Health, kHealthColors[static_cast<size_t>(back)], low, high, 0, back >= 1, true,
                middle);
}

KV_ACTION(A_SetCaption) {
  // Shown only when the value rounds to exactly 1.
  auto shown = [](const RValue& v) { return RoundToInt(v.real) == 1; };
  g_CaptionDisplay.showScore = shown(a[0]);
  g_CaptionDisplay.captionScore = Text(a[1]);
  g_CaptionDisplay.showLives = shown(a[2]);
  g_CaptionDisplay.captionLives = Text(a[3]);
  g_CaptionDisplay.showHealth = shown(a[4]);
  g_CaptionDisplay.captionHealth = Text(a[5]);
  g_CaptionDisplay.scoreDisplaySet = true;
}

// The font text of the high-score action: the name, then optionally the
// size in points, bold and italic (0 or 1), all separated by commas, as in
// "Arial,14,1,0". What is missing stays as the table has it.
void TakeScoreFont(const std::string& text) {
  // Splits on every comma and keeps empty parts: "Arial,,1" has an empty size part.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // A part that is missing or does not start with a number, such as the empty part above, leaves
  // `out` unchanged and answers false.
  auto number = [&](size_t i, int32_t& out) {
    if (i >= parts.size()) return false;
    try {
      size_t used = 0;
      const int value = std::stoi(parts[i], &used);
      if (used == 0) return false;
      out = value;
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  // An empty name keeps the table's font name.
  if (!parts[0].empty()) g_ScoreSettings.fontName = parts[0];
  int32_t size = 0, bold = 0, italic = 0;
  // Only a positive size is taken.
  if (number(1, size) && size > 0) g_ScoreSettings.fontSize = size;
  const bool hasBold = number(2, bold), hasItalic = number(3, italic);
  // When either part parses, the style is rebuilt with 1 for bold and 2 for italic, a missing part
  // counting as 0: "Arial,14,1" gives style 1.
  if (hasBold || hasItalic)
    g_ScoreSettings.fontStyle = (bold != 0 ? 1 : 0) | (italic != 0 ? 2 : 0);
}

KV_ACTION(A_HighscoreShow) {
  g_ScoreSettings.background = Int(a[0]);
  // The border shows only for exactly 1.
  g_ScoreSettings.border = Int(a[1]) == 1;
  g_ScoreSettings.newColor = Int(a[2]);
  g_ScoreSettings.otherColor = Int(a[3]);
  TakeScoreFont(Text(a[4]));
  // The table is shown with the current score.
  KV_CALL("highscore_show", self, other, R(g_Score));
  ClearInputState();
}
KV_ACTION(A_HighscoreClear) { KV_CALL("highscore_clear", self, other); }

// ---------------------------------------------------------------- particles

constexpr size_t kParticleSlots = 16;

// The one particle system of the actions with its type and emitter slots.
struct RActionParticles {
  // Ids of the actions' system, its 16 type slots and 16 emitter slots; -1 marks none.
  int32_t system = -1;
  std::array<int32_t, kParticleSlots> types{};
  std::array<int32_t, kParticleSlots> emitters{};
  RActionParticles() { Empty(); }
  void Empty() {
    types.fill(-1);
    emitters.fill(-1);
  }
};
// Shared by every particle action; ResetActionParticles replaces it with empty slots.
RActionParticles g_ActionParticles;

// The stored id counts only while the system still exists, since code can destroy it.
bool SystemExists() {
  return g_ActionParticles.system >= 0 &&
         KV_CALL("part_system_exists", nullptr, nullptr, R(g_ActionParticles.system)).real >= 0.5;
}

// The system, made on first use.
int32_t ActionSystem() {
  // A new system is made whenever none exists.
  if (!SystemExists()) g_ActionParticles.system = Int(KV_CALL("part_system_create", nullptr, nullptr));
  return g_ActionParticles.system;
}

// The slot an argument names, or none for a number outside 0 to 15.
int32_t* Slot(std::array<int32_t, kParticleSlots>& slots, const RValue& v) {
  // Slots 0 to 15 only; any other number gives null.
  const int64_t i = args::Int64(v);
  return i >= 0 && i < static_cast<int64_t>(kParticleSlots) ? &slots[static_cast<size_t>(i)] : nullptr;
}
// The slot's type, or -1 for an empty slot or a bad number; no type is made.
int32_t TypeIn(const RValue& v) {
  const int32_t* slot = Slot(g_ActionParticles.types, v);
  return slot ? *slot : -1;
}

// The type of a slot, made when the slot is empty; -1 for no slot.
int32_t TypeSlot(const RValue& v) {
  // A new type is made when the slot is empty or its type no longer exists.
  int32_t* slot = Slot(g_ActionParticles.types, v);
  if (!slot) return -1;
  if (*slot < 0 || KV_CALL("part_type_exists", nullptr, nullptr, R(*slot)).real < 0.5)
    *slot = Int(KV_CALL("part_type_create", nullptr, nullptr));
  return *slot;
}

KV_ACTION(A_PartsystCreate) {
  const int32_t system = ActionSystem();
  KV_CALL("part_system_clear", self, other, R(system));
  // The system is cleared and moved to the new depth.
  KV_CALL("part_system_depth", self, other, R(system), R(static_cast<double>(Int(a[0]))));
  // The slots' types are reachable through the slots alone: they go with
  // them instead of piling up every time a room makes the system again.
  for (int32_t type : g_ActionParticles.types)
    if (type >= 0) KV_CALL("part_type_destroy", self, other, R(type));
  // Every type and emitter slot is emptied.
  g_ActionParticles.Empty();
}
KV_ACTION(A_PartsystDestroy) {
  if (SystemExists()) KV_CALL("part_system_destroy", self, other, R(g_ActionParticles.system));
  // The system and its emitters are forgotten; the type slots are kept.
  g_ActionParticles.system = -1;
  g_ActionParticles.emitters.fill(-1);
}
KV_ACTION(A_PartsystClear) {
  if (SystemExists()) KV_CALL("part_particles_clear", self, other, R(g_ActionParticles.system));
}

KV_ACTION(A_ParttypeCreate) {
  const int32_t type = TypeSlot(a[0]);
  if (type < 0) return;
  KV_CALL("part_type_shape", self, other, R(type), a[1]);
  KV_CALL("part_type_sprite", self, other, R(type), a[2], R(1), R(0), R(0));
  KV_CALL("part_type_size", self, other, R(type), a[3], a[4], a[5], R(0));
}
KV_ACTION(A_ParttypeCreateOld) {
  const int32_t type = TypeSlot(a[0]);
  if (type < 0) return;
  KV_CALL("part_type_shape", self, other, R(type), a[1]);
  KV_CALL("part_type_size", self, other, R(type), a[2], a[3], R(0), R(0));
  KV_CALL("part_type_color2", self, other, R(type), a[4], a[5]);
}
KV_ACTION(A_ParttypeColor) {
  const int32_t type = TypeSlot(a[0]);
  if (type < 0) return;
  // A nonzero a[1] passes the two colours to part_type_color2, otherwise to part_type_color_mix;
  // the alpha pair is set either way.
  if (Real(a[1]) != 0)
    KV_CALL("part_type_color2", self, other, R(type), a[2], a[3]);
  else
    KV_CALL("part_type_color_mix", self, other, R(type), a[2], a[3]);
  KV_CALL("part_type_alpha2", self, other, R(type), a[4], a[5]);
}
KV_ACTION(A_ParttypeLife) {
  const int32_t type = TypeSlot(a[0]);
  if (type >= 0) KV_CALL("part_type_life", self, other, R(type), a[1], a[2]);
}
KV_ACTION(A_ParttypeSpeed) {
  const int32_t type = TypeSlot(a[0]);
  if (type < 0) return;
  // The negation of a[5] is passed as the third speed argument.
  KV_CALL("part_type_speed", self, other, R(type), a[1], a[2], R(-Real(a[5])), R(0));
  KV_CALL("part_type_direction", self, other, R(type), a[3], a[4], R(0), R(0));
}
KV_ACTION(A_ParttypeGravity) {
  const int32_t type = TypeSlot(a[0]);
  if (type >= 0) KV_CALL("part_type_gravity", self, other, R(type), a[1], a[2]);
}
KV_ACTION(A_ParttypeSecondary) {
  const int32_t type = TypeSlot(a[0]);
  if (type < 0) return;
  // Step and death types come from their slots, -1 when a slot is empty or outside 0 to 15.
  KV_CALL("part_type_step", self, other, R(type), a[2], R(TypeIn(a[1])));
  KV_CALL("part_type_death", self, other, R(type), a[4], R(TypeIn(a[3])));
}

KV_ACTION(A_PartemitCreate) {
  int32_t* slot = Slot(g_ActionParticles.emitters, a[0]);
  if (!slot) return;
  const int32_t system = ActionSystem();
  // An emitter is made when the slot is empty or its emitter no longer exists in the system; the
  // region then takes a[2] to a[5] before the shape a[1].
  if (*slot < 0 || KV_CALL("part_emitter_exists", self, other, R(system), R(*slot)).real < 0.5)
    *slot = Int(KV_CALL("part_emitter_create", self, other, R(system)));
  KV_CALL("part_emitter_region", self, other, R(system), R(*slot), a[2], a[3], a[4], a[5], a[1], R(0));
}
KV_ACTION(A_PartemitDestroy) {
  int32_t* slot = Slot(g_ActionParticles.emitters, a[0]);
  // Only a filled slot is destroyed, and the slot is emptied even when the system is gone.
  if (!slot || *slot < 0) return;
  if (SystemExists()) KV_CALL("part_emitter_destroy", self, other, R(g_ActionParticles.system), R(*slot));
  *slot = -1;
}

// Stream picks part_emitter_stream over part_emitter_burst; the table uses one instance of each.
template <bool Stream>
KV_ACTION(A_PartemitEmit) {
  const int32_t* slot = Slot(g_ActionParticles.emitters, a[0]);
  // An empty or invalid slot reports an error and emits nothing.
  if (!slot || *slot < 0) {
    ShowRuntimeError("The particle emitter must first be created.", false);
    return;
  }
  if (Stream)
    KV_CALL("part_emitter_stream", self, other, R(ActionSystem()), R(*slot), R(TypeIn(a[1])), a[2]);
  else
    KV_CALL("part_emitter_burst", self, other, R(ActionSystem()), R(*slot), R(TypeIn(a[1])), a[2]);
}

// ---------------------------------------------------------------- CD audio

KV_ACTION(A_CdPlay) { KV_CALL("cd_play", self, other, a[0], a[1]); }
KV_ACTION(A_CdStop) { KV_CALL("cd_stop", self, other); }
KV_ACTION(A_CdPause) { KV_CALL("cd_pause", self, other); }
KV_ACTION(A_CdResume) { KV_CALL("cd_resume", self, other); }
KV_ACTION(A_CdPresent) { ReturnFlag(result, KV_CALL("cd_present", self, other).real >= 0.5); }
KV_ACTION(A_CdPlaying) { ReturnFlag(result, KV_CALL("cd_playing", self, other).real >= 0.5); }

// ---------------------------------------------------------------- drawing

KV_ACTION(A_DrawSprite) {
  const CSprite* sprite = args::Resource(g_Sprites, a[0], "Trying to draw a non-existing sprite.");
  if (!sprite) return;
  double x = Real(a[1]), y = Real(a[2]);
  RelativeXY(self, x, y);
  double image = Real(a[3]);
  // A negative image uses self's image index, or 0 without self; the index is floored.
  if (image < 0) image = self ? self->image_index : 0;
  KV_CALL("draw_sprite_ext", self, other, a[0], R(std::floor(image)), R(x), R(y), R(1), R(1), R(0), R(16777215),
          R(1));
}

KV_ACTION(A_DrawBackground) {
  if (!args::Resource(g_Backgrounds, a[0], "Trying to draw a non-existing background.")) return;
  double x = Real(a[1]), y = Real(a[2]);
  RelativeXY(self, x, y);
  // A set flag draws the background tiled.
  if (Flag(a[3]))
    KV_CALL("draw_background_tiled", self, other, a[0], R(x), R(y));
  else
    KV_CALL("draw_background", self, other, a[0], R(x), R(y));
}

KV_ACTION(A_DrawText) {
  double x = Real(a[1]), y = Real(a[2]);
  RelativeXY(self, x, y);
  KV_CALL("draw_text", self, other, R(x), R(y), a[0]);
}
KV_ACTION(A_DrawTextTransformed) {
  double x = Real(a[1]), y = Real(a[2]);
  RelativeXY(self, x, y);
  KV_CALL("draw_text_transformed", self, other, R(x), R(y), a[0], a[3], a[4], a[5]);
}

// The corners of the two-point drawing actions.
struct RCorners {
  double x1, y1, x2, y2;
};
// Both corners are made relative to self.
RCorners Corners(CInstance* self, const RValue* a) {
  RCorners c{Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3])};
  RelativeXY(self, c.x1, c.y1);
  RelativeXY(self, c.x2, c.y2);
  return c;
}

KV_ACTION(A_DrawRectangle) {
  const RCorners c = Corners(self, a);
  KV_CALL("draw_rectangle", self, other, R(c.x1), R(c.y1), R(c.x2), R(c.y2), a[4]);
}
KV_ACTION(A_DrawEllipse) {
  const RCorners c = Corners(self, a);
  KV_CALL("draw_ellipse", self, other, R(c.x1), R(c.y1), R(c.x2), R(c.y2), a[4]);
}
KV_ACTION(A_DrawGradientHor) {
  const RCorners c = Corners(self, a);
  // The horizontal gradient passes a[4], a[5], a[5], a[4] as the four corner colours, the vertical
  // one below a[4], a[4], a[5], a[5].
  KV_CALL("draw_rectangle_color", self, other, R(c.x1), R(c.y1), R(c.x2), R(c.y2), a[4], a[5], a[5], a[4], R(0));
}
KV_ACTION(A_DrawGradientVert) {
  const RCorners c = Corners(self, a);
  KV_CALL("draw_rectangle_color", self, other, R(c.x1), R(c.y1), R(c.x2), R(c.y2), a[4], a[4], a[5], a[5], R(0));
}
KV_ACTION(A_DrawEllipseGradient) {
  const RCorners c = Corners(self, a);
  KV_CALL("draw_ellipse_color", self, other, R(c.x1), R(c.y1), R(c.x2), R(c.y2), a[4], a[5], R(0));
}
KV_ACTION(A_DrawLine) {
  const RCorners c = Corners(self, a);
  KV_CALL("draw_line", self, other, R(c.x1), R(c.y1), R(c.x2), R(c.y2));
}
KV_ACTION(A_DrawArrow) {
  const RCorners c = Corners(self, a);
  KV_CALL("draw_arrow", self, other, R(c.x1), R(c.y1), R(c.x2), R(c.y2), a[4]);
}
KV_ACTION(A_Color) { KV_CALL("draw_set_color", self, other, a[0]); }
KV_ACTION(A_Font) {
  KV_CALL("draw_set_font", self, other, a[0]);
  // Sets the font and then the horizontal alignment.
  KV_CALL("draw_set_halign", self, other, a[1]);
}

// A name, its handler and the argument count registered with it.
struct RActionEntry {
  const char* name;
  BuiltinFunction handler;
  int32_t argCount;
};

// The no-operation entries still take their arguments and do nothing with them.
constexpr RActionEntry kActions[] = {
    // No-operation entries kept for old games.
    {"action_path_old", A_Nothing, 3},
    {"action_draw_font", A_Nothing, 1},
    {"action_draw_font_old", A_Nothing, 6},
    {"action_fill_color", A_Nothing, 1},
    {"action_line_color", A_Nothing, 1},
    {"action_highscore", A_Nothing, 0},
    // Movement.
    {"action_move", A_Move, 2},
    {"action_set_motion", A_SetMotion, 2},
    {"action_set_hspeed", A_SetHspeed, 1},
    {"action_set_vspeed", A_SetVspeed, 1},
    {"action_set_gravity", A_SetGravity, 2},
    {"action_set_friction", A_SetFriction, 1},
    {"action_move_point", A_MovePoint, 3},
    {"action_move_to", A_MoveTo, 2},
    {"action_move_start", A_MoveStart, 0},
    {"action_move_random", A_MoveRandom, 2},
    {"action_snap", A_Snap, 2},
    {"action_wrap", A_Wrap, 1},
    {"action_reverse_xdir", A_ReverseX, 0},
    {"action_reverse_ydir", A_ReverseY, 0},
    {"action_move_contact", A_MoveContact, 3},
    {"action_bounce", A_Bounce, 2},
    {"action_path", A_Path, 4},
    {"action_path_end", A_PathEnd, 0},
    {"action_path_position", A_PathPosition, 1},
    {"action_path_speed", A_PathSpeed, 1},
    {"action_linear_step", A_LinearStep, 4},
    {"action_potential_step", A_PotentialStep, 4},
    // Instances, sprites, sounds, rooms.
    {"action_create_object", A_CreateObject, 3},
    {"action_create_object_motion", A_CreateObjectMotion, 5},
    {"action_create_object_random", A_CreateObjectRandom, 6},
    {"action_change_object", A_ChangeObject, 2},
    {"action_kill_object", A_KillObject, 0},
    {"action_kill_position", A_KillPosition, 2},
    {"action_set_sprite", A_SetSprite, 2},
    {"action_sprite_set", A_SpriteSet, 3},
    {"action_sprite_transform", A_SpriteTransform, 4},
    {"action_sprite_color", A_SpriteColor, 2},
    {"action_sound", A_Sound, 2},
    {"action_end_sound", A_EndSound, 1},
    {"action_if_sound", A_IfSound, 1},
    {"action_previous_room", A_PreviousRoom, 1},
    {"action_next_room", A_NextRoom, 1},
    {"action_current_room", A_CurrentRoom, 1},
    {"action_another_room", A_AnotherRoom, 2},
    {"action_if_previous_room", A_IfPreviousRoom, 0},
    {"action_if_next_room", A_IfNextRoom, 0},
    // Timing, information, the game, resources.
    {"action_set_alarm", A_SetAlarm, 2},
    {"action_sleep", A_Sleep, 2},
    {"action_set_timeline", A_SetTimeline, 2},
    {"action_set_timeline_position", A_SetTimelinePosition, 1},
    {"action_message", A_Message, 1},
    {"action_show_info", A_ShowInfo, 0},
    {"action_show_video", A_ShowVideo, 3},
    {"action_end_game", A_EndGame, 0},
    {"action_restart_game", A_RestartGame, 0},
    {"action_save_game", A_SaveGame, 1},
    {"action_load_game", A_LoadGame, 1},
    {"action_replace_sprite", A_ReplaceSprite, 3},
    {"action_replace_sound", A_ReplaceSound, 2},
    {"action_replace_background", A_ReplaceBackground, 2},
    {"action_webpage", A_Webpage, 1},
    {"action_set_cursor", A_SetCursor, 2},
    {"action_fullscreen", A_Fullscreen, 1},
    {"action_snapshot", A_Snapshot, 1},
    {"action_effect", A_Effect, 6},
    // Questions and code.
    {"action_if_empty", A_IfEmpty, 3},
    {"action_if_collision", A_IfCollision, 3},
    {"action_if_object", A_IfObject, 3},
    {"action_if_number", A_IfNumber, 3},
    {"action_if", A_If, 1},
    {"action_if_question", A_IfQuestion, 1},
    {"action_if_dice", A_IfDice, 1},
    {"action_if_mouse", A_IfMouse, 1},
    {"action_if_aligned", A_IfAligned, 2},
    {"action_execute_script", A_ExecuteScript, 6},
    {"action_inherited", A_Inherited, 0},
    {"action_if_variable", A_IfVariable, 3},
    {"action_draw_variable", A_DrawVariable, 3},
    // Score, lives and health.
    {"action_set_score", A_SetScore, 1},
    {"action_if_score", A_IfScore, 2},
    {"action_if_life", A_IfLife, 2},
    {"action_if_health", A_IfHealth, 2},
    {"action_draw_score", A_DrawScore, 3},
    {"action_draw_life", A_DrawLife, 3},
    {"action_set_life", A_SetLife, 1},
    {"action_set_health", A_SetHealth, 1},
    {"action_draw_life_images", A_DrawLifeImages, 3},
    {"action_draw_health", A_DrawHealth, 6},
    {"action_set_caption", A_SetCaption, 6},
    {"action_highscore_show", A_HighscoreShow, 5},
    {"action_highscore_clear", A_HighscoreClear, 0},
    // Particles.
    {"action_partsyst_create", A_PartsystCreate, 1},
    {"action_partsyst_destroy", A_PartsystDestroy, 0},
    {"action_partsyst_clear", A_PartsystClear, 0},
    {"action_parttype_create", A_ParttypeCreate, 6},
    {"action_parttype_create_old", A_ParttypeCreateOld, 6},
    {"action_parttype_color", A_ParttypeColor, 6},
    {"action_parttype_life", A_ParttypeLife, 3},
    {"action_parttype_speed", A_ParttypeSpeed, 6},
    {"action_parttype_gravity", A_ParttypeGravity, 3},
    {"action_parttype_secondary", A_ParttypeSecondary, 5},
    {"action_partemit_create", A_PartemitCreate, 6},
    {"action_partemit_destroy", A_PartemitDestroy, 1},
    {"action_partemit_burst", A_PartemitEmit<false>, 3},
    {"action_partemit_stream", A_PartemitEmit<true>, 3},
    // CD audio.
    {"action_cd_play", A_CdPlay, 2},
    {"action_cd_stop", A_CdStop, 0},
    {"action_cd_pause", A_CdPause, 0},
    {"action_cd_resume", A_CdResume, 0},
    {"action_cd_present", A_CdPresent, 0},
    {"action_cd_playing", A_CdPlaying, 0},
    // Drawing.
    {"action_draw_sprite", A_DrawSprite, 4},
    {"action_draw_background", A_DrawBackground, 4},
    {"action_draw_text", A_DrawText, 3},
    {"action_draw_text_transformed", A_DrawTextTransformed, 6},
    {"action_draw_rectangle", A_DrawRectangle, 5},
    {"action_draw_ellipse", A_DrawEllipse, 5},
    {"action_draw_gradient_hor", A_DrawGradientHor, 6},
    {"action_draw_gradient_vert", A_DrawGradientVert, 6},
    {"action_draw_ellipse_gradient", A_DrawEllipseGradient, 6},
    {"action_draw_line", A_DrawLine, 4},
    {"action_draw_arrow", A_DrawArrow, 5},
    {"action_color", A_Color, 1},
    {"action_font", A_Font, 2},
};

}  // namespace

// Each KV_CALL site looks its function up on its first run and keeps the id, so the called
// functions must be registered by then.
void RegisterActionFunctions() {
  for (const RActionEntry& e : kActions) RegisterFunction(e.name, e.handler, e.argCount);
}

// Forgets every stored id without destroying the system, types or emitters.
void ResetActionParticles() { g_ActionParticles = RActionParticles(); }
