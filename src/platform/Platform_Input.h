// Keyboard, mouse and joystick as the engine sees them: a stream of input
// messages in the game's own terms, and a few queries answered on demand.
//
// The engine relies on these promises:
// - Every message reaches the installed sink only from inside
//   `PumpInput` (called by each back-end's ProcessMessages), on the one
//   thread that runs the game, in the order the messages arose.
// - Keys are the virtual-key codes games use (65 'A', 37 left arrow, 112
//   F1 ...). The shift, control and alt keys arrive as the generic codes
//   16, 17 and 18; the left and right variants (160 to 165) exist only
//   for the direct key state. Characters are 8-bit (Windows-1252).
// - Mouse positions are pixels of the game window's client area; buttons
//   are 1 left, 2 right, 3 middle.
// - With no joystick attached every joystick query fails.
// - A headless run gets its input only from a replay (see CInputReplay)
//   and from keys the game itself posts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Receives the input messages; the engine's input state implements it.
class IInputSink {
public:
  virtual ~IInputSink() = default;
  virtual void OnKey(int vk, bool down) = 0;
  virtual void OnChar(uint8_t ch) = 0;
  virtual void OnMouseMove(int x, int y) = 0;
  virtual void OnMouseButton(int button, bool down) = 0;
  virtual void OnWheel(bool up) = 0;
  // The user asked to close the game window.
  virtual void OnCloseRequest() = 0;
};

// The sink that messages go to; messages without a sink are dropped.
void SetInputSink(IInputSink* sink);

// Hands one message to the sink, keeping the direct key state up to date.
// Back-ends and the replay deliver through these.
void DeliverKey(int vk, bool down);
void DeliverChar(uint8_t ch);
void DeliverMouseMove(int x, int y);
void DeliverMouseButton(int button, bool down);
void DeliverWheel(bool up);
void DeliverCloseRequest();

// Whether virtual key `vk` is down now, or went down since the previous
// query of the same key (the query forgets that). Codes outside 0 to 255
// are never down.
bool AsyncKeyState(int vk);
// Num Lock is toggled on and its key is not held.
bool NumLockOn();
// Queues a key-down or key-up as if the keyboard had sent it; it arrives
// at the next PumpInput.
void PostKey(int vk, bool down);
// Forgets the direct key state, the posted keys and the Num Lock toggle
// (for tests).
void ResetKeyState();

// A joystick's state: axes x, y, z, r, u, v from 0 to 65535 (32767 is the
// centre), the buttons as a bit mask (bit 0 is button 1), and the
// point-of-view angle in hundredths of a degree, kPovCentred when the hat
// is centred.
constexpr uint32_t kPovCentred = 65535;
struct JoystickPosition {
  std::array<uint32_t, 6> axes{32767, 32767, 32767, 32767, 32767, 32767};
  uint32_t buttons = 0;
  uint32_t pov = kPovCentred;
};
struct JoystickCaps {
  std::string name;
  int axes = 0;
  int buttons = 0;
  bool hasPov = false;
};
// Joystick 0 is the first, 1 the second. False when it does not answer.
bool QueryJoystick(int index, JoystickPosition& out);
bool QueryJoystickCaps(int index, JoystickCaps& out);

// Input replayed from a text file, one message a line:
//   STEP key down VK | STEP key up VK     (VK a number or a letter/digit)
//   STEP char CODE | STEP text WORDS...    (one or more typed characters)
//   STEP mouse X Y                         (move, window pixels)
//   STEP button down B | STEP button up B  (1/left 2/right 3/middle)
//   STEP wheel up | STEP wheel down
//   STEP close                             (close the window)
//   STEP joystick ID axes X Y | ... button B down|up | ... pov DEG|centre
// A message for step N arrives where messages are processed before step N
// (the first step is 1). Blank lines and lines starting with # are skipped.
struct ReplayMessage {
  enum Kind { Key, Char, Mouse, Button, Wheel, Close, JoyAxes, JoyButton, JoyPov };
  int64_t step = 0;
  Kind kind = Key;
  int a = 0;  // key, character, x, button, joystick id
  int b = 0;  // down (1/0), y, wheel up (1/0), axis x, joystick button
  int c = 0;  // axis y, joystick button down, pov
};

class CInputReplay {
public:
  // Reads a replay text; on a bad line, false with `error` naming it.
  static bool Parse(std::string_view text, CInputReplay& out, std::string& error);
  static bool Load(const std::string& path, CInputReplay& out, std::string& error);
  const std::vector<ReplayMessage>& Messages() const { return messages_; }
  // The seed of the random generator the recorded session ran with (a
  // "seed N" line), if the file says.
  std::optional<uint32_t> Seed() const { return seed_; }

private:
  std::vector<ReplayMessage> messages_;
  std::optional<uint32_t> seed_;
};

// Sets the input to replay (replacing any replay before). Nothing arrives
// until BeginInputReplay, so that the loading of the game and the entry
// into the first room, which clears the input, lose none of it.
void SetInputReplay(CInputReplay replay);
// The main loop is about to run its first step: the messages of step 1
// become due.
void BeginInputReplay();
// The main loop finished a step: the next step's messages become due.
void InputStepDone();

// Delivers the posted keys and the replayed messages that are due. Every
// back-end calls it from ProcessMessages.
void PumpInput();

// Records the session in the replay format: first "seed N", then every
// message that arrives from outside the game (the window's input and a
// replay's, not the keys the game posts itself) with the step it is for,
// and the joysticks' changes. Each step's lines are on disk when the next
// step begins. False when the file cannot be written.
bool StartInputRecording(const std::string& path, uint32_t seed);
void StopInputRecording();

// Blocks while the game waits for a key or a click (`milliseconds` at a
// time), letting time pass for the replay: the next replayed message
// arrives whatever its step. False when no input can ever arrive (a
// headless run whose replay is over), so that the wait gives up.
bool WaitForInput(int milliseconds, bool headless);

// The virtual-key code of an SDL key (its scancode and key symbol), 0 for
// keys that have none. The keypad gives editing keys while Num Lock is off.
int VirtualKeyFromSDL(int scancode, int keycode, bool numLock);
// The character of an SDL text-input text (UTF-8) as Windows-1252 bytes;
// characters that have no byte there are dropped.
std::string TextToAnsi(std::string_view utf8);

// The windowed back-end's part: takes the keyboard, text, mouse, wheel,
// joystick and window-close events off SDL's queue and delivers them.
void PumpSDLInput();

}  // namespace platform
