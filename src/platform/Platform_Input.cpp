// Input messages: delivery to the engine, the direct key state, posted
// keys, replayed input, joysticks, and the translation of SDL's events.
#define SDL_MAIN_HANDLED
#include "platform/Platform_Input.h"
#include "platform/Platform_SDLRoute.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <charconv>
#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Platform_Font.h"

namespace platform {

namespace {

// Null until SetInputSink; the Deliver functions still record and note key state without it.
IInputSink* g_sink = nullptr;

// What the keyboard itself says, before any key map: held keys, keys that
// went down since their last query, and the Num Lock toggle.
std::array<bool, 256> g_down{};
// Set only when a key goes from up to down and cleared by AsyncKeyState, so a press released
// before the next query still reads as down once.
std::array<bool, 256> g_downSinceQuery{};
// Toggled by presses of key 144, which VirtualKeyFromSDL gives for Num Lock, and read from SDL's
// modifier state on the first PumpSDLInput.
bool g_numLock = false;
// Keys PostKey queued as key and down pairs, delivered by the next PumpInput.
std::deque<std::pair<int, bool>> g_posted;

// The replay and how far the game has come.
std::vector<ReplayMessage> g_replay;
size_t g_replayNext = 0;
bool g_replayBegun = false;
// Counts InputStepDone calls; the step under way is g_stepsDone + 1, the number both the recording
// and the replay use.
int64_t g_stepsDone = 0;

// The recording, when one is made: the file, whether keys the game posted
// are being delivered (those are not recorded), and the joysticks as last
// written.
std::FILE* g_record = nullptr;
bool g_deliveringPosted = false;
// Empty until the first step of a recording writes a joystick, so that step writes its whole
// state.
std::array<std::optional<JoystickPosition>, 2> g_recordedJoysticks;

void Record(const std::string& message) {
  if (!g_record || g_deliveringPosted) return;
  // After four finished steps, a down of key 65 is written 5 key down 65, which ParseLine reads
  // back and PumpInput delivers in step 5.
  std::fprintf(g_record, "%lld %s\n", static_cast<long long>(g_stepsDone + 1), message.c_str());
}

// Joysticks that exist only in a replay.
struct VirtualJoystick {
  // Set by any replayed message for the joystick and cleared only by SetInputReplay; while set,
  // QueryJoystick ignores a real joystick of that index.
  bool present = false;
  JoystickPosition position;
};
std::array<VirtualJoystick, 2> g_virtualJoysticks;

// Keys outside 0 to 255 are ignored. Only an up-to-down change toggles Num Lock and marks the key
// for AsyncKeyState; an up clears the held flag and leaves the mark.
void NoteKey(int vk, bool down) {
  if (vk < 0 || vk > 255) return;
  const size_t k = static_cast<size_t>(vk);
  if (down) {
    if (!g_down[k]) {
      g_downSinceQuery[k] = true;
      if (vk == 144) g_numLock = !g_numLock;
    }
    g_down[k] = true;
  } else {
    g_down[k] = false;
  }
}

void DeliverReplayed(const ReplayMessage& m) {
  switch (m.kind) {
    case ReplayMessage::Key: DeliverKey(m.a, m.b != 0); break;
    case ReplayMessage::Char: DeliverChar(static_cast<uint8_t>(m.a)); break;
    case ReplayMessage::Mouse: DeliverMouseMove(m.a, m.b); break;
    case ReplayMessage::Button: DeliverMouseButton(m.a, m.b != 0); break;
    case ReplayMessage::Wheel: DeliverWheel(m.a != 0); break;
    case ReplayMessage::Close: DeliverCloseRequest(); break;
    case ReplayMessage::JoyAxes: {
      VirtualJoystick& j = g_virtualJoysticks[static_cast<size_t>(m.a)];
      j.present = true;
      j.position.axes[0] = static_cast<uint32_t>(m.b);
      j.position.axes[1] = static_cast<uint32_t>(m.c);
      break;
    }
    case ReplayMessage::JoyButton: {
      VirtualJoystick& j = g_virtualJoysticks[static_cast<size_t>(m.a)];
      j.present = true;
      // Buttons 1 to 32 take bits 0 to 31: button 3 is 1u << 2, which is 4.
      const uint32_t bit = 1u << (m.b - 1);
      j.position.buttons = m.c ? (j.position.buttons | bit) : (j.position.buttons & ~bit);
      break;
    }
    case ReplayMessage::JoyPov: {
      VirtualJoystick& j = g_virtualJoysticks[static_cast<size_t>(m.a)];
      j.present = true;
      // ParseLine gives -1 for centre and degrees times 100 otherwise, so 90 becomes 9000, the
      // unit HatToPov uses.
      j.position.pov = m.b < 0 ? kPovCentred : static_cast<uint32_t>(m.b);
      break;
    }
  }
}

// ---- The replay text ----

bool ParseNumber(std::string_view text, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // A leading plus or space, trailing text or an empty word all fail.
  return ec == std::errc() && p == end && !text.empty();
}

// Both bounds are allowed; out is untouched on failure.
bool ParseRange(std::string_view text, int64_t low, int64_t high, int& out) {
  int64_t v;
  if (!ParseNumber(text, v) || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

// A key: its number, or a letter or digit standing for itself.
bool ParseKey(std::string_view text, int& out) {
  // A single letter or digit is that character's upper-case code, so a is 65 and 8 is 56; a key
  // below 10 needs a longer spelling such as 08.
  if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]))) {
    out = std::toupper(static_cast<unsigned char>(text[0]));
    return true;
  }
  return ParseRange(text, 0, 255, out);
}

