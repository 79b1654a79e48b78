/*
 * Turns the window's input messages into the shared input state g_Input and lets game code read
 * and write it. Messages arrive through CStateSink, which InstallInputSink hands to the platform.
 * Each message updates held, pressed and released flags, the last key, button and character, the
 * typed string or the window mouse position. The pressed, released and wheel flags last only until
 * ClearStepFlags at the end of a step, while Clear forgets everything except the key map and mouse
 * position. The built-in variables registered here work on the same fields, with mouse_x and
 * mouse_y going through WindowToRoom.
 */
#include "run/Input_State.h"

#include "code/Variable_Main.h"
#include "code/Variable_Value.h"
#include "run/Run_Global.h"
#include "runner/Runner_Hooks.h"
#include "runner/Support_Number.h"

CInputState g_Input;

void CInputState::ResetKeyMap() {
  // Identity map: window code k stands for key k until game code remaps it.
  for (size_t k = 0; k < keyMap.size(); ++k) keyMap[k] = static_cast<int32_t>(k);
}

void CInputState::KeyDown(int code) {
  if (code < 0 || code > 255) return;
  const int32_t k = keyMap[static_cast<size_t>(code)];
  // A mapped value outside 0 to 255 drops the message, so a key map entry of -1 silences that key.
  if (k < 0 || k > 255) return;
  const size_t i = static_cast<size_t>(k);
  keyboardKey = k;
  keyboardLastKey = k;
  // A key repeating while held is pressed once.
  if (!keyHeld[i]) keyPressed[i] = true;
  keyHeld[i] = true;
}

void CInputState::KeyUp(int code) {
  if (code < 0 || code > 255) return;
  const int32_t k = keyMap[static_cast<size_t>(code)];
  if (k < 0 || k > 255) return;
  const size_t i = static_cast<size_t>(k);
  // Only releasing the current key clears keyboardKey: hold A, then B, release A, and keyboardKey
  // stays B.
  if (k == keyboardKey) keyboardKey = 0;
  keyHeld[i] = false;
  keyReleased[i] = true;
}

void CInputState::Char(uint8_t ch) {
  keyboardLastChar = ch;
  // Trimming to the last kKeyboardStringLimit characters happens before the new one is added, so
  // the string can reach 1025 characters; at 1030 the first 6 are erased.
  if (keyboardString.size() > kKeyboardStringLimit)
    keyboardString.erase(0, keyboardString.size() - kKeyboardStringLimit);
  // Byte 8 is backspace and removes one character; other bytes below 32 only change
  // keyboardLastChar.
  if (ch == 8) {
    if (!keyboardString.empty()) keyboardString.pop_back();
  } else if (ch > 31) {
    keyboardString += static_cast<char>(ch);
  }
}

void CInputState::MouseDown(int button) {
  if (button < 1 || button > 3) return;
  mouseButton = button;
  mouseLastButton = button;
  mouseHeld[static_cast<size_t>(button)] = true;
  // Unlike keys, every button-down sets the pressed flag, with no check of the held flag.
  mousePressed[static_cast<size_t>(button)] = true;
}

void CInputState::MouseUp(int button) {
  if (button < 1 || button > 3) return;
  // Any button's release sets mouseButton to 0, even while another button is still held.
  mouseButton = 0;
  mouseHeld[static_cast<size_t>(button)] = false;
  mouseReleased[static_cast<size_t>(button)] = true;
}

void CInputState::MouseMove(int x, int y) {
  windowX = x;
  windowY = y;
}

// Each direction has its own flag, so one step can see both.
void CInputState::Wheel(bool up) { (up ? wheelUp : wheelDown) = true; }

void CInputState::CloseRequest() {
  // Escape is held but not pressed: it stays held until a real key-up.
  keyHeld[27] = true;
  keyboardKey = 27;
  keyboardLastKey = 27;
}

void CInputState::Clear() {
  keyboardString.clear();
  keyboardKey = 0;
  keyboardLastKey = 0;
  keyboardLastChar = 0;
  keyHeld.fill(false);
  keyPressed.fill(false);
  keyReleased.fill(false);
  mouseButton = 0;
  mouseLastButton = 0;
  mouseHeld.fill(false);
  mousePressed.fill(false);
  mouseReleased.fill(false);
  wheelUp = false;
  wheelDown = false;
}

void CInputState::ClearStepFlags() {
  keyPressed.fill(false);
  keyReleased.fill(false);
  mousePressed.fill(false);
  mouseReleased.fill(false);
  wheelUp = false;
  wheelDown = false;
}

