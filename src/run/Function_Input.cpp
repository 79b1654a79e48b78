// The keyboard, mouse, joystick and io_ functions of the language.
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "code/Variable_Value.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_UI.h"
#include "run/Input_State.h"
#include "runner/Support_Number.h"

namespace {

// Rounds the real part of argument i to an integer with RoundToInt, so 2.6 becomes 3.
int64_t Int(RValue* args, int i) { return RoundToInt(args[i].real); }

// Hands pending UI messages to the platform, which can update g_Input before it is read or
// cleared.
void ProcessMessages() { platform::UI().ProcessMessages(); }

// Keys 0 (no key) and 1 (any key) ask about all keys at once.
double CheckKey(const std::array<bool, 256>& flags, int64_t key) {
  // Key 1 is true when any flag is set, and key 0 when none is. With nothing held, (0 == 1) ==
  // false gives 1 for key 0 and 0 for key 1.
  if (key == 0 || key == 1) {
    bool any = false;
    for (bool f : flags) any |= f;
    return (key == 1) == any ? 1 : 0;
  }
  // Negative codes and codes above 255 read as not held, and so does any code outside the array.
  if (key < 2 || key > 255) return 0;
  return flags[static_cast<size_t>(key)] ? 1 : 0;
}

// Buttons -1 (any) and 0 (none) ask about all three.
double CheckButton(const std::array<bool, 4>& flags, int64_t button) {
  // Button -1 is true when any of buttons 1 to 3 is set, and button 0 when none is; flags[0] is
  // never consulted.
  if (button == -1 || button == 0) {
    const bool any = flags[1] || flags[2] || flags[3];
    return (button == -1) == any ? 1 : 0;
  }
  if (button < 1 || button > 3) return 0;
  return flags[static_cast<size_t>(button)] ? 1 : 0;
}

void F_KeyboardCheck(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  SetReal(r, CheckKey(g_Input.keyHeld, Int(args, 0)));
}
void F_KeyboardCheckPressed(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  SetReal(r, CheckKey(g_Input.keyPressed, Int(args, 0)));
}
void F_KeyboardCheckReleased(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  SetReal(r, CheckKey(g_Input.keyReleased, Int(args, 0)));
}
void F_KeyboardCheckDirect(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  const int64_t key = Int(args, 0);
  // Reads the platform's live key state, not the per-step flags in g_Input.
  SetReal(r, key >= 0 && key <= 255 && platform::AsyncKeyState(static_cast<int>(key)) ? 1 : 0);
}

void F_KeyboardSetMap(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  const int64_t from = Int(args, 0);
  // Map sources outside 0 to 255 are ignored.
  if (from >= 0 && from <= 255) g_Input.keyMap[static_cast<size_t>(from)] = args::Int(args[1]);
}
void F_KeyboardGetMap(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  const int64_t key = Int(args, 0);
  // A key outside the map range comes back as itself.
  SetReal(r, key >= 0 && key <= 255 ? g_Input.keyMap[static_cast<size_t>(key)] : static_cast<double>(key));
}
void F_KeyboardUnsetMap(CInstance*, CInstance*, int32_t, RValue&, RValue*) { g_Input.ResetKeyMap(); }

void F_KeyboardGetNumlock(CInstance*, CInstance*, int32_t, RValue& r, RValue*) {
  SetReal(r, platform::NumLockOn() ? 1 : 0);
}
void F_KeyboardSetNumlock(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The platform has no direct setter here, so the state is flipped by posting a press and release
  // of key 144, and only when it differs from the wanted state.
  if (platform::NumLockOn() == (args::Flag(args[0]))) return;
  platform::PostKey(144, true);
  platform::PostKey(144, false);
}
void F_KeyboardKeyPress(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  const int64_t key = Int(args, 0);
  if (key >= 0 && key <= 255) platform::PostKey(static_cast<int>(key), true);
}
void F_KeyboardKeyRelease(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  const int64_t key = Int(args, 0);
  if (key >= 0 && key <= 255) platform::PostKey(static_cast<int>(key), false);
}
void F_KeyboardClear(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Messages are handled first, so input that is already queued reaches the flags before they are
  // cleared.
  ProcessMessages();
  const int64_t key = Int(args, 0);
  if (key < 0 || key > 255) return;
  const size_t k = static_cast<size_t>(key);
  g_Input.keyHeld[k] = g_Input.keyPressed[k] = g_Input.keyReleased[k] = false;
}

// Waits, handling messages, until `done` says so. A headless run whose
// input is over gives up rather than wait forever.
template <typename Done>
void WaitUntil(Done done) {
  // Each round handles messages, then checks `done`, then waits up to 50 ms for input. It returns
  // as soon as WaitForInput reports nothing more to wait for.
  const bool headless = platform::UI().IsHeadless();
  for (;;) {
    ProcessMessages();
    if (done()) return;
    if (!platform::WaitForInput(50, headless)) return;
  }
}

void F_KeyboardWait(CInstance*, CInstance*, int32_t, RValue&, RValue*) {
  // Reset first, so only a key that arrives during the wait can end it.
  g_Input.keyboardLastKey = 0;
  WaitUntil([] { return g_Input.keyboardLastKey != 0; });
}

void F_MouseCheckButton(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  SetReal(r, CheckButton(g_Input.mouseHeld, Int(args, 0)));
}
void F_MouseCheckButtonPressed(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  SetReal(r, CheckButton(g_Input.mousePressed, Int(args, 0)));
}
void F_MouseCheckButtonReleased(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  SetReal(r, CheckButton(g_Input.mouseReleased, Int(args, 0)));
}
void F_MouseClear(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  ProcessMessages();
  const int64_t b = Int(args, 0);
  if (b < 1 || b > 3) return;
  const size_t i = static_cast<size_t>(b);
  g_Input.mouseHeld[i] = g_Input.mousePressed[i] = g_Input.mouseReleased[i] = false;
}
void F_MouseWait(CInstance*, CInstance*, int32_t, RValue&, RValue*) {
  // Reset first, so only a button that arrives during the wait can end it.
  g_Input.mouseLastButton = 0;
  WaitUntil([] { return g_Input.mouseLastButton != 0; });
}

void F_IoClear(CInstance*, CInstance*, int32_t, RValue&, RValue*) {
  ProcessMessages();
  g_Input.Clear();
}
void F_IoHandle(CInstance*, CInstance*, int32_t, RValue&, RValue*) { ProcessMessages(); }

// Joystick id 2 is the second joystick, every other id the first.
int JoystickIndex(RValue* args) { return Int(args, 0) == 2 ? 1 : 0; }

void F_JoystickExists(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  platform::JoystickPosition p;
  SetReal(r, platform::QueryJoystick(JoystickIndex(args), p) ? 1 : 0);
}

template <size_t Axis>
void F_JoystickAxis(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  platform::JoystickPosition p;
  if (!platform::QueryJoystick(JoystickIndex(args), p)) return;
  // Maps the raw axis onto about -1 to 1: raw 0 gives -1, 32767 gives 0 and 65534 gives 1. With no
  // joystick, r is left as it was.
  SetReal(r, static_cast<double>(p.axes[Axis]) / 32767.0 - 1.0);
}

void F_JoystickDirection(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  platform::JoystickPosition p;
  if (!platform::QueryJoystick(JoystickIndex(args), p)) {
    // No joystick answers as a centred stick.
    SetReal(r, 101);
    return;
  }
  const uint32_t x = p.axes[0], y = p.axes[1];
  // Columns 1, 2 and 3 run left to right, and rows 6, 3 and 0 run from low y to high. The sum
  // added to 96 is a keypad digit code laid out like the stick: low x with low y gives 96+1+6 =
  // 103 ("Keypad 7"), and centred gives 101.
  const int column = x < 20000 ? 1 : (x > 44000 ? 3 : 2);
  const int row = y <= 19999 ? 6 : (y < 44001 ? 3 : 0);
  SetReal(r, 96 + column + row);
}

void F_JoystickCheckButton(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  const int64_t button = Int(args, 1);
  platform::JoystickPosition p;
  if (button < 1 || button > 32 || !platform::QueryJoystick(JoystickIndex(args), p)) return;
  // Button n is bit n-1 of the mask, so button 1 is bit 0. Buttons outside 1 to 32, or a missing
  // joystick, leave r as it was.
  SetReal(r, (p.buttons >> (button - 1)) & 1u ? 1 : 0);
}

void F_JoystickPov(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  platform::JoystickPosition p;
  // Values above 36000 read as no direction. Otherwise the value is in hundredths of a degree, so
  // 9000 gives 90.
  if (!platform::QueryJoystick(JoystickIndex(args), p) || p.pov > 36000) {
    SetReal(r, -1);
    return;
  }
  SetReal(r, p.pov / 100.0);
}

void F_JoystickName(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  platform::JoystickCaps caps;
  // A joystick whose capabilities cannot be read gets an empty name.
  r = RValue(RString(platform::QueryJoystickCaps(JoystickIndex(args), caps) ? caps.name : std::string()));
}
void F_JoystickAxes(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  platform::JoystickCaps caps;
  // When the capabilities cannot be read, r is left as it was; the same holds for
  // joystick_buttons.
  if (platform::QueryJoystickCaps(JoystickIndex(args), caps)) SetReal(r, caps.axes);
}
void F_JoystickButtons(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  platform::JoystickCaps caps;
  if (platform::QueryJoystickCaps(JoystickIndex(args), caps)) SetReal(r, caps.buttons);
}
void F_JoystickHasPov(CInstance*, CInstance*, int32_t, RValue& r, RValue* args) {
  platform::JoystickCaps caps;
  SetReal(r, platform::QueryJoystickCaps(JoystickIndex(args), caps) && caps.hasPov ? 1 : 0);
}

}  // namespace