bool ParseDownUp(std::string_view text, int& out) {
  if (text == "down") out = 1;
  else if (text == "up") out = 0;
  else return false;
  return true;
}

bool ParseButton(std::string_view text, int& out) {
  if (text == "left") out = 1;
  else if (text == "right") out = 2;
  else if (text == "middle") out = 3;
  else return ParseRange(text, 1, 3, out);
  return true;
}

// One line into messages; false for a line that says nothing sensible.
bool ParseLine(const std::string& line, std::vector<ReplayMessage>& out) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  // Words are split on any whitespace; a blank line or one whose first word starts with # gives no
  // message and succeeds.
  if (w.empty() || w[0][0] == '#') return true;
  ReplayMessage m;
  // Every message line starts with a step of 0 or more and has a kind word after it.
  if (!ParseNumber(w[0], m.step) || m.step < 0 || w.size() < 2) return false;
  const std::string& what = w[1];
  const size_t n = w.size();
  // The form is step, key, down or up, key; a holds the key and b is 1 for down.
  if (what == "key" && n == 4) {
    m.kind = ReplayMessage::Key;
    if (!ParseDownUp(w[2], m.b) || !ParseKey(w[3], m.a)) return false;
  } else if (what == "char" && n == 3) {
    m.kind = ReplayMessage::Char;
    if (!ParseRange(w[2], 0, 255, m.a)) return false;
  } else if (what == "text" && n >= 3) {
    // The rest of the line after the word, spaces kept.
    const size_t at = line.find("text") + 5;
    std::string typed = TextToAnsi(line.substr(std::min(at, line.size())));
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.pop_back();
    m.kind = ReplayMessage::Char;
    // Each byte becomes its own Char message of the same step: 12 text hi gives h and i at step
    // 12.
    for (char ch : typed) {
      m.a = static_cast<uint8_t>(ch);
      out.push_back(m);
    }
    return true;
  } else if (what == "mouse" && n == 4) {
    m.kind = ReplayMessage::Mouse;
    if (!ParseRange(w[2], -1000000, 1000000, m.a) || !ParseRange(w[3], -1000000, 1000000, m.b)) return false;
  } else if (what == "button" && n == 4) {
    m.kind = ReplayMessage::Button;
    if (!ParseDownUp(w[2], m.b) || !ParseButton(w[3], m.a)) return false;
  } else if (what == "wheel" && n == 3) {
    m.kind = ReplayMessage::Wheel;
    if (w[2] != "up" && w[2] != "down") return false;
    m.a = w[2] == "up";
  } else if (what == "close" && n == 2) {
    m.kind = ReplayMessage::Close;
  } else if (what == "joystick" && n >= 4) {
    if (!ParseRange(w[2], 1, 2, m.a)) return false;
    m.a -= 1;
    const std::string& part = w[3];
    if (part == "axes" && n == 6) {
      m.kind = ReplayMessage::JoyAxes;
      if (!ParseRange(w[4], 0, 65535, m.b) || !ParseRange(w[5], 0, 65535, m.c)) return false;
    } else if (part == "button" && n == 6) {
      m.kind = ReplayMessage::JoyButton;
      if (!ParseRange(w[4], 1, 32, m.b) || !ParseDownUp(w[5], m.c)) return false;
    } else if (part == "pov" && n == 5) {
      m.kind = ReplayMessage::JoyPov;
      if (w[4] == "centre" || w[4] == "center") {
        m.b = -1;
      } else {
        if (!ParseRange(w[4], 0, 359, m.b)) return false;
        m.b *= 100;
      }
    } else {
      return false;
    }
  } else {
    return false;
  }
  out.push_back(m);
  return true;
}

