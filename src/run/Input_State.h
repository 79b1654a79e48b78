// The input state: which keys and mouse buttons are held, which were
// pressed or released since the last step, the last key, character and
// button, the typed string, the wheel, the mouse position and the key map.
// The game window's input messages write it between steps; game code reads
// it through the built-in variables and functions, and the keyboard, mouse
// and joystick phases of the step raise their events from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Platform_Input.h"

// The longest typed string kept before a new character is added.
constexpr size_t kKeyboardStringLimit = 1024;

struct CInputState {
  // Keys by virtual-key code after the key map.
  std::array<bool, 256> keyHeld{};
  std::array<bool, 256> keyPressed{};
  std::array<bool, 256> keyReleased{};
  int32_t keyboardKey = 0;      // the key held now (the last pressed), 0 for none
  int32_t keyboardLastKey = 0;  // the last key pressed
  uint8_t keyboardLastChar = 0;  // the last character typed, 0 for none
  std::string keyboardString;   // the characters typed (Windows-1252)
  // Every key code from the window is replaced by keyMap[code].
  std::array<int32_t, 256> keyMap{};

  // Mouse buttons 1 left, 2 right, 3 middle (index 0 unused).
  std::array<bool, 4> mouseHeld{};
  std::array<bool, 4> mousePressed{};
  std::array<bool, 4> mouseReleased{};
  int32_t mouseButton = 0;
  int32_t mouseLastButton = 0;
  bool wheelUp = false;
  bool wheelDown = false;
  // The mouse in pixels of the game window.
  int windowX = 0;
  int windowY = 0;
  // The room position of the mouse in this step's mouse phase and in the
  // one before.
  double roomX = 0;
  double roomY = 0;
  double previousRoomX = 0;
  double previousRoomY = 0;

  CInputState() { ResetKeyMap(); }
  void ResetKeyMap();

  // The window's messages.
  void KeyDown(int code);
  void KeyUp(int code);
  void Char(uint8_t ch);
  void MouseDown(int button);
  void MouseUp(int button);
  void MouseMove(int x, int y);
  void Wheel(bool up);
  // Closing the window is refused and counts as Escape held down.
  void CloseRequest();

  // Forgets all input (room entry, F1, loading a game, io_clear); the key
  // map and the mouse position stay.
  void Clear();
  // The end of a step: pressed, released and wheel flags go.
  void ClearStepFlags();
};

extern CInputState g_Input;

// The room position of a window position (through the views of the
// current room). False when the position is outside every view; the
// position is then still the best guess.
bool WindowToRoom(int windowX, int windowY, double& roomX, double& roomY);
// The room position of the mouse now.
void MouseRoomPosition(double& roomX, double& roomY);

// Forgets all input, and the end-of-step flags (the main loop's names).
void ClearInputState();
void ClearStepInput();

// The sink that feeds the window's messages into g_Input.
platform::IInputSink& InputSink();
// Connects the window's messages to the input state.
void InstallInputSink();

// Registers mouse_x, mouse_y, mouse_button, mouse_lastbutton, keyboard_key,
// keyboard_lastkey, keyboard_lastchar and keyboard_string, in that order.
void RegisterInputVariables();
// Registers the keyboard, mouse, joystick and io_ functions.
void RegisterInputFunctions();

// The keyboard, joystick and mouse phases of the step.
void KeyboardEvents();
void JoystickEvents();
void MouseEvents();
