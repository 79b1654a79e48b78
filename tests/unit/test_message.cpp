// The message box: its layout, how it reacts to keys and the mouse, what
// get_integer makes of typed text, and golden pictures of the default and
// a customised box.
#include <gtest/gtest.h>

#include "functions/Function_Interaction.h"
#include "functions/Support_Message.h"
#include "resources/Font_Main.h"
#include "test_util.h"

namespace {

TEST(Message, TextsAndShortcuts) {
  // Each unescaped # becomes a line break, and a backslash before # leaves a literal #.
  EXPECT_EQ(MessageText("one#two\\#three"), "one\ntwo#three");
  EXPECT_EQ(MessageText("no marks"), "no marks");
  // ShortcutLetter returns the letter after a single & in upper case, or 0. && is a literal
  // ampersand, so in &&x&y the shortcut is y; a trailing & has no letter.
  const std::vector<std::pair<std::string, char>> cases = {
      {"&Yes", 'Y'}, {"Sa&ve", 'V'}, {"No", 0}, {"a&&b", 0}, {"&&x&y", 'Y'}, {"end&", 0}};
  for (const auto& [text, letter] : cases) EXPECT_EQ(ShortcutLetter(text), letter) << text;
}

TEST(Message, TypedIntegers) {
  // Leading blanks, a sign, and hex with $ or 0x are accepted; trailing blanks, stray letters and
  // a bare sign are not. Decimal values must fit in int32, while $FFFFFFFF is read as its 32-bit
  // pattern, -1.
  const std::vector<std::pair<std::string, std::optional<int32_t>>> cases = {
      {"12", 12},           {"  -7", -7},         {"+3", 3},          {"12a", std::nullopt}, {"", std::nullopt},
      {"12 ", std::nullopt}, {"$FF", 255},         {"0x10", 16},       {"-", std::nullopt},   {"2147483647", 2147483647},
      {"2147483648", std::nullopt}, {"$FFFFFFFF", -1}, {"99999999999", std::nullopt}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseTypedInteger(text), value) << text;
}

class MessageBox : public ::testing::Test {
protected:
  // g_MessageSettings is global and several cases change it, so it is reset before and after each
  // case to keep cases independent.
  void SetUp() override { ResetMessageSettings(); }
  void TearDown() override { ResetMessageSettings(); }