// ---- SDL ----

bool g_sdlInputReady = false;
bool g_joystickInitFailed = false;
std::array<SDL_Joystick*, 2> g_joysticks{};

// Handles whose device is gone are dropped, then each empty slot i is filled with SDL device i
// when that many exist; only devices 0 and 1 are ever opened.
void OpenJoysticks() {
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < 2; ++i) {
    SDL_Joystick*& j = g_joysticks[static_cast<size_t>(i)];
    if (j && !SDL_JoystickGetAttached(j)) {
      SDL_JoystickClose(j);
      j = nullptr;
    }
    if (!j && i < count) j = SDL_JoystickOpen(i);
  }
}

// SDL answers joysticks only once the game window's back-end is up.
SDL_Joystick* SDLJoystick(int index) {
  // Null before the first PumpSDLInput, for an index other than 0 or 1, without SDL's joystick
  // part, or once the device is unplugged.
  if (!g_sdlInputReady || index < 0 || index > 1 || !SDL_WasInit(SDL_INIT_JOYSTICK)) return nullptr;
  SDL_Joystick* j = g_joysticks[static_cast<size_t>(index)];
  return j && SDL_JoystickGetAttached(j) ? j : nullptr;
}

// Hundredths of a degree clockwise from up; a centred hat or any other value is kPovCentred.
uint32_t HatToPov(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kPovCentred;
  }
}

// The left and right variants of shift, control and alt, which the
// direct key state knows apart.
int SidedKey(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT: return 160;
    case SDL_SCANCODE_RSHIFT: return 161;
    case SDL_SCANCODE_LCTRL: return 162;
    case SDL_SCANCODE_RCTRL: return 163;
    case SDL_SCANCODE_LALT: return 164;
    case SDL_SCANCODE_RALT: return 165;
    default: return 0;
  }
}

// Left shift down notes 160 in the direct state only, then delivers 16 through DeliverKey, so the
// engine sees one shift key while AsyncKeyState can tell both apart.
void TranslateKey(const SDL_KeyboardEvent& e) {
  const bool down = e.type == SDL_KEYDOWN;
  const int vk = VirtualKeyFromSDL(e.keysym.scancode, e.keysym.sym, g_numLock);
  if (vk == 0) return;
  if (const int sided = SidedKey(e.keysym.scancode)) NoteKey(sided, down);
  DeliverKey(vk, down);
  // Keys that type a control character, which text input leaves out.
  if (down && (vk == 8 || vk == 9 || vk == 13 || vk == 27)) DeliverChar(static_cast<uint8_t>(vk));
}

}  // namespace

void SetInputSink(IInputSink* sink) { g_sink = sink; }

// Records first, then updates the direct state, so the sink already sees the key as held or
// released.
void DeliverKey(int vk, bool down) {
  Record(std::string("key ") + (down ? "down " : "up ") + std::to_string(vk));
  NoteKey(vk, down);
  if (g_sink) g_sink->OnKey(vk, down);
}
void DeliverChar(uint8_t ch) {
  Record("char " + std::to_string(ch));
  if (g_sink) g_sink->OnChar(ch);
}
void DeliverMouseMove(int x, int y) {
  Record("mouse " + std::to_string(x) + " " + std::to_string(y));
  if (g_sink) g_sink->OnMouseMove(x, y);
}
void DeliverMouseButton(int button, bool down) {
  // Anything but 1 to 3 is dropped before it is recorded, such as the 0 that PumpSDLInput gives
  // other buttons.
  if (button < 1 || button > 3) return;
  Record("button " + std::string(down ? "down " : "up ") + std::to_string(button));
  if (g_sink) g_sink->OnMouseButton(button, down);
}
void DeliverWheel(bool up) {
  Record(up ? "wheel up" : "wheel down");
  if (g_sink) g_sink->OnWheel(up);
}
void DeliverCloseRequest() {
  Record("close");
  if (g_sink) g_sink->OnCloseRequest();
}

