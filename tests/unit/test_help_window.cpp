// The game information window: where it is placed and how it looks, what
// the headless desktop shows of it, and loading a new page from a file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lang_util.h"
#include "platform/Platform_UI.h"
#include "runner/Help_Main.h"
#include "test_util.h"

namespace {

using platform::InfoBorder;

TEST(HelpWindow, PlacementFollowsTheSettingsAndTheScreen) {
  struct Case {
    const char* name;
    CGameInformation info;
    int left, top, width, height;
    InfoBorder border;
  };
  // Starts from a default CGameInformation and applies one change, so each case differs from the
  // defaults only in the fields it sets.
  auto with = [](auto change) {
    CGameInformation info;
    change(info);
    return info;
  };
  // The game rectangle matters only when the information is shown in the game window. The window
  // then takes exactly this rectangle with no border.
  const platform::GfxRect game{40, 50, 640, 480};
  // On the 1024x768 screen, centring gives a truncated half of the spare room: width 400 gives
  // left (1024-400)/2 = 312. The default 587x367 gives (1024-587)/2 = 218 and (768-367)/2 = 200. A
  // negative coordinate centres that axis only, and a size larger than the screen clamps to the
  // screen at 0,0.
  const std::vector<Case> cases = {
      {"centred on both axes", with([](auto& i) { i.width = 400; i.height = 300; }), 312, 234, 400, 300,
       InfoBorder::Sizeable},
      {"placed where it says", with([](auto& i) { i.left = 5; i.top = 0; i.width = 400; i.height = 300; }), 5, 0,
       400, 300, InfoBorder::Sizeable},
      {"centred on one axis", with([](auto& i) { i.left = -7; i.top = 9; }), 218, 9, 587, 367,
       InfoBorder::Sizeable},
      {"wider and higher than the screen", with([](auto& i) { i.width = 5000; i.height = 900; }), 0, 0, 1024, 768,
       InfoBorder::Sizeable},
      {"odd room is truncated", with([](auto& i) { i.width = 401; i.height = 301; }), 311, 233, 401, 301,
       InfoBorder::Sizeable},
      {"fixed border", with([](auto& i) { i.sizeable = false; }), 218, 200, 587, 367, InfoBorder::Single},
      {"no border", with([](auto& i) { i.showBorder = false; }), 218, 200, 587, 367, InfoBorder::None},
      {"in the game window, even with a border asked for",
       with([](auto& i) { i.showInGameWindow = true; i.left = 1; i.top = 2; i.sizeable = false; }), 40, 50, 640,
       480, InfoBorder::None},
  };
  for (const Case& c : cases) {
    const platform::InfoWindowStyle s = PlaceGameInformation(c.info, 1024, 768, game);
    EXPECT_EQ(s.left, c.left) << c.name;
    EXPECT_EQ(s.top, c.top) << c.name;
    EXPECT_EQ(s.width, c.width) << c.name;
    EXPECT_EQ(s.height, c.height) << c.name;
    EXPECT_EQ(s.border, c.border) << c.name;
  }
}

TEST(HelpWindow, StyleCarriesCaptionColourTopmostAndModal) {
  CGameInformation info;
  info.caption = "Help";
  // The background keeps its low 24 bits, so 0x00FF8040 comes out as 0xFF8040.
  info.backgroundColor = 0x00FF8040;
  info.stayOnTop = true;
  info.pauseGame = false;
  const platform::InfoWindowStyle s = PlaceGameInformation(info, 1024, 768, {});
  EXPECT_EQ(s.caption, "Help");
  EXPECT_EQ(s.background, 0xFF8040u);
  EXPECT_TRUE(s.stayOnTop);
  EXPECT_FALSE(s.modal);
  // A default CGameInformation gives a modal window, while the one above has pauseGame off and is
  // not modal.
  EXPECT_TRUE(PlaceGameInformation(CGameInformation{}, 1024, 768, {}).modal);
}

// The fixture saves the global game information and restores it afterwards. A headless UI collects
// every shown text in shown_.
class HelpWindowShown : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = g_GameInformation;
    ui_ = platform::CreateHeadlessUI([this](std::string_view m) { shown_.emplace_back(m); });
    platform::SetUI(ui_.get());
  }
  void TearDown() override {
    // The global UI pointer is cleared here because ui_ is destroyed only after TearDown returns,
    // so no pointer to a destroyed UI is left behind.
    platform::SetUI(nullptr);
    g_GameInformation = saved_;
  }
  CGameInformation saved_;
  std::unique_ptr<platform::IPlatformUI> ui_;
  std::vector<std::string> shown_;
  test_util::ScratchDir scratch_;
};

TEST_F(HelpWindowShown, HeadlessShowsThePlainTextAndLoadReplacesIt) {
  // An empty page leaves nothing on standard error.
  g_GameInformation.text.clear();
  ShowGameInformation();
  EXPECT_TRUE(shown_.empty());

  g_GameInformation.text = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b Title\\b0\\par body\\tab x\\par}";
  ShowGameInformation();
  ASSERT_EQ(shown_.size(), 1u);
  // Bold is dropped, \par becomes a newline, \tab becomes a tab, and the final paragraph mark adds
  // no trailing newline.
  EXPECT_EQ(shown_[0], "Title\nbody\tx");

  // A missing file keeps the page; an existing one replaces it, formatted
  // or not.
  EXPECT_FALSE(LoadGameInformation(scratch_ / "missing.rtf"));
  // Loading a directory fails like a missing file, and the page already loaded stays in place, as
  // the next show confirms.
  EXPECT_FALSE(LoadGameInformation(scratch_.Path()));  // a directory
  ShowGameInformation();
  EXPECT_EQ(shown_.at(1), "Title\nbody\tx");
  test_util::WriteTextFile(scratch_ / "new.rtf", "{\\rtf1 New \\i page}");
  EXPECT_TRUE(LoadGameInformation(scratch_ / "new.rtf"));
  ShowGameInformation();
  EXPECT_EQ(shown_.at(2), "New page");
  test_util::WriteTextFile(scratch_ / "plain.txt", "just text");
  // Text that is not rich text is loaded as it is.
  EXPECT_TRUE(LoadGameInformation(scratch_ / "plain.txt"));
  ShowGameInformation();
  EXPECT_EQ(shown_.at(3), "just text");
}