// The result of WindowToRoom is not checked; outside every view its best-guess position is used.
void MouseRoomPosition(double& roomX, double& roomY) { WindowToRoom(g_Input.windowX, g_Input.windowY, roomX, roomY); }

// The old names the main loop uses.
void ClearInputState() { g_Input.Clear(); }
void ClearStepInput() { g_Input.ClearStepFlags(); }

namespace {

// Forwards each platform callback to the matching g_Input method, choosing the down or up form by
// the flag.
class CStateSink final : public platform::IInputSink {
public:
  void OnKey(int vk, bool down) override { down ? g_Input.KeyDown(vk) : g_Input.KeyUp(vk); }
  void OnChar(uint8_t ch) override { g_Input.Char(ch); }
  void OnMouseMove(int x, int y) override { g_Input.MouseMove(x, y); }
  void OnMouseButton(int button, bool down) override { down ? g_Input.MouseDown(button) : g_Input.MouseUp(button); }
  void OnWheel(bool up) override { g_Input.Wheel(up); }
  void OnCloseRequest() override { g_Input.CloseRequest(); }
};

RValue Real(double v) { return RValue(v); }

void GetMouseX(CInstance*, int64_t, RValue& out) {
  double x, y;
  MouseRoomPosition(x, y);
  out = Real(x);
}
void GetMouseY(CInstance*, int64_t, RValue& out) {
  double x, y;
  MouseRoomPosition(x, y);
  out = Real(y);
}

// Variables that take a rounded value only within their range.
template <int32_t CInputState::*Field, int32_t Low, int32_t High>
void GetRanged(CInstance*, int64_t, RValue& out) {
  out = Real(g_Input.*Field);
}
template <int32_t CInputState::*Field, int32_t Low, int32_t High>
bool SetRanged(CInstance*, int64_t, const RValue& v) {
  // The value is rounded through RoundToInt; a result outside Low to High is ignored but still
  // reported as accepted, so setting mouse_button to 0 keeps the old button.
  const int64_t value = RoundToInt(v.real);
  if (value >= Low && value <= High) g_Input.*Field = static_cast<int32_t>(value);
  return true;
}

void GetLastChar(CInstance*, int64_t, RValue& out) {
  const char ch = static_cast<char>(g_Input.keyboardLastChar);
  // Character 0 reads as the empty string, any other byte as a one-character string.
  out = RValue(RString(ch ? std::string_view(&ch, 1) : std::string_view()));
}
bool SetLastChar(CInstance*, int64_t, const RValue& v) {
  // Only the first byte is taken; an empty string leaves the last character as it was.
  if (v.str.Size() > 0) g_Input.keyboardLastChar = static_cast<uint8_t>(v.str.Data()[0]);
  return true;
}
void GetKeyboardString(CInstance*, int64_t, RValue& out) { out = RValue(RString(g_Input.keyboardString)); }
bool SetKeyboardString(CInstance*, int64_t, const RValue& v) {
  // No length limit is applied here; the next Char call trims the string to kKeyboardStringLimit.
  g_Input.keyboardString.assign(v.str.Data(), v.str.Size());
  return true;
}

}  // namespace

platform::IInputSink& InputSink() {
  // A function-local static: one sink for the whole run, built on the first call, so the pointer
  // given to the platform stays valid.
  static CStateSink sink;
  return sink;
}

void InstallInputSink() { platform::SetInputSink(&InputSink()); }

void hooks::InstallInputHandlers() { InstallInputSink(); }

void RegisterInputVariables() {
  // The mouse position variables have no setter, so game code can only read them.
  RegisterBuiltinVariable("mouse_x", GetMouseX, nullptr);
  RegisterBuiltinVariable("mouse_y", GetMouseY, nullptr);
  RegisterBuiltinVariable("mouse_button", GetRanged<&CInputState::mouseButton, 1, 3>,
                          SetRanged<&CInputState::mouseButton, 1, 3>);
  RegisterBuiltinVariable("mouse_lastbutton", GetRanged<&CInputState::mouseLastButton, 1, 3>,
                          SetRanged<&CInputState::mouseLastButton, 1, 3>);
  RegisterBuiltinVariable("keyboard_key", GetRanged<&CInputState::keyboardKey, 0, 255>,
                          SetRanged<&CInputState::keyboardKey, 0, 255>);
  RegisterBuiltinVariable("keyboard_lastkey", GetRanged<&CInputState::keyboardLastKey, 0, 255>,
                          SetRanged<&CInputState::keyboardLastKey, 0, 255>);
  RegisterBuiltinVariable("keyboard_lastchar", GetLastChar, SetLastChar);
  RegisterBuiltinVariable("keyboard_string", GetKeyboardString, SetKeyboardString);
}