// Consumes the mark: a key pressed and released between two queries reads true once, then false.
bool AsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return false;
  const size_t k = static_cast<size_t>(vk);
  const bool result = g_down[k] || g_downSinceQuery[k];
  g_downSinceQuery[k] = false;
  return result;
}

bool NumLockOn() { return g_numLock && !g_down[144]; }

void PostKey(int vk, bool down) {
  // Not delivered until the next PumpInput; keys outside 0 to 255 are ignored.
  if (vk >= 0 && vk <= 255) g_posted.emplace_back(vk, down);
}

void ResetKeyState() {
  g_down.fill(false);
  g_downSinceQuery.fill(false);
  g_numLock = false;
  g_posted.clear();
}

bool QueryJoystick(int index, JoystickPosition& out) {
  if (index < 0 || index > 1) return false;
  const VirtualJoystick& v = g_virtualJoysticks[static_cast<size_t>(index)];
  if (v.present) {
    out = v.position;
    return true;
  }
  SDL_Joystick* j = SDLJoystick(index);
  if (!j) return false;
  out = JoystickPosition{};
  const int axes = std::min(SDL_JoystickNumAxes(j), 6);
  for (int a = 0; a < axes; ++a)
    out.axes[static_cast<size_t>(a)] = static_cast<uint32_t>(SDL_JoystickGetAxis(j, a) + 32768);
  const int buttons = std::min(SDL_JoystickNumButtons(j), 32);
  for (int b = 0; b < buttons; ++b)
    if (SDL_JoystickGetButton(j, b)) out.buttons |= 1u << b;
  if (SDL_JoystickNumHats(j) > 0) out.pov = HatToPov(SDL_JoystickGetHat(j, 0));
  return true;
}

bool QueryJoystickCaps(int index, JoystickCaps& out) {
  if (index < 0 || index > 1) return false;
  if (g_virtualJoysticks[static_cast<size_t>(index)].present) {
    // Two axes, 32 buttons and a hat: what the replay text can set.
    out = JoystickCaps{"Replayed joystick", 2, 32, true};
    return true;
  }
  SDL_Joystick* j = SDLJoystick(index);
  if (!j) return false;
  const char* name = SDL_JoystickName(j);
  out.name = name ? name : "";
  out.axes = std::max(SDL_JoystickNumAxes(j), 0);
  out.buttons = std::max(SDL_JoystickNumButtons(j), 0);
  out.hasPov = SDL_JoystickNumHats(j) > 0;
  return true;
}

bool CInputReplay::Parse(std::string_view text, CInputReplay& out, std::string& error) {
  std::vector<ReplayMessage> messages;
  std::istringstream in{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file written on Windows
    // The seed a recorded session ran with.
    if (line.rfind("seed ", 0) == 0) {
      char* end = nullptr;
      const unsigned long long seed = std::strtoull(line.c_str() + 5, &end, 10);
      if (end && *end == '\0' && end != line.c_str() + 5 && seed <= UINT32_MAX) {
        out.seed_ = static_cast<uint32_t>(seed);
        continue;
      }
    }
    if (!ParseLine(line, messages)) {
      error = "line " + std::to_string(number) + " is not an input message: " + line;
      return false;
    }
  }
  // Messages of one step keep the order of the file.
  std::stable_sort(messages.begin(), messages.end(),
                   [](const ReplayMessage& a, const ReplayMessage& b) { return a.step < b.step; });
  out.messages_ = std::move(messages);
  return true;
}

bool CInputReplay::Load(const std::string& path, CInputReplay& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), out, error);
}

// Step counting starts anew and replayed joysticks are forgotten; nothing is delivered until
// BeginInputReplay.
void SetInputReplay(CInputReplay replay) {
  g_replay = replay.Messages();
  g_replayNext = 0;
  g_replayBegun = false;
  g_stepsDone = 0;
  g_virtualJoysticks = {};
}

void BeginInputReplay() { g_replayBegun = true; }