  static RMessageRequest Question() {
    RMessageRequest r;
    r.text = "Do you want to play again?\nYour score will be kept.";
    // The empty middle label hides that button, so layout shows only the first and third.
    r.buttons = {"&Yes", "", "&No"};
    return r;
  }
};

TEST_F(MessageBox, LayoutFollowsTheTextTheInputAndTheSettings) {
  CMessageFonts fonts(g_MessageSettings);
  const int32_t line = fonts.Text().LineHeight();
  ASSERT_GT(line, 0);

  RMessageLayout q = LayoutMessage(g_MessageSettings, fonts, Question());
  // The default box is 348 wide, with the label 24 in from the left, 16 down and 348 - 48 = 300
  // wide. The 80 pixel buttons sit at 24, at (348 - 80) / 2 = 134 and at 348 - 80 - 24 = 244.
  // Their top is 25 + 16 above the bottom edge.
  EXPECT_EQ(q.width, 348);
  EXPECT_EQ(q.height, 2 * line + 25 + 48);
  EXPECT_EQ(q.label.x, 24);
  EXPECT_EQ(q.label.y, 16);
  EXPECT_EQ(q.label.w, 300);
  EXPECT_EQ(q.buttons[0].x, 24);
  EXPECT_EQ(q.buttons[1].x, (348 - 80) / 2);
  EXPECT_EQ(q.buttons[2].x, 348 - 80 - 24);
  EXPECT_EQ(q.buttons[0].y, q.height - 25 - 16);
  EXPECT_EQ((std::array<bool, 3>{true, false, true}), q.shown);

  // A long line wraps within the label.
  RMessageRequest longText = Question();
  longText.text = std::string(60, 'w') + " " + std::string(60, 'w');
  EXPECT_GE(LayoutMessage(g_MessageSettings, fonts, longText).lines.size(), 2u);

  RMessageRequest ask;
  ask.text = "Name?";
  ask.buttons = {"", "OK", ""};
  ask.input = true;
  RMessageLayout a = LayoutMessage(g_MessageSettings, fonts, ask);
  const int32_t inputHeight = a.input.h;
  // An input line adds its own height plus a 16 pixel gap above the buttons, and is as wide as the
  // label.
  EXPECT_EQ(a.height, line + 25 + 48 + inputHeight + 16);
  EXPECT_EQ(a.input.y + a.input.h + 16, a.buttons[0].y);
  EXPECT_EQ(a.input.w, 300);

  // Fixed width and height in the settings replace the computed size, and the right button follows
  // the new width.
  g_MessageSettings.width = 500;
  g_MessageSettings.height = 200;
  RMessageLayout fixed = LayoutMessage(g_MessageSettings, fonts, ask);
  EXPECT_EQ(fixed.width, 500);
  EXPECT_EQ(fixed.height, 200);
  EXPECT_EQ(fixed.buttons[2].x, 500 - 80 - 24);
}

TEST_F(MessageBox, KeysAndMouseClose) {
  CMessageFonts fonts(g_MessageSettings);
  using K = RMessageEvent::Kind;
  auto key = [](int vk, bool alt = false) { RMessageEvent e; e.kind = K::Key; e.key = vk; e.alt = alt; return e; };
  struct Case {
    const char* what;
    bool input;
    std::vector<RMessageEvent> events;
    std::optional<int> button;
  };
  const RMessageLayout layout = LayoutMessage(g_MessageSettings, fonts, Question());
  const RCanvasRect no = layout.buttons[2];
  const RCanvasRect yes = layout.buttons[0];
  // Each mouse event aims at the centre of the given button rectangle, with mouse button 1.
  auto mouse = [](K kind, RCanvasRect r) {
    RMessageEvent e;
    e.kind = kind;
    e.x = r.x + r.w / 2;
    e.y = r.y + r.h / 2;
    e.button = 1;
    return e;
  };
  // Results number the buttons from 1, so 3 is the third, and 0 means dismissed by Escape or the
  // close box; Enter and space choose 1. A click needs press and release on the same button. With
  // an input line, space and plain letters are typed, and only Alt with the letter triggers a
  // shortcut.
  const std::vector<Case> cases = {
      {"escape", false, {key(27)}, 0},
      {"enter", false, {key(13)}, 1},
      {"space", false, {key(32)}, 1},
      {"shortcut N", false, {key('N')}, 3},
      {"letter without a button", false, {key('Q')}, std::nullopt},
      {"close box", false, {RMessageEvent{K::Close}}, 0},
      {"click on No", false, {mouse(K::MouseMove, no), mouse(K::MouseDown, no), mouse(K::MouseUp, no)}, 3},
      {"press on No, release on Yes", false, {mouse(K::MouseDown, no), mouse(K::MouseUp, yes)}, std::nullopt},
      {"space types with an input line", true, {key(32)}, std::nullopt},
      {"shortcut types with an input line", true, {key('N')}, std::nullopt},
      {"alt+shortcut with an input line", true, {key('N', true)}, 3},
  };
  for (const Case& c : cases) {
    RMessageRequest r = Question();
    r.input = c.input;
    RMessageState state;
    std::optional<RMessageResult> closed;
    for (const RMessageEvent& e : c.events)
      if (!closed) closed = MessageHandle(r, layout, state, e);
    ASSERT_EQ(closed.has_value(), c.button.has_value()) << c.what;
    if (closed) {
      EXPECT_EQ(closed->button, *c.button) << c.what;
    }
  }
}

TEST_F(MessageBox, TypingReplacesTheSelectedPreset) {
  CMessageFonts fonts(g_MessageSettings);
  RMessageRequest r;
  r.buttons = {"", "OK", ""};
  r.input = true;
  r.preset = "player";
  const RMessageLayout layout = LayoutMessage(g_MessageSettings, fonts, r);
  auto type = [](uint8_t ch) { RMessageEvent e; e.kind = RMessageEvent::Kind::Char; e.ch = ch; return e; };
  // The state starts with player as typed text and its final flag set, so the first typed
  // character replaces the whole preset. Z, o, x, backspace, e then leave Zoe, and no character
  // closes the box.
  RMessageState state{-1, -1, "player", true};
  for (uint8_t ch : {'Z', 'o', 'x', '\b', 'e'}) EXPECT_FALSE(MessageHandle(r, layout, state, type(ch)));
  RMessageEvent enter;
  enter.kind = RMessageEvent::Kind::Key;
  enter.key = 13;
  // Enter closes with button 1 and hands back the typed text.
  std::optional<RMessageResult> done = MessageHandle(r, layout, state, enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->button, 1);
  EXPECT_EQ(done->text, "Zoe");
  // Backspace on the selected preset empties the line.
  RMessageState cleared{-1, -1, "player", true};
  MessageHandle(r, layout, cleared, type('\b'));
  EXPECT_EQ(cleared.typed, "");
}

TEST_F(MessageBox, DefaultLookMatchesItsGoldenPicture) {
  CMessageFonts fonts(g_MessageSettings);
  const RMessageRequest r = Question();
  const RMessageLayout layout = LayoutMessage(g_MessageSettings, fonts, r);
  RMessageState state;
  // hover counts from zero, so 2 is the third button.
  state.hover = 2;  // the mouse over "No"
  test_util::ExpectGoldenImage(PaintMessage(g_MessageSettings, fonts, r, layout, state), "message_default.png");
}

TEST_F(MessageBox, CustomisedLookMatchesItsGoldenPicture) {
  // A checked background, round-cornered button pictures with transparent
  // corners, other fonts and colours, a fixed size and an input line.
  CBitmap32 back(40, 30);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) back.At(x, y) = ((x / 10 + y / 10) % 2) ? 0xFFE8D8B0u : 0xFFD0B888u;
  g_MessageSettings.background = back;
  const std::array<uint32_t, 3> fills = {0xFF2E7D32u, 0xFF43A047u, 0xFF1B5E20u};
  for (size_t i = 0; i < 3; ++i) {
    CBitmap32 b(70, 22);
    for (int32_t y = 0; y < 22; ++y)
      for (int32_t x = 0; x < 70; ++x) {
        // Each 3 by 3 corner block of the 70 by 22 picture is 0, alpha included.
        const bool corner = (x < 3 || x >= 67) && (y < 3 || y >= 19);
        b.At(x, y) = corner ? 0u : fills[i];
      }
    g_MessageSettings.buttons[i] = b;
  }
  g_MessageSettings.textFont = {"Times New Roman", 12, 0x400000, false, true};
  g_MessageSettings.buttonFont = {"Arial", 9, 0xFFFFFF, true, false};
  g_MessageSettings.inputFont = {"Courier New", 10, 0x000000, false, false};
  g_MessageSettings.inputColor = 0xFFFFFF;
  g_MessageSettings.mouseColor = 0x00FFFF;
  // Only the width is fixed; the height still comes from the content.
  g_MessageSettings.width = 300;

  CMessageFonts fonts(g_MessageSettings);
  RMessageRequest r;
  r.text = "Enter the name of your hero:";
  r.buttons = {"&OK", "", "&Cancel"};
  r.input = true;
  r.preset = "Ada";
  const RMessageLayout layout = LayoutMessage(g_MessageSettings, fonts, r);
  RMessageState state{0, 0, "Ada L", false};  // "OK" held down, the name being typed
  test_util::ExpectGoldenImage(PaintMessage(g_MessageSettings, fonts, r, layout, state), "message_custom.png");
}

}  // namespace
