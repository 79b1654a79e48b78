// The input state: the window's messages, clearing, the key map, the
// built-in variables and functions, the translation of SDL keys and text,
// and the replay format.
#include <SDL.h>

#include "lang_util.h"
#include "platform/Platform_Input.h"
#include "run/Input_State.h"
#include "runner/Runner_Options.h"

using namespace lang_test;

namespace {

// Each test here runs language programs through LanguageTest while working on the global g_Input.
// Clearing it on both sides of a test keeps held keys and queued replays from leaking into the
// next test.
class InputTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // The state is cleared before InstallInputSink, so the sink is installed over a fresh g_Input,
    // key state and empty replay.
    Reset();
    InstallInputSink();
  }
  void TearDown() override {
    // The input is cleared before the base class tears down, the reverse of SetUp.
    Reset();
    LanguageTest::TearDown();
  }
  static void Reset() {
    g_Input = CInputState{};
    platform::ResetKeyState();
    platform::SetInputReplay({});
  }
  // Num and Text run a program and take the real or the string part of the value it returns.
  double Num(std::string_view text) { return Value(text).real; }
  std::string Text(std::string_view text) { return Value(text).str.Str(); }
};

}  // namespace

TEST(InputKeys, SDLKeysBecomeVirtualKeys) {
  struct Case {
    int scancode;
    int keycode;
    bool numLock;
    int vk;
  };
  // Letters follow the keycode, that is the layout, not the key's place: scancode Q typing 'a'
  // gives 65. With Num Lock on, keypad digits give 96 to 105 and keypad operators 106 to 111. With
  // it off, the same keys give cursor codes. Left and right Shift, Ctrl and Alt give one shared
  // code each, and a key with no code, such as Mute, gives 0.
  const Case cases[] = {
      {SDL_SCANCODE_A, SDLK_a, true, 65},
      {SDL_SCANCODE_Z, SDLK_z, true, 90},
      // Letters follow the layout: the key where Q is on a US keyboard
      // typing 'a' is the A key.
      {SDL_SCANCODE_Q, SDLK_a, true, 65},
      {SDL_SCANCODE_0, SDLK_0, true, 48},
      {SDL_SCANCODE_1, SDLK_1, true, 49},
      {SDL_SCANCODE_9, SDLK_9, true, 57},
      {SDL_SCANCODE_F1, SDLK_F1, true, 112},
      {SDL_SCANCODE_F12, SDLK_F12, true, 123},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, true, 96},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, true, 101},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, true, 105},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, true, 106},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, true, 107},
      {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, true, 109},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, 110},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, true, 111},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, 13},
      // Without Num Lock the keypad moves the cursor.
      {SDL_SCANCODE_KP_8, SDLK_KP_8, false, 38},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, false, 36},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, false, 12},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, false, 45},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, 46},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, true, 37},
      {SDL_SCANCODE_UP, SDLK_UP, true, 38},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, true, 39},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, true, 40},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, true, 33},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, true, 34},
      {SDL_SCANCODE_END, SDLK_END, true, 35},
      {SDL_SCANCODE_HOME, SDLK_HOME, true, 36},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, true, 45},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, true, 46},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true, 8},
      {SDL_SCANCODE_TAB, SDLK_TAB, true, 9},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, true, 13},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, 27},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, true, 32},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, true, 19},
      {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, true, 44},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, 16},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true, 16},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, 17},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, true, 17},
      {SDL_SCANCODE_LALT, SDLK_LALT, true, 18},
      {SDL_SCANCODE_RALT, SDLK_RALT, true, 18},
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, true, 20},
      {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, true, 144},
      {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, true, 145},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, true, 186},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, true, 189},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, true, 222},
      {SDL_SCANCODE_MUTE, SDLK_MUTE, true, 0},
  };
  // On a failure the scancode's SDL name and the Num Lock flag are printed, since many cases share
  // a virtual key.
  for (const Case& c : cases)
    EXPECT_EQ(platform::VirtualKeyFromSDL(c.scancode, c.keycode, c.numLock), c.vk)
        << SDL_GetScancodeName(static_cast<SDL_Scancode>(c.scancode)) << " num lock " << c.numLock;
}

