// The built-in variables, registered in table order. Each belongs to the
// subsystem that owns its value; those whose subsystem is not part of the
// runner yet are left out, and their names are ordinary variables until it
// arrives.
#include "code/Variable_BuiltIn.h"

#include <time.h>

#include <ctime>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_Main.h"
#include "graphics/Room_Variables.h"
#include "platform/Platform_File.h"
#include "run/Input_State.h"
#include "run/Instance_Class.h"
#include "run/Instance_Variables.h"
#include "run/Run_Variables.h"
#include "run/Run_Global.h"
#include "runner/Runner_Global.h"
#include "runner/Support_File.h"

// It is registered without a setter, so a script write to argument_relative is refused and game
// code can only read it.
bool g_ArgumentRelative = false;
// It is read through secure_mode as 1 or 0, and has no setter either.
bool g_SecureMode = false;

namespace {

// This wraps a double as a real with empty text, so every getter here returns a plain real.
RValue Real(double v) { return RValue(v); }

// Arguments: the array falls back to slot 0 outside 0 to 15.
int32_t ArgumentSlot(int64_t index) { return index >= 0 && index < kMaxArguments ? static_cast<int32_t>(index) : 0; }
void GetArgumentRelative(CInstance*, int64_t, RValue& out) { out = Real(g_ArgumentRelative ? 1 : 0); }
// An index outside 0 to 15 reads slot 0. For example, argument[3] reads slot 3, while
// argument[20], argument[-1] and argument[1,2] (combined index 32002) all read slot 0.
void GetArgument(CInstance*, int64_t index, RValue& out) { out = g_ArgumentSlots[ArgumentSlot(index)]; }
// This never refuses a write. An out-of-range index writes slot 0, the same storage as argument0.
bool SetArgumentArray(CInstance*, int64_t index, const RValue& v) {
  SetArgument(ArgumentSlot(index), v);
  return true;
}
// The index is ignored, so argument3[5] reads the same slot as argument3. There is one instance of
// this template for each slot from 0 to 15.
template <int N>
void GetArgumentN(CInstance*, int64_t, RValue& out) {
  out = g_ArgumentSlots[N];
}
// This writes through SetArgument to the same slot that argument[N] uses, so argument2 and
// argument[2] share storage.
template <int N>
bool SetArgumentN(CInstance*, int64_t, const RValue& v) {
  SetArgument(N, v);
  return true;
}

void GetGameId(CInstance*, int64_t, RValue& out) { out = Real(g_Game.gameId); }
// The platform is asked again on every read, so the value follows any change of the current
// directory.
void GetWorkingDirectory(CInstance*, int64_t, RValue& out) { out = RValue(RString(platform::CurrentDirectory())); }
void GetTempDirectory(CInstance*, int64_t, RValue& out) { out = RValue(RString(TempDir())); }

// The clock and the calendar.
void GetCurrentTime(CInstance*, int64_t, RValue& out) {
  // The monotonic clock is used, so changes to the wall clock do not make the value jump.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // A 32-bit millisecond count, as the system tick count is.
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  // Truncating to 32 bits makes the count wrap about every 49.7 days. For example, a count of
  // 4294967396 ms reads as 100.
  out = Real(static_cast<double>(static_cast<uint32_t>(ms)));
}
// Each calendar getter calls this separately, so reading current_minute and then current_second
// can straddle a second boundary.
std::tm Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}
// The struct counts years from 1900 and months from 0, so both are shifted to read as the calendar
// numbers.
void GetYear(CInstance*, int64_t, RValue& out) { out = Real(Now().tm_year + 1900); }
void GetMonth(CInstance*, int64_t, RValue& out) { out = Real(Now().tm_mon + 1); }
void GetDay(CInstance*, int64_t, RValue& out) { out = Real(Now().tm_mday); }
// tm_wday is 0 for Sunday, so Sunday reads 1 and Saturday reads 7.
void GetWeekday(CInstance*, int64_t, RValue& out) { out = Real(Now().tm_wday + 1); }
void GetHour(CInstance*, int64_t, RValue& out) { out = Real(Now().tm_hour); }
void GetMinute(CInstance*, int64_t, RValue& out) { out = Real(Now().tm_min); }
void GetSecond(CInstance*, int64_t, RValue& out) { out = Real(Now().tm_sec); }

// The running event.
template <int32_t* Value>
void GetEventValue(CInstance*, int64_t, RValue& out) {
  // The template parameter is the address of an event global, which is read on every access, so
  // the variable always shows the event that is running now.
  out = Real(*Value);
}

void GetSecureMode(CInstance*, int64_t, RValue& out) { out = Real(g_SecureMode ? 1 : 0); }

// The error state.
void GetErrorOccurred(CInstance*, int64_t, RValue& out) { out = Real(g_Error.errorOccurred ? 1 : 0); }
// Only the real field is used, with the same 0.5 threshold as flag arguments: 0.4 clears the flag
// and 0.5 sets it. A string value is judged by the real it carries.
bool SetErrorOccurred(CInstance*, int64_t, const RValue& v) {
  g_Error.errorOccurred = v.real >= 0.5;
  return true;
}
void GetErrorLast(CInstance*, int64_t, RValue& out) { out = RValue(g_Error.errorLast); }
bool SetErrorLast(CInstance*, int64_t, const RValue& v) {
  // The text field is taken whatever the kind is. For a real made by SetReal, that text is empty.
  g_Error.errorLast = v.str;
  return true;
}

}  // namespace