// Only axes 0 and 1, 32 buttons and the hat are written, the parts the replay text carries, each
// with the step number before it is counted.
void InputStepDone() {
  if (g_record) {
    // The joysticks as the step saw them; a change goes to the step that
    // first sees it.
    for (int j = 0; j < 2; ++j) {
      JoystickPosition now;
      if (!QueryJoystick(j, now)) continue;
      std::optional<JoystickPosition>& was = g_recordedJoysticks[static_cast<size_t>(j)];
      const std::string id = "joystick " + std::to_string(j + 1) + " ";
      if (!was || was->axes[0] != now.axes[0] || was->axes[1] != now.axes[1])
        std::fprintf(g_record, "%lld %saxes %u %u\n", static_cast<long long>(g_stepsDone + 1), id.c_str(), now.axes[0],
                     now.axes[1]);
      for (int b = 0; b < 32; ++b) {
        // Without an earlier record every button counts as up, so the first step writes only held
        // buttons.
        const bool down = (now.buttons >> b) & 1u, before = was ? ((was->buttons >> b) & 1u) != 0 : false;
        if (down != before)
          std::fprintf(g_record, "%lld %sbutton %d %s\n", static_cast<long long>(g_stepsDone + 1), id.c_str(), b + 1,
                       down ? "down" : "up");
      }
      if (!was || was->pov != now.pov) {
        // Whole degrees are written, 4500 as 45; HatToPov and the replay give only whole degrees
        // times 100, so nothing is lost.
        if (now.pov == kPovCentred)
          std::fprintf(g_record, "%lld %spov centre\n", static_cast<long long>(g_stepsDone + 1), id.c_str());
        else
          std::fprintf(g_record, "%lld %spov %u\n", static_cast<long long>(g_stepsDone + 1), id.c_str(), now.pov / 100);
      }
      was = now;
    }
    // Flushed each step, so the file holds every finished step even if the program stops abruptly.
    std::fflush(g_record);
  }
  ++g_stepsDone;
}

// Any earlier recording is closed first; this fails only when the file cannot be opened.
bool StartInputRecording(const std::string& path, uint32_t seed) {
  StopInputRecording();
  g_record = std::fopen(path.c_str(), "w");
  if (!g_record) return false;
  // The first line starts with #, which ParseLine skips, and the seed line is what Parse reads
  // back.
  std::fprintf(g_record, "# A session recorded by korvane --record; play it again with --input.\nseed %u\n", seed);
  std::fflush(g_record);
  g_recordedJoysticks = {};
  return true;
}

void StopInputRecording() {
  if (!g_record) return;
  std::fclose(g_record);
  g_record = nullptr;
}

void PumpInput() {
  // A posted key may post another through the game's code; take each once.
  for (size_t n = g_posted.size(); n > 0 && !g_posted.empty(); --n) {
    const auto [vk, down] = g_posted.front();
    g_posted.pop_front();
    g_deliveringPosted = true;
    DeliverKey(vk, down);
    g_deliveringPosted = false;
  }
  // Every message up to the step under way: before the first InputStepDone that is step 1, so
  // steps 0 and 1 both arrive in the first pump.
  while (g_replayBegun && g_replayNext < g_replay.size() && g_replay[g_replayNext].step <= g_stepsDone + 1)
    DeliverReplayed(g_replay[g_replayNext++]);
}

// With replay left, every message of the earliest remaining step is delivered at once, without
// waiting for the game to reach that step or for BeginInputReplay.
bool WaitForInput(int milliseconds, bool headless) {
  if (g_replayNext < g_replay.size()) {
    const int64_t step = g_replay[g_replayNext].step;
    while (g_replayNext < g_replay.size() && g_replay[g_replayNext].step == step)
      DeliverReplayed(g_replay[g_replayNext++]);
    return true;
  }
  // Headless with nothing replayed or posted, nothing can arrive, so the wait is refused;
  // otherwise it sleeps the full time.
  if (headless && g_posted.empty()) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return true;
}

