// The keyboard, joystick and mouse phases of the step: the events that the
// input state raises once per step.
#include "motion/Motion_Collision.h"
#include "resources/Object_Main.h"
#include "run/Event_Main.h"
#include "run/Input_State.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"

namespace {

// Mouse event numbers.
constexpr int32_t kMouseNoButton = 3;
constexpr int32_t kMouseEnter = 10;
constexpr int32_t kMouseLeave = 11;
constexpr int32_t kMouseAnyPressed = 12;
constexpr int32_t kMouseAnyReleased = 13;
constexpr int32_t kJoystickLeft = 16;  // then right, up, down
constexpr int32_t kJoystickButton1 = 21;
constexpr int32_t kJoystickSecondOffset = 15;
constexpr int32_t kWheelUp = 60;
constexpr int32_t kWheelDown = 61;
// Joystick axes beyond these count as pushed.
constexpr uint32_t kStickLow = 20000;
constexpr uint32_t kStickHigh = 44000;
// The lowest key code that raises events of its own.
constexpr int32_t kFirstEventKey = 8;

bool Pending() { return g_PendingChange != kPendingNone; }

// Raises the event for every key whose flag is set, then the no-key (0) or
// any-key (1) event.
void RaiseKeys(int32_t type, const std::array<bool, 256>& a, const std::array<bool, 256>* b) {
  bool any = false;
  for (int32_t k = kFirstEventKey; k < 256; ++k) {
    const size_t i = static_cast<size_t>(k);
    if (!a[i] && !(b && (*b)[i])) continue;
    any = true;
    DispatchEvent(type, k);
  }
  DispatchEvent(type, any ? 1 : 0);
}

// The mouse event on the instances of its list whose shape contains the
// point.
template <typename Test>
void DispatchWhere(int32_t number, Test test) {
  for (int32_t object : EventObjects(EV_MOUSE, number)) {
    // Looked up each time: a mouse event that (de)activates instances
    // builds the instance lists anew.
    for (size_t k = 0; k < g_Room->ExactlyOf(object).size(); ++k) {
      if (Pending()) return;
      CInstance* instance = g_Room->ExactlyOf(object)[k];
      if (!instance->marked_deleted && test(*instance))
        PerformEvent(instance, instance, instance->object_index, EV_MOUSE, number);
    }
  }
}

void DispatchUnderMouse(int32_t number) {
  const double x = g_Input.roomX;
  const double y = g_Input.roomY;
  DispatchWhere(number, [x, y](const CInstance& i) { return CollidesPoint(i, x, y, true); });
}

}  // namespace

void KeyboardEvents() {
  RaiseKeys(EV_KEYBOARD, g_Input.keyHeld, &g_Input.keyPressed);
  if (Pending()) return;
  RaiseKeys(EV_KEYPRESS, g_Input.keyPressed, nullptr);
  if (Pending()) return;
  RaiseKeys(EV_KEYRELEASE, g_Input.keyReleased, nullptr);
}

void JoystickEvents() {
  for (int index = 0; index < 2; ++index) {
    platform::JoystickPosition p;
    if (!platform::QueryJoystick(index, p)) continue;
    const int32_t offset = index * kJoystickSecondOffset;
    if (p.axes[0] < kStickLow) DispatchEvent(EV_MOUSE, kJoystickLeft + offset);
    if (p.axes[0] > kStickHigh) DispatchEvent(EV_MOUSE, kJoystickLeft + 1 + offset);
    if (p.axes[1] < kStickLow) DispatchEvent(EV_MOUSE, kJoystickLeft + 2 + offset);
    if (p.axes[1] > kStickHigh) DispatchEvent(EV_MOUSE, kJoystickLeft + 3 + offset);
    for (int32_t b = 0; b < 8; ++b)
      if (p.buttons & (1u << b)) DispatchEvent(EV_MOUSE, kJoystickButton1 + b + offset);
    if (Pending()) return;
  }
}

void MouseEvents() {
  g_Input.previousRoomX = g_Input.roomX;
  g_Input.previousRoomY = g_Input.roomY;
  MouseRoomPosition(g_Input.roomX, g_Input.roomY);

  bool anyHeld = false;
  for (int32_t b = 1; b <= 3; ++b) {
    const size_t i = static_cast<size_t>(b);
    if (!g_Input.mouseHeld[i] && !g_Input.mousePressed[i]) continue;
    anyHeld = true;
    DispatchUnderMouse(b - 1);
    DispatchEvent(EV_MOUSE, b + 49);
  }
  if (!anyHeld) DispatchUnderMouse(kMouseNoButton);
  for (int32_t b = 1; b <= 3; ++b) {
    if (!g_Input.mousePressed[static_cast<size_t>(b)]) continue;
    DispatchUnderMouse(b + 3);
    DispatchEvent(EV_MOUSE, kMouseAnyPressed);
    DispatchEvent(EV_MOUSE, b + 52);
  }
  for (int32_t b = 1; b <= 3; ++b) {
    if (!g_Input.mouseReleased[static_cast<size_t>(b)]) continue;
    DispatchUnderMouse(b + 6);
    DispatchEvent(EV_MOUSE, kMouseAnyReleased);
    DispatchEvent(EV_MOUSE, b + 55);
  }
  const double x = g_Input.roomX, y = g_Input.roomY;
  const double px = g_Input.previousRoomX, py = g_Input.previousRoomY;
  DispatchWhere(kMouseEnter, [=](const CInstance& i) {
    return CollidesPoint(i, x, y, true) && !CollidesPoint(i, px, py, true);
  });
  DispatchWhere(kMouseLeave, [=](const CInstance& i) {
    return CollidesPoint(i, px, py, true) && !CollidesPoint(i, x, y, true);
  });
  if (g_Input.wheelUp) DispatchEvent(EV_MOUSE, kWheelUp);
  if (g_Input.wheelDown) DispatchEvent(EV_MOUSE, kWheelDown);
}