TEST(InputKeys, TextBecomesWindows1252) {
  // TextToAnsi takes UTF-8 and gives one byte per character in Windows-1252. ASCII passes through
  // unchanged.
  EXPECT_EQ(platform::TextToAnsi("aZ 1"), "aZ 1");
  EXPECT_EQ(platform::TextToAnsi("\xC3\xA9"), "\xE9");          // e acute
  EXPECT_EQ(platform::TextToAnsi("\xE2\x82\xAC"), "\x80");      // the euro sign
  EXPECT_EQ(platform::TextToAnsi("\xE2\x80\x9C" "x"), "\x93x");  // a left double quote
  // No place in the code page, broken and cut-off sequences: dropped.
  EXPECT_EQ(platform::TextToAnsi("\xE4\xB8\xAD" "b"), "b");
  // A stray continuation byte (0x80) is dropped, and so is a lead byte cut off at the end of the
  // text.
  EXPECT_EQ(platform::TextToAnsi("\x80" "c\xC3"), "c");
  // A lead byte followed by a byte that cannot continue it is dropped alone, so the "(" after it
  // is kept.
  EXPECT_EQ(platform::TextToAnsi("\xC3(d"), "(d");
}

TEST(InputReplay, LinesBecomeMessages) {
  platform::CInputReplay replay;
  std::string error;
  // Each line is a step, a kind and its arguments. Lines starting with "#" and blank lines are
  // skipped, and CR LF and LF both end a line.
  ASSERT_TRUE(platform::CInputReplay::Parse("# a comment\n"
                                            "\n"
                                            "3 key down 37\r\n"
                                            "1 key up a\n"
                                            "2 char 65\n"
                                            "2 text hi there\r\n"
                                            "4 mouse -5 120\n"
                                            "4 button down right\n"
                                            "4 button up 3\n"
                                            "5 wheel up\n"
                                            "5 wheel down\n"
                                            "6 close\n"
                                            "7 joystick 2 axes 0 65535\n"
                                            "7 joystick 1 button 32 down\n"
                                            "7 joystick 1 pov 90\n"
                                            "7 joystick 1 pov centre\n",
                                            replay, error))
      << error;
  using M = platform::ReplayMessage;
  // a, b and c hold each kind's arguments as the cases show. For a key, b is 1 for down and 0 for
  // up. For a button, the number is 1 to 3. For the wheel, a is 1 for up. For a joystick, a is the
  // joystick's index from 0 and a point of view is stored in hundredths of a degree, so 90 becomes
  // 9000 and centre becomes -1.
  struct Want {
    int64_t step;
    M::Kind kind;
    int a, b, c;
  };
  // Sorted by step; lines of one step keep their order.
  const Want want[] = {
      {1, M::Key, 'A', 0, 0},      {2, M::Char, 65, 0, 0},      {2, M::Char, 'h', 0, 0},
      {2, M::Char, 'i', 0, 0},     {2, M::Char, ' ', 0, 0},     {2, M::Char, 't', 0, 0},
      {2, M::Char, 'h', 0, 0},     {2, M::Char, 'e', 0, 0},     {2, M::Char, 'r', 0, 0},
      {2, M::Char, 'e', 0, 0},     {3, M::Key, 37, 1, 0},       {4, M::Mouse, -5, 120, 0},
      {4, M::Button, 2, 1, 0},     {4, M::Button, 3, 0, 0},     {5, M::Wheel, 1, 0, 0},
      {5, M::Wheel, 0, 0, 0},      {6, M::Close, 0, 0, 0},      {7, M::JoyAxes, 1, 0, 65535},
      {7, M::JoyButton, 0, 32, 1}, {7, M::JoyPov, 0, 9000, 0},  {7, M::JoyPov, 0, -1, 0},
  };
  // The messages are sorted by step, and each "text" line is spread into one Char message for each
  // character. So "1 key up a" comes first, and the letter name "a" becomes key code 'A'.
  const auto& got = replay.Messages();
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].step, want[i].step) << i;
    EXPECT_EQ(got[i].kind, want[i].kind) << i;
    EXPECT_EQ(got[i].a, want[i].a) << i;
    EXPECT_EQ(got[i].b, want[i].b) << i;
    EXPECT_EQ(got[i].c, want[i].c) << i;
  }
}