int VirtualKeyFromSDL(int scancode, int keycode, bool numLock) {
  // Letters follow the layout, as the key's symbol says.
  if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
  // Letters whose symbol is no letter fall back to the key's position.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + scancode - SDL_SCANCODE_A;
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + scancode - SDL_SCANCODE_1;
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + scancode - SDL_SCANCODE_F1;
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return 124 + scancode - SDL_SCANCODE_F13;
  // The keypad's digits and point are editing keys while Num Lock is off.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    if (numLock) return 97 + scancode - SDL_SCANCODE_KP_1;
    // Keypad 1 gets 35, the number End gets below, keypad 8 gets 38 like Up, and keypad 5 gets 12,
    // which no other key here gives.
    static constexpr int kEditing[9] = {35, 40, 34, 37, 12, 39, 36, 38, 33};
    return kEditing[scancode - SDL_SCANCODE_KP_1];
  }
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return numLock ? 96 : 45;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? 110 : 46;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    default: return 0;
  }
}

// UTF-8 becomes single bytes: code points below 0x80 and from 0xA0 to 0xFF keep their value,
// others take a byte from 0x80 to 0x9F whose AnsiToCodepoint matches, and the rest are dropped.
std::string TextToAnsi(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t lead = static_cast<uint8_t>(utf8[i]);
    uint32_t cp;
    size_t length;
    if (lead < 0x80) {
      cp = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1Fu;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0Fu;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07u;
      length = 4;
    } else {
      ++i;  // a stray continuation byte
      continue;
    }
    if (i + length > utf8.size()) break;
    bool valid = true;
    for (size_t k = 1; k < length; ++k) {
      const uint8_t b = static_cast<uint8_t>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // After a bad continuation byte only the lead is skipped, so the next bytes are read afresh.
    i += valid ? length : 1;
    if (!valid) continue;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    for (uint32_t b = 0x80; b < 0xA0; ++b)
      if (AnsiToCodepoint(static_cast<uint8_t>(b)) == cp && cp != b) {
        out += static_cast<char>(b);
        break;
      }
  }
  return out;
}

void PumpSDLInput() {
  // The first call enables SDL joysticks in SDLJoystick and takes Num Lock from SDL's modifiers.
  if (!g_sdlInputReady) {
    g_sdlInputReady = true;
    g_numLock = (SDL_GetModState() & KMOD_NUM) != 0;
  }
  // Once per start of SDL: the handles of an earlier one are gone.
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && !g_joystickInitFailed) {
    g_joysticks.fill(nullptr);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0)
      OpenJoysticks();
    else
      g_joystickInitFailed = true;
  }
  // Closing the window: the window events stay on the queue for the rest
  // of the back-end, so look without taking them.
  SDL_Event events[32];
  // Only the first 32 window events are looked at; the close of any window the runner does not own
  // counts.
  int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  bool closeRequested = false;
  for (int i = 0; i < n; ++i)
    closeRequested |= events[i].window.event == SDL_WINDOWEVENT_CLOSE && !IsOwnWindow(events[i].window.windowID);
  while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_QUIT, SDL_QUIT)) > 0) closeRequested = true;
  if (closeRequested) DeliverCloseRequest();

  // SDL's range from key down to mouse wheel, text input included; other events in it are taken
  // and dropped.
  while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL)) > 0) {
    for (int i = 0; i < n; ++i) {
      const SDL_Event& e = events[i];
      // The runner's own windows left open beside the game take theirs.
      if (RouteToOwnWindow(e)) continue;
      switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(e.key); break;
        case SDL_TEXTINPUT:
          // One message per byte; characters TextToAnsi drops send nothing.
          for (char ch : TextToAnsi(e.text.text)) DeliverChar(static_cast<uint8_t>(ch));
          break;
        case SDL_MOUSEMOTION: DeliverMouseMove(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          const int button = e.button.button == SDL_BUTTON_LEFT    ? 1
                             : e.button.button == SDL_BUTTON_RIGHT ? 2
                             : e.button.button == SDL_BUTTON_MIDDLE ? 3
                                                                    : 0;
          DeliverMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
          break;
        }
        case SDL_MOUSEWHEEL: {
          const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
          if (y != 0) DeliverWheel(y > 0);
          break;
        }
        default: break;
      }
    }
  }
  // Joysticks are polled; of their events only the plugging matters.
  bool plugged = false;
  // Joystick events are taken off the queue and dropped; only a device added or removed opens
  // handles again.
  while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED)) > 0)
    for (int i = 0; i < n; ++i)
      plugged |= events[i].type == SDL_JOYDEVICEADDED || events[i].type == SDL_JOYDEVICEREMOVED;
  if (plugged) OpenJoysticks();
  PumpInput();
}

}  // namespace platform
