/*
 * Turns an event (type, number) into the readable name shown for it. EventName picks a phrase for
 * each of the types 0 to 10. For keyboard, mouse and other events it asks the helpers here to name
 * the number, and for collisions it asks ObjectName. Numbers the helpers do not know come out as
 * "<unknown>", and an unknown type gives the whole "<Unknown Event>".
 */
#include "run/Event_Name.h"

#include "resources/Resource_Names.h"

namespace {

// Named keys are matched first. The remaining codes are then tried in ranges, and anything left
// over is "<unknown>".
std::string KeyName(int32_t key) {
  switch (key) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
  }
  // Digit and letter codes are their own ASCII characters, so 65 gives "A-key" and 48 gives
  // "0-key".
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return std::string(1, static_cast<char>(key)) + "-key";
  // The keypad digits run from 96, so 100 gives "Keypad 4".
  if (key >= 96 && key <= 105) return "Keypad " + std::to_string(key - 96);
  // The function keys start at 112, so 112 gives "F1" and 123 gives "F12".
  if (key >= 112 && key <= 123) return "F" + std::to_string(key - 111);
  return "<unknown>";
}

// 0 to 11 index kButtons directly. Then come two joystick blocks of the same shape, then the
// global buttons and the wheel.
std::string MouseName(int32_t n) {
  static const char* kButtons[] = {"Left Button",    "Right Button",    "Middle Button",   "No Button",
                                   "Left Pressed",   "Right Pressed",   "Middle Pressed",  "Left Released",
                                   "Right Released", "Middle Released", "Mouse Enter",     "Mouse Leave"};
  static const char* kDirections[] = {"Left", "Right", "Up", "Down"};
  static const char* kGlobal[] = {"Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
                                  "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
                                  "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
  if (n >= 0 && n <= 11) return kButtons[n];
  for (int stick = 1; stick <= 2; ++stick) {
    // Each joystick block has four directions at base to base+3 and buttons at base+5 to base+12;
    // base+4 has no name. For stick 1, 21 gives "Joystick 1 Button 1" (21-16-4) and 35 gives
    // "Joystick 2 Left".
    int32_t base = stick == 1 ? 16 : 31;
    std::string prefix = "Joystick " + std::to_string(stick) + " ";
    if (n >= base && n <= base + 3) return prefix + kDirections[n - base];
    if (n >= base + 5 && n <= base + 12) return prefix + "Button " + std::to_string(n - base - 4);
  }
  // 50 to 58 index kGlobal from 0, so 53 gives "Glob Left Pressed".
  if (n >= 50 && n <= 58) return kGlobal[n - 50];
  if (n == 60) return "Mouse Wheel Up";
  if (n == 61) return "Mouse Wheel Down";
  return "<unknown>";
}

std::string OtherName(int32_t n) {
  static const char* kNames[] = {"Outside Room", "Intersect Boundary", "Game Start",    "Game End",
                                 "Room Start",   "Room End",           "No More Lives", "Animation End",
                                 "End Of Path",  "No More Health"};
  if (n >= 0 && n <= 9) return kNames[n];
  // Sixteen user events follow the named ones, so 10 gives "User Defined 0" and 25 gives "User
  // Defined 15".
  if (n >= 10 && n <= 25) return "User Defined " + std::to_string(n - 10);
  return "<unknown>";
}

}  // namespace

std::string EventName(int32_t type, int32_t number) {
  switch (type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: return "Alarm Event for alarm " + std::to_string(number);
    case 3: {
      // Step number 1 puts "Begin" before " Step Event" and 2 puts "End" there; 0 adds no word.
      const char* step = number == 0 ? "" : number == 1 ? "Begin" : number == 2 ? "End" : "<unknown>";
      return std::string(step) + " Step Event";
    }
    // The number of a collision event is the other object, so it is named through ObjectName.
    case 4: return "Collision Event with object " + ObjectName(number);
    case 5: return "Keyboard Event for " + KeyName(number) + " Key";
    case 6: return "Mouse Event for " + MouseName(number);
    case 7: return "Other Event: " + OtherName(number);
    case 8: return "Draw Event";
    case 9: return "Key Press Event for " + KeyName(number) + " Key";
    case 10: return "Key Release Event for " + KeyName(number) + " Key";
    default: return "<Unknown Event>";
  }
}