TEST(InputReplay, BadLinesAreRefusedByNumber) {
  // The bad lines cover these cases: a step that is missing, not a number or negative; a key or
  // character code above 255; missing or extra arguments; a button outside 1 to 3; a joystick
  // other than 1 or 2; an axis above 65535; a joystick button above 32; a point of view of 360 or
  // more; an unknown kind; and a text line with no text.
  const char* bad[] = {
      "key down 37",        "x key down 37",        "-1 key down 37",     "1 key down 256",
      "1 key sideways 37",  "1 key down",           "1 key down 37 38",   "1 char 300",
      "1 mouse 1",          "1 mouse a b",          "1 button down 4",    "1 button down 0",
      "1 wheel left",       "1 close now",          "1 joystick 3 axes 0 0", "1 joystick 1 axes 0 70000",
      "1 joystick 1 button 33 down", "1 joystick 1 pov 360", "1 jump",  "1 text",
  };
  for (const char* line : bad) {
    platform::CInputReplay replay;
    std::string error;
    EXPECT_FALSE(platform::CInputReplay::Parse(std::string("1 close\n") + line + "\n", replay, error)) << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
  platform::CInputReplay replay;
  std::string error;
  // A file that cannot be opened fails and still leaves a message in error.
  EXPECT_FALSE(platform::CInputReplay::Load("/nonexistent/input.txt", replay, error));
  EXPECT_FALSE(error.empty());
}

TEST_F(InputTest, KeysAreHeldPressedAndReleasedOnce) {
  g_Input.KeyDown(37);
  // A second key-down while the key is held, as auto-repeat sends, must leave both flags set.
  g_Input.KeyDown(37);  // auto-repeat
  EXPECT_TRUE(g_Input.keyHeld[37] && g_Input.keyPressed[37]);
  g_Input.ClearStepFlags();
  // After ClearStepFlags a repeat sets no new press, because the key was already held.
  g_Input.KeyDown(37);
  EXPECT_FALSE(g_Input.keyPressed[37]) << "a repeat while held is no new press";
  EXPECT_EQ(g_Input.keyboardKey, 37);
  g_Input.KeyDown(38);
  // Releasing key 37 while 38 is still held leaves keyboardKey at 38. keyboardKey drops to 0 only
  // when 38, the key it names, is released. keyboardLastKey keeps 38 after that release.
  g_Input.KeyUp(37);
  EXPECT_EQ(g_Input.keyboardKey, 38) << "releasing another key leaves the last pressed";
  EXPECT_EQ(g_Input.keyboardLastKey, 38);
  g_Input.KeyUp(38);
  EXPECT_EQ(g_Input.keyboardKey, 0);
  EXPECT_EQ(g_Input.keyboardLastKey, 38);
  EXPECT_TRUE(g_Input.keyReleased[37] && g_Input.keyReleased[38]);
  EXPECT_FALSE(g_Input.keyHeld[37] || g_Input.keyHeld[38]);
  // Codes outside the table change nothing.
  g_Input.KeyDown(300);
  // Codes outside 0 to 255 are ignored, so keyboardLastKey still reads 38.
  g_Input.KeyDown(-1);
  EXPECT_EQ(g_Input.keyboardLastKey, 38);
}

TEST_F(InputTest, TheKeyMapRenamesKeysButNotTheDirectState) {
  // The map renames keys: a physical 37 is seen as 65 by keyboard_check and keyboard_lastkey,
  // while keyboard_check_direct still sees the physical key 37.
  EXPECT_EQ(Num("keyboard_set_map(37, 65); return keyboard_get_map(37);"), 65);
  platform::DeliverKey(37, true);
  EXPECT_EQ(Num("return keyboard_check(65) * 10 + keyboard_check(37);"), 10);
  EXPECT_EQ(Num("return keyboard_lastkey;"), 65);
  EXPECT_EQ(Num("return keyboard_check_direct(37) * 10 + keyboard_check_direct(65);"), 10);
  // Keys mapped outside 0 to 255 are dropped.
  EXPECT_EQ(Num("keyboard_set_map(38, 999); return keyboard_get_map(38);"), 999);
  // A key mapped to 999 is stored in the map, but its delivery is dropped, so keyboard_lastkey
  // stays 65.
  platform::DeliverKey(38, true);
  EXPECT_EQ(Num("return keyboard_lastkey;"), 65);
  // An unmapped code maps to itself even outside 0 to 255: -7 + 400 = 393.
  EXPECT_EQ(Num("return keyboard_get_map(-7) + keyboard_get_map(400);"), 393);
  // keyboard_set_map refuses source 400, and keyboard_unset_map clears every entry, so 37 maps to
  // itself again.
  EXPECT_EQ(Num("keyboard_set_map(400, 1); keyboard_unset_map(); return keyboard_get_map(37);"), 37);
}

TEST_F(InputTest, TheDirectStateRemembersAPressUntilAsked) {
  platform::DeliverKey(40, true);
  platform::DeliverKey(40, false);
  // A press and release delivered before anyone asks still read 1 on the first ask. The second ask
  // reads 0, because the first one consumed the press.
  EXPECT_EQ(Num("return keyboard_check_direct(40);"), 1);
  EXPECT_EQ(Num("return keyboard_check_direct(40);"), 0);
  EXPECT_EQ(Num("return keyboard_check_direct(300);"), 0);
}

TEST_F(InputTest, TypedCharactersKeepTheLast1025) {
  // 1030 characters are typed, and only the last 1025 remain. The first one kept is number 5, so
  // it is 'f'.
  for (int i = 0; i < 1030; ++i) g_Input.Char(static_cast<uint8_t>('a' + i % 26));
  ASSERT_EQ(g_Input.keyboardString.size(), 1025u);
  EXPECT_EQ(g_Input.keyboardString.front(), static_cast<char>('a' + 5 % 26));
  EXPECT_EQ(g_Input.keyboardString.back(), static_cast<char>('a' + 1029 % 26));
  // Backspace first cuts the string to 1024 characters, then deletes one, which leaves 1023.
  g_Input.Char(8);
  EXPECT_EQ(g_Input.keyboardString.size(), 1023u) << "cut to 1024, then one deleted";
  EXPECT_EQ(Text("return keyboard_lastchar;"), "\b");
  // Control characters set the last character but are not typed.
  g_Input.keyboardString = "x";
  // Return is not typed. The first backspace deletes "x", and the second, on an empty string, does
  // nothing.
  g_Input.Char(13);
  g_Input.Char(8);
  g_Input.Char(8);
  EXPECT_EQ(g_Input.keyboardString, "");
  // Bytes above 127 are typed like any printable character.
  g_Input.Char(0xE9);
  EXPECT_EQ(Text("return keyboard_string;"), "\xE9");
}

TEST_F(InputTest, VariablesTakeOnlyValuesInTheirRange) {
  struct Case {
    const char* program;
    double want;
  };
  // Each assignment outside its range is ignored and keeps the earlier value. A fraction is cut to
  // an integer (65.4 gives 65). mouse_button refuses 0, and mouse_lastbutton refuses 4.
  const Case cases[] = {
      {"keyboard_key = 65.4; return keyboard_key;", 65},
      {"keyboard_key = 65; keyboard_key = 256; return keyboard_key;", 65},
      {"keyboard_lastkey = 0; keyboard_lastkey = -1; return keyboard_lastkey;", 0},
      {"keyboard_lastkey = 255; return keyboard_lastkey;", 255},
      {"mouse_button = 3; mouse_button = 0; return mouse_button;", 3},
      {"mouse_lastbutton = 2; mouse_lastbutton = 4; return mouse_lastbutton;", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Num(c.program), c.want) << c.program;
  // keyboard_lastchar keeps only the first character of 'xy', and an empty assignment leaves it as
  // "x".
  EXPECT_EQ(Text("keyboard_lastchar = 'xy'; keyboard_lastchar = ''; return keyboard_lastchar;"), "x");
  EXPECT_EQ(Text("keyboard_string = 'abc'; return keyboard_string;"), "abc");
  EXPECT_EQ(Text("return keyboard_lastchar;"), "x");
  // io_clear empties both keyboard_lastchar and keyboard_string, so their joined length is 0.
  EXPECT_EQ(Num("io_clear(); return string_length(keyboard_lastchar + keyboard_string);"), 0);
}

TEST_F(InputTest, ClosingTheWindowHoldsEscapeWithoutPressingIt) {
  // A close request marks Escape as held and as the current and last key, but never as pressed.
  platform::DeliverCloseRequest();
  EXPECT_TRUE(g_Input.keyHeld[27]);
  EXPECT_FALSE(g_Input.keyPressed[27]);
  EXPECT_EQ(g_Input.keyboardKey, 27);
  EXPECT_EQ(g_Input.keyboardLastKey, 27);
  // Clearing the step flags does not release Escape; only a real key-up does.
  g_Input.ClearStepFlags();
  EXPECT_EQ(Num("return keyboard_check(vk_escape);"), 1) << "held until a real key-up";
  platform::DeliverKey(27, false);
  // After the key-up, keyboard_check gives 0 and keyboard_check_released gives 1, so the sum is 1.
  EXPECT_EQ(Num("return keyboard_check(vk_escape) * 10 + keyboard_check_released(vk_escape);"), 1);
}

TEST_F(InputTest, KeyChecksAnswerForNoKeyAndAnyKey) {
  struct Case {
    const char* program;
    double idle;  // nothing held
    double busy;  // A held and pressed, B released
  };
  // vk_nokey answers 1 only when no key is held or pressed, and vk_anykey answers the opposite.
  // Codes outside 0 to 255 answer 0.
  const Case cases[] = {
      {"return keyboard_check(vk_nokey);", 1, 0},
      {"return keyboard_check(vk_anykey);", 0, 1},
      {"return keyboard_check(ord('A'));", 0, 1},
      {"return keyboard_check(256) + keyboard_check(-1);", 0, 0},
      {"return keyboard_check_pressed(vk_anykey);", 0, 1},
      {"return keyboard_check_pressed(vk_nokey);", 1, 0},
      {"return keyboard_check_released(ord('B'));", 0, 1},
      {"return keyboard_check_released(ord('A'));", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Num(c.program), c.idle) << c.program;
  // No ClearStepFlags runs between these calls, so in one step B is released, and A is both held
  // and pressed.
  g_Input.KeyDown('B');
  g_Input.KeyUp('B');
  g_Input.KeyDown('A');
  for (const Case& c : cases) EXPECT_EQ(Num(c.program), c.busy) << c.program;
  // keyboard_clear drops A's held and pressed flags. No other key is held, so vk_anykey gives 0 as
  // well.
  EXPECT_EQ(Num("keyboard_clear(ord('A')); return keyboard_check(vk_anykey) + keyboard_check_pressed(ord('A'));"), 0);
}

TEST_F(InputTest, MouseButtonsAndTheirChecks) {
  EXPECT_EQ(Num("return mouse_check_button(mb_none);"), 1);
  EXPECT_EQ(Num("return mouse_check_button(mb_any);"), 0);
  platform::DeliverMouseButton(2, true);
  // Button 4 is ignored, so mouse_button and mouse_lastbutton are both 2, which reads 2 * 10 + 2 =
  // 22.
  platform::DeliverMouseButton(4, true);  // no such button
  EXPECT_EQ(Num("return mouse_button * 10 + mouse_lastbutton;"), 22);
  EXPECT_EQ(Num("return mouse_check_button(mb_right) + mouse_check_button(mb_any) + mouse_check_button(mb_none);"), 2);
  // Right is pressed (1), left is not held (0) and button 4 is out of range (0), which sums to 1.
  EXPECT_EQ(Num("return mouse_check_button_pressed(mb_right) + mouse_check_button(mb_left) + mouse_check_button(4);"),
            1);
  g_Input.ClearStepFlags();
  platform::DeliverMouseButton(2, false);
  // Releasing sets mouse_button to 0 but keeps mouse_lastbutton at 2.
  EXPECT_EQ(Num("return mouse_button * 10 + mouse_lastbutton;"), 2);
  // The press flag was cleared at the step boundary while the release flag is new, so the result
  // is 1 * 10 + 0.
  EXPECT_EQ(Num("return mouse_check_button_released(mb_right) * 10 + mouse_check_button_pressed(mb_any);"), 10);
  // mouse_clear drops the release flag as well as the held one.
  EXPECT_EQ(Num("mouse_clear(mb_right); return mouse_check_button_released(mb_right);"), 0);
  platform::DeliverMouseMove(30, 40);
  EXPECT_EQ(Num("return mouse_x * 1000 + mouse_y;"), 30040);
  platform::DeliverWheel(true);
  EXPECT_TRUE(g_Input.wheelUp && !g_Input.wheelDown);
  // Wheel flags last a single step, and ClearStepFlags resets them.
  g_Input.ClearStepFlags();
  EXPECT_FALSE(g_Input.wheelUp);
}

TEST_F(InputTest, PostedKeysArriveWithTheNextMessages) {
  // The script functions only queue messages. The press and release of Space take effect at the
  // next PumpInput, and code 999 is dropped.
  Value("keyboard_key_press(vk_space); keyboard_key_release(vk_space); keyboard_key_press(999);");
  EXPECT_EQ(g_Input.keyboardLastKey, 0) << "nothing before the messages are processed";
  platform::PumpInput();
  // Press and release are handled in the same pump, so Space ends up pressed and released but not
  // held.
  EXPECT_TRUE(g_Input.keyPressed[32] && g_Input.keyReleased[32] && !g_Input.keyHeld[32]);
  // Num Lock flips with each press of its key.
  EXPECT_EQ(Num("return keyboard_get_numlock();"), 0);
  Value("keyboard_set_numlock(true);");
  platform::PumpInput();
  EXPECT_EQ(Num("return keyboard_get_numlock();"), 1);
  // Num Lock is already on, so nothing must be posted here; one more press would flip it back to
  // 0.
  Value("keyboard_set_numlock(true);");
  platform::PumpInput();
  EXPECT_EQ(Num("return keyboard_get_numlock();"), 1);
  Value("keyboard_set_numlock(false);");
  platform::PumpInput();
  EXPECT_EQ(Num("return keyboard_get_numlock();"), 0);
}

TEST_F(InputTest, WaitsEndOnReplayedInputAndGiveUpWhenItIsOver) {
  platform::CInputReplay replay;
  std::string error;
  // Buttons and keys are queued at steps 5 and 9. The waits run before those steps, yet each wait
  // ends by taking input from the replay.
  ASSERT_TRUE(platform::CInputReplay::Parse("5 button down left\n9 key down 13\n", replay, error)) << error;
  platform::SetInputReplay(replay);
  g_Input.mouseLastButton = 1;
  // mouseLastButton is already 1 before the wait, so only mousePressed[1] shows that a new click
  // arrived.
  Value("mouse_wait();");
  EXPECT_EQ(g_Input.mouseLastButton, 1);
  EXPECT_TRUE(g_Input.mousePressed[1]) << "the wait ended on the new click";
  Value("keyboard_wait();");
  EXPECT_EQ(g_Input.keyboardLastKey, 13);
  // Nothing left to come: a headless wait returns.
  Value("keyboard_wait();");
  // The replay has nothing left, so a headless wait returns and keyboardLastKey reads 0.
  EXPECT_EQ(g_Input.keyboardLastKey, 0);
}

TEST_F(InputTest, ReplayedMessagesArriveBeforeTheirStep) {
  platform::CInputReplay replay;
  std::string error;
  ASSERT_TRUE(platform::CInputReplay::Parse("1 key down A\n2 key up A\n2 mouse 5 6\n", replay, error)) << error;
  platform::SetInputReplay(replay);
  // Until BeginInputReplay, pumps deliver nothing from the replay, however many steps it holds.
  platform::PumpInput();  // while loading: nothing yet
  EXPECT_FALSE(g_Input.keyHeld['A']);
  // After BeginInputReplay, the first pump delivers step 1's messages. Later pumps in the same
  // step deliver nothing from step 2 until InputStepDone moves on.
  platform::BeginInputReplay();
  platform::PumpInput();  // before step 1
  EXPECT_TRUE(g_Input.keyHeld['A']);
  EXPECT_EQ(g_Input.windowX, 0);
  platform::PumpInput();  // during step 1
  EXPECT_TRUE(g_Input.keyHeld['A']);
  platform::InputStepDone();
  // Step 2 delivers both of its messages in one pump: the key-up and the move to (5, 6).
  platform::PumpInput();  // before step 2
  EXPECT_FALSE(g_Input.keyHeld['A']);
  EXPECT_EQ(g_Input.windowX, 5);
  EXPECT_EQ(g_Input.windowY, 6);
}

TEST_F(InputTest, JoysticksThatAreMissingAnswerNothing) {
  struct Case {
    const char* program;
    Expected want;
  };
  // A joystick that is not there answers the centre direction 101 (the keypad-5 code from the key
  // table), a point of view of -1, an empty name and 0 for everything else.
  const Case cases[] = {
      {"return joystick_exists(1) + joystick_exists(2);", Real(0)},
      {"return joystick_xpos(1) + joystick_ypos(2) + joystick_zpos(1) + joystick_rpos(1) + joystick_upos(1) + "
       "joystick_vpos(1);",
       Real(0)},
      {"return joystick_direction(1);", Real(101)},
      {"return joystick_check_button(1, 1);", Real(0)},
      {"return joystick_pov(1);", Real(-1)},
      {"return joystick_name(1);", Str("")},
      {"return joystick_axes(1) + joystick_buttons(1) + joystick_has_pov(1);", Real(0)},
  };
  for (const Case& c : cases) EXPECT_TRUE(Matches(Value(c.program), c.want)) << c.program;
}

TEST_F(InputTest, JoystickPositionsAndDirections) {
  platform::CInputReplay replay;
  std::string error;
  // "joystick 2" in the replay is index 1, seen by scripts as joystick 2. So joystick_exists(1)
  // reads 0 and joystick_exists(2) reads 1.
  ASSERT_TRUE(platform::CInputReplay::Parse("1 joystick 2 axes 65535 0\n"
                                            "1 joystick 2 button 3 down\n"
                                            "1 joystick 2 pov 270\n",
                                            replay, error))
      << error;
  platform::SetInputReplay(replay);
  platform::BeginInputReplay();
  platform::PumpInput();
  EXPECT_EQ(Num("return joystick_exists(1) * 10 + joystick_exists(2);"), 1);
  EXPECT_EQ(Num("return joystick_direction(2);"), 105) << "up and right";
  // Raw axes run from 0 to 65535 and are read as raw / 32767 - 1. So 0 gives -1, and 65535 gives
  // just above 1.
  EXPECT_NEAR(Num("return joystick_xpos(2);"), 65535.0 / 32767 - 1, 1e-12);
  EXPECT_EQ(Num("return joystick_ypos(2);"), -1);
  // Button 3 down gives 1 * 10, and button 2 gives 0.
  EXPECT_EQ(Num("return joystick_check_button(2, 3) * 10 + joystick_check_button(2, 2);"), 10);
  // Joystick button 33 lies outside the range of the replay format, which stops at 32, and reads
  // 0.
  EXPECT_EQ(Num("return joystick_check_button(2, 33);"), 0);
  EXPECT_EQ(Num("return joystick_pov(2);"), 270);
  // Direction: columns split at 20000 and 44000, rows at 19999 and 44001.
  struct Case {
    int x, y, want;
  };
  // Directions are keypad codes laid out like the keypad, with up-left 103, up-right 105,
  // down-left 97, down-right 99 and centre 101. Tracing (19999, 44001): x is below 20000, so left,
  // and y is above 44000, so down, which gives 97. One step inward, (20000, 44000), is centre,
  // 101.
  const Case cases[] = {{0, 0, 103},         {32767, 32767, 101}, {19999, 44001, 97}, {20000, 44000, 101},
                        {44001, 19999, 105}, {44000, 20000, 101}, {65535, 65535, 99}};
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::CInputReplay::Parse("1 joystick 1 axes " + std::to_string(c.x) + " " + std::to_string(c.y),
                                              replay, error));
    platform::SetInputReplay(replay);
    platform::BeginInputReplay();
    platform::PumpInput();
    EXPECT_EQ(Num("return joystick_direction(0);"), c.want) << c.x << "," << c.y;
  }
}

TEST(InputReplay, TheRunnerTakesAReplayFile) {
  RunnerOptions out;
  // "--input FILE" stores the file in inputFile and still runs the game.
  EXPECT_EQ(ParseRunnerOptions({"--input", "keys.txt", "game"}, out), ParseResult::Run);
  EXPECT_EQ(out.inputFile, "keys.txt");
  ::testing::internal::CaptureStderr();
  // --input with no argument, or with an empty one, is a usage error. stderr is captured so the
  // usage text stays out of the test output.
  RunnerOptions none;
  EXPECT_EQ(ParseRunnerOptions({"--input"}, none), ParseResult::ExitUsageError);
  EXPECT_EQ(ParseRunnerOptions({"--input", ""}, none), ParseResult::ExitUsageError);
  ::testing::internal::GetCapturedStderr();
  ::testing::internal::CaptureStdout();
  ParseRunnerOptions({"--help"}, none);
  const std::string help = ::testing::internal::GetCapturedStdout();
  // The help text must document --input and the kinds of replay line.
  for (const char* word : {"--input FILE", "key down VK", "mouse X Y", "button down B", "wheel up", "close"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST_F(InputTest, SDLEventsReachTheState) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Pending events are pumped and flushed, so only the seven pushed events are read.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // The events arrive in this order: left Shift down, Backspace down, text, mouse move, right
  // button, wheel down, quit.
  std::vector<SDL_Event> events(7);
  events[0].type = SDL_KEYDOWN;
  events[0].key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  events[0].key.keysym.sym = SDLK_LSHIFT;
  events[1].type = SDL_KEYDOWN;
  events[1].key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
  events[1].key.keysym.sym = SDLK_BACKSPACE;
  events[2].type = SDL_TEXTINPUT;
  // The text is UTF-8 "x" followed by e acute, which reaches keyboard_string as Windows-1252.
  std::snprintf(events[2].text.text, sizeof events[2].text.text, "x\xC3\xA9");
  events[3].type = SDL_MOUSEMOTION;
  events[3].motion.x = 12;
  events[3].motion.y = 34;
  events[4].type = SDL_MOUSEBUTTONDOWN;
  events[4].button.button = SDL_BUTTON_RIGHT;
  events[5].type = SDL_MOUSEWHEEL;
  events[5].wheel.y = -1;
  events[6].type = SDL_QUIT;
  for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  platform::PumpSDLInput();
  // Shift arrives as the generic key; the direct state knows which one.
  EXPECT_TRUE(g_Input.keyHeld[16] && g_Input.keyPressed[8]);
  // Direct state 1 * 10 for left Shift and 0 for right gives 10.
  EXPECT_EQ(Num("return keyboard_check_direct(vk_lshift) * 10 + keyboard_check_direct(vk_rshift);"), 10);
  // Backspace types its character too (nothing to delete yet).
  EXPECT_EQ(g_Input.keyboardString, "x\xE9");
  // Backspace came after Shift, so it is the last key.
  EXPECT_EQ(g_Input.keyboardLastKey, 8);
  EXPECT_EQ(g_Input.windowX, 12);
  EXPECT_EQ(g_Input.windowY, 34);
  EXPECT_TRUE(g_Input.mouseHeld[2] && g_Input.mousePressed[2]);
  // Wheel y of -1 counts as down.
  EXPECT_TRUE(g_Input.wheelDown && !g_Input.wheelUp);
  // SDL_QUIT acts like a close request.
  EXPECT_TRUE(g_Input.keyHeld[27]) << "the quit request holds Escape";
  SDL_Quit();
}

TEST_F(InputTest, SDLJoysticksArePolled) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // PumpSDLInput starts the joystick subsystem when it is not already running, which the next
  // assertion checks.
  platform::PumpSDLInput();
  ASSERT_TRUE(SDL_WasInit(SDL_INIT_JOYSTICK));
  EXPECT_EQ(Num("return joystick_exists(1);"), 0);
  // The virtual joystick has 2 axes, 4 buttons and 1 hat, which is read back below as 2 * 100 + 4
  // * 10 + 1 = 241.
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  // Axis 0 at its maximum and axis 1 at its minimum mean right and up, which is direction 105,
  // with ypos -1.
  SDL_JoystickSetVirtualAxis(stick, 0, 32767);
  SDL_JoystickSetVirtualAxis(stick, 1, -32768);
  // SDL counts buttons from 0, so SDL button 2 is joystick button 3 in scripts.
  SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);
  // A hat pushed left reads as a point of view of 270.
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_LEFT);
  SDL_PumpEvents();
  platform::PumpSDLInput();
  EXPECT_EQ(Num("return joystick_exists(1) * 10 + joystick_exists(2);"), 10);
  EXPECT_EQ(Num("return joystick_direction(1);"), 105);
  EXPECT_EQ(Num("return joystick_ypos(1);"), -1);
  EXPECT_EQ(Num("return joystick_check_button(1, 3) * 10 + joystick_check_button(1, 1);"), 10);
  EXPECT_EQ(Num("return joystick_pov(1);"), 270);
  EXPECT_EQ(Num("return joystick_axes(1) * 100 + joystick_buttons(1) * 10 + joystick_has_pov(1);"), 241);
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(device);
  SDL_PumpEvents();
  // After detaching, the next poll finds the joystick gone, and both its existence and its axis
  // count read 0.
  platform::PumpSDLInput();
  EXPECT_EQ(Num("return joystick_exists(1) + joystick_axes(1);"), 0);
  SDL_Quit();
}