// Each built-in's number is its place in registration order, so the instance variables registered
// first get the lowest numbers. This has to run before any VariableId call, or a built-in name
// would already have been given a user number.
void RegisterBuiltinVariables() {
  RegisterInstanceVariables();

  // Game variables.
  RegisterBuiltinVariable("argument_relative", GetArgumentRelative, nullptr);
  RegisterBuiltinVariable("argument", GetArgument, SetArgumentArray);
  RegisterBuiltinVariable("argument0", GetArgumentN<0>, SetArgumentN<0>);
  RegisterBuiltinVariable("argument1", GetArgumentN<1>, SetArgumentN<1>);
  RegisterBuiltinVariable("argument2", GetArgumentN<2>, SetArgumentN<2>);
  RegisterBuiltinVariable("argument3", GetArgumentN<3>, SetArgumentN<3>);
  RegisterBuiltinVariable("argument4", GetArgumentN<4>, SetArgumentN<4>);
  RegisterBuiltinVariable("argument5", GetArgumentN<5>, SetArgumentN<5>);
  RegisterBuiltinVariable("argument6", GetArgumentN<6>, SetArgumentN<6>);
  RegisterBuiltinVariable("argument7", GetArgumentN<7>, SetArgumentN<7>);
  RegisterBuiltinVariable("argument8", GetArgumentN<8>, SetArgumentN<8>);
  RegisterBuiltinVariable("argument9", GetArgumentN<9>, SetArgumentN<9>);
  RegisterBuiltinVariable("argument10", GetArgumentN<10>, SetArgumentN<10>);
  RegisterBuiltinVariable("argument11", GetArgumentN<11>, SetArgumentN<11>);
  RegisterBuiltinVariable("argument12", GetArgumentN<12>, SetArgumentN<12>);
  RegisterBuiltinVariable("argument13", GetArgumentN<13>, SetArgumentN<13>);
  RegisterBuiltinVariable("argument14", GetArgumentN<14>, SetArgumentN<14>);
  RegisterBuiltinVariable("argument15", GetArgumentN<15>, SetArgumentN<15>);
  RegisterBuiltinVariable("room", run_vars::GetRoom, run_vars::SetRoom);
  // A null setter makes the variable read-only, so a write to room_first or room_last returns
  // false.
  RegisterBuiltinVariable("room_first", run_vars::GetRoomFirst, nullptr);
  RegisterBuiltinVariable("room_last", run_vars::GetRoomLast, nullptr);
  RegisterBuiltinVariable("transition_kind", run_vars::GetTransitionKind, run_vars::SetTransitionKind);
  RegisterBuiltinVariable("score", run_vars::GetScore, run_vars::SetScore);
  RegisterBuiltinVariable("lives", run_vars::GetLives, run_vars::SetLives);
  RegisterBuiltinVariable("health", run_vars::GetHealth, run_vars::SetHealth);
  RegisterBuiltinVariable("game_id", GetGameId, nullptr);
  RegisterBuiltinVariable("working_directory", GetWorkingDirectory, nullptr);
  RegisterBuiltinVariable("temp_directory", GetTempDirectory, nullptr);
  RegisterBuiltinVariable("instance_count", run_vars::GetInstanceCount, nullptr);
  RegisterBuiltinVariable("instance_id", run_vars::GetInstanceId, nullptr);
  // The fourth argument is a real getter, which lets the interpreter read the width as a double
  // without going through the RValue getter. It gives no field, so the field number stays -1.
  RegisterBuiltinVariable("room_width", run_vars::GetRoomWidth, nullptr, run_vars::RoomWidth);
  RegisterBuiltinVariable("room_height", run_vars::GetRoomHeight, nullptr, run_vars::RoomHeight);
  RegisterBuiltinVariable("room_caption", run_vars::GetRoomCaption, run_vars::SetRoomCaption);
  RegisterBuiltinVariable("room_speed", run_vars::GetRoomSpeed, run_vars::SetRoomSpeed);
  RegisterBuiltinVariable("room_persistent", run_vars::GetRoomPersistent, run_vars::SetRoomPersistent);
  // Each group is inserted at this point in the order, so moving or adding a call renumbers every
  // built-in after it.
  RegisterRoomVariables();
  RegisterInputVariables();  // mouse_x to keyboard_string
  RegisterBuiltinVariable("cursor_sprite", run_vars::GetCursorSprite, run_vars::SetCursorSprite);
  RegisterCaptionVariables();
  RegisterBuiltinVariable("fps", run_vars::GetFps, nullptr);
  RegisterBuiltinVariable("current_time", GetCurrentTime, nullptr);
  RegisterBuiltinVariable("current_year", GetYear, nullptr);
  RegisterBuiltinVariable("current_month", GetMonth, nullptr);
  RegisterBuiltinVariable("current_day", GetDay, nullptr);
  RegisterBuiltinVariable("current_weekday", GetWeekday, nullptr);
  RegisterBuiltinVariable("current_hour", GetHour, nullptr);
  RegisterBuiltinVariable("current_minute", GetMinute, nullptr);
  RegisterBuiltinVariable("current_second", GetSecond, nullptr);
  // Each event variable has its own template instance, bound to a different global.
  RegisterBuiltinVariable("event_type", GetEventValue<&g_EventType>, nullptr);
  RegisterBuiltinVariable("event_number", GetEventValue<&g_EventNumber>, nullptr);
  RegisterBuiltinVariable("event_object", GetEventValue<&g_EventObject>, nullptr);
  RegisterBuiltinVariable("event_action", GetEventValue<&g_EventAction>, nullptr);
  RegisterBuiltinVariable("secure_mode", GetSecureMode, nullptr);
  // This and error_last are the only writable variables in this group apart from the arguments and
  // the run_vars pairs.
  RegisterBuiltinVariable("error_occurred", GetErrorOccurred, SetErrorOccurred);
  RegisterBuiltinVariable("error_last", GetErrorLast, SetErrorLast);
}