// Each call enters the name, the handler and the argument count.
void RegisterInputFunctions() {
  RegisterFunction("keyboard_check", F_KeyboardCheck, 1);
  RegisterFunction("keyboard_check_pressed", F_KeyboardCheckPressed, 1);
  RegisterFunction("keyboard_check_released", F_KeyboardCheckReleased, 1);
  RegisterFunction("keyboard_check_direct", F_KeyboardCheckDirect, 1);
  RegisterFunction("keyboard_set_map", F_KeyboardSetMap, 2);
  RegisterFunction("keyboard_get_map", F_KeyboardGetMap, 1);
  RegisterFunction("keyboard_unset_map", F_KeyboardUnsetMap, 0);
  RegisterFunction("keyboard_get_numlock", F_KeyboardGetNumlock, 0);
  RegisterFunction("keyboard_set_numlock", F_KeyboardSetNumlock, 1);
  RegisterFunction("keyboard_key_press", F_KeyboardKeyPress, 1);
  RegisterFunction("keyboard_key_release", F_KeyboardKeyRelease, 1);
  RegisterFunction("keyboard_clear", F_KeyboardClear, 1);
  RegisterFunction("keyboard_wait", F_KeyboardWait, 0);
  RegisterFunction("mouse_check_button", F_MouseCheckButton, 1);
  RegisterFunction("mouse_check_button_pressed", F_MouseCheckButtonPressed, 1);
  RegisterFunction("mouse_check_button_released", F_MouseCheckButtonReleased, 1);
  RegisterFunction("mouse_clear", F_MouseClear, 1);
  RegisterFunction("mouse_wait", F_MouseWait, 0);
  RegisterFunction("io_clear", F_IoClear, 0);
  RegisterFunction("io_handle", F_IoHandle, 0);
  RegisterFunction("joystick_exists", F_JoystickExists, 1);
  // The template argument picks the axis slot, from 0 for x through 5 for v.
  RegisterFunction("joystick_xpos", F_JoystickAxis<0>, 1);
  RegisterFunction("joystick_ypos", F_JoystickAxis<1>, 1);
  RegisterFunction("joystick_zpos", F_JoystickAxis<2>, 1);
  RegisterFunction("joystick_rpos", F_JoystickAxis<3>, 1);
  RegisterFunction("joystick_upos", F_JoystickAxis<4>, 1);
  RegisterFunction("joystick_vpos", F_JoystickAxis<5>, 1);
  RegisterFunction("joystick_direction", F_JoystickDirection, 1);
  RegisterFunction("joystick_check_button", F_JoystickCheckButton, 2);
  RegisterFunction("joystick_pov", F_JoystickPov, 1);
  RegisterFunction("joystick_name", F_JoystickName, 1);
  RegisterFunction("joystick_axes", F_JoystickAxes, 1);
  RegisterFunction("joystick_buttons", F_JoystickButtons, 1);
  RegisterFunction("joystick_has_pov", F_JoystickHasPov, 1);
}