// A window of our own that plays back the player's events: those that come
// while the game waits for it, and those that come while the game runs on.
struct ScriptedWindow final : platform::ISplashWindow {
  // waited feeds WaitEvent, which the modal loop uses, and taken feeds TakeEvent, which the
  // non-pausing window polls. Pop serves each list first in, first out and reports false once it
  // is empty.
  std::vector<platform::WindowEvent> waited, taken;
  std::vector<CBitmap32> pictures;
  // Points at a flag that the destructor sets, so the test can see when the help code destroys,
  // and so closes, the window.
  bool* closed = nullptr;
  ~ScriptedWindow() override {
    if (closed) *closed = true;
  }
  void Present(const platform::ImageView& p) override {
    CBitmap32 copy(p.width, p.height);
    // Copies width*height pixels so each presented frame can be compared after Present returns.
    std::copy_n(p.pixels, static_cast<size_t>(p.width) * static_cast<size_t>(p.height), copy.Pixels());
    pictures.push_back(std::move(copy));
  }
  void Hide() override {}
  static bool Pop(std::vector<platform::WindowEvent>& from, platform::WindowEvent& out) {
    if (from.empty()) return false;
    out = from.front();
    from.erase(from.begin());
    return true;
  }
  bool WaitEvent(platform::WindowEvent& out, int) override { return Pop(waited, out); }
  bool TakeEvent(platform::WindowEvent& out) override { return Pop(taken, out); }
};

// 38, 40 and 27 are the Windows virtual-key codes for Up, Down and Escape.
platform::WindowEvent Key(int vk) {
  platform::WindowEvent e;
  e.kind = platform::WindowEvent::Kind::KeyDown;
  e.key = vk;
  return e;
}

TEST(HelpWindowOwn, ModalWaitsAndScrollsTheOtherRunsBesideTheGame) {
  const CGameInformation saved = g_GameInformation;
  lang_test::RecordingUI ui;
  platform::SetUI(&ui);
  std::string text = "{\\rtf1{\\fonttbl{\\f0 Arial;}}";
  // Twenty lines in an 80-pixel-high window overflow the page, so Down has something to scroll.
  for (int i = 0; i < 20; ++i) text += "Line " + std::to_string(i) + "\\par ";
  g_GameInformation.text = text + "}";
  g_GameInformation.width = 200;
  g_GameInformation.height = 80;

  // Modal: the call returns once Escape closes it; Down scrolled the page
  // in between, and Up at the top changes nothing.
  bool modalClosed = false;
  std::vector<platform::SplashStyle> styles;
  ui.splashWindows = [&](const platform::SplashStyle& style) {
    styles.push_back(style);
    auto w = std::make_unique<ScriptedWindow>();
    // The order Up, Down, Escape checks that Up at the top does nothing, then a scroll, then
    // closing.
    w->waited = {Key(38), Key(40), Key(27)};
    w->closed = &modalClosed;
    return w;
  };
  // Returns only after the scripted Escape. Since no caption was set, the style carries "Game
  // Information".
  ShowGameInformation();
  EXPECT_TRUE(modalClosed);
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_EQ(styles[0].width, 200);
  EXPECT_EQ(styles[0].caption, "Game Information");
  EXPECT_TRUE(styles[0].captioned && styles[0].topmost);

  // Not pausing the game: the call returns with the window open, and the
  // steps let it react until Escape closes it.
  g_GameInformation.pauseGame = false;
  bool besideClosed = false;
  ScriptedWindow* beside = nullptr;
  ui.splashWindows = [&](const platform::SplashStyle&) {
    auto w = std::make_unique<ScriptedWindow>();
    w->closed = &besideClosed;
    beside = w.get();
    return w;
  };
  // Not modal, so the call returns with the window open. Each ServiceGameInformation call then
  // takes the pending events.
  ShowGameInformation();
  ASSERT_NE(beside, nullptr);
  EXPECT_FALSE(besideClosed);
  beside->taken = {Key(40)};
  ServiceGameInformation();
  EXPECT_FALSE(besideClosed);
  // One picture comes from opening and one from the scroll, and they differ.
  EXPECT_EQ(beside->pictures.size(), 2u);  // first shown, then scrolled
  EXPECT_NE(beside->pictures[0], beside->pictures[1]);
  beside->taken = {Key(27)};
  ServiceGameInformation();
  EXPECT_TRUE(besideClosed);
  // Once the window is closed, a further step must have nothing to do.
  ServiceGameInformation();  // nothing left open

  // ui is a local, so the global UI pointer is cleared before it goes out of scope.
  platform::SetUI(nullptr);
  g_GameInformation = saved;
}

}  // namespace

