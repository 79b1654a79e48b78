// Popup menus and system dialogs: how the item and filter texts are read,
// which files a filter lists, how the headless dialogs take their answers,
// and the menu as the windowed back-end draws it, on a real OpenGL context
// beside the game's device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "functions/Support_Dialogs.h"
#include "functions/Support_Menu.h"
#include "gfx_util.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Platform_Dialogs.h"
#include "platform/Platform_UI.h"
#include "resources/Graphics_Picture.h"

namespace {

// The lines of a menu as "item" and "-" for separators, joined by spaces
// with items in brackets so that empty ones show.
std::string Lines(const std::vector<platform::MenuLine>& lines) {
  std::string out;
  for (const platform::MenuLine& l : lines) out += (out.empty() ? "" : " ") + (l.separator ? "-" : "[" + l.text + "]");
  return out;
}

TEST(MenuItems, SplitAtBarsWithSeparators) {
  struct Case {
    const char* items;
    const char* lines;
  } cases[] = {
      {"Open|Save|-|Quit", "[Open] [Save] - [Quit]"},
      {"Open|-|Quit", "[Open] - [Quit]"},
      {"Single", "[Single]"},
      {"", "[]"},
      {"a||b", "[a] [] [b]"},
      {"a|", "[a] []"},
      {"-", "-"},
      // Only a lone minus separates; other texts with minus signs are items.
      {"--|-x| - |-", "[--] [-x] [ - ] -"},
      {"Caf\xe9|#1", "[Caf\xe9] [#1]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(ParseMenuItems(c.items)), c.lines) << c.items;
}

// The type list as "description(mask,mask)" joined by spaces.
std::string Filters(const std::vector<platform::FileFilter>& filters) {
  std::string out;
  for (const platform::FileFilter& f : filters) {
    out += (out.empty() ? "" : " ") + f.description + "(";
    for (size_t i = 0; i < f.masks.size(); ++i) out += (i ? "," : "") + f.masks[i];
    out += ")";
  }
  return out;
}

TEST(FileFilter, PairsOfDescriptionAndMasks) {
  struct Case {
    const char* filter;
    const char* parsed;
  } cases[] = {
      {"Text files|*.txt|All files|*.*", "Text files(*.txt) All files(*.*)"},
      {"Pictures|*.png;*.bmp; *.jpg ;;", "Pictures(*.png,*.bmp,*.jpg)"},
      {"", ""},
      {"Everything", "Everything()"},
      {"Levels|", "Levels()"},
      {"|*.lvl", "(*.lvl)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Filters(ParseFileFilter(c.filter)), c.parsed) << c.filter;
}

TEST(FileFilter, MasksMatchNamesIgnoringCase) {
  struct Case {
    const char* masks;
    const char* name;
    bool listed;
  } cases[] = {
      {"*.txt", "notes.txt", true},    {"*.txt", "NOTES.TXT", true},    {"*.txt", "notes.txt.bak", false},
      {"*.txt", "txt", false},         {"*.*", "README", true},         {"*", "README", true},
      {"level?.dat", "level1.dat", true}, {"level?.dat", "level10.dat", false}, {"*.t*t", "a.tooot", true},
      {"*.png;*.bmp", "a.bmp", true},  {"*.png;*.bmp", "a.gif", false}, {"", "anything", true},
  };
  for (const Case& c : cases) {
    const std::vector<platform::FileFilter> f = ParseFileFilter(std::string("x|") + c.masks);
    EXPECT_EQ(platform::MatchesFilter(f.at(0), c.name), c.listed) << c.masks << " " << c.name;
  }
}

// A headless dialog set answering from `answers`, recording what it wrote.
struct HeadlessDialogs {
  explicit HeadlessDialogs(std::vector<std::string> lines) : answers(std::move(lines)) {}
  platform::CAnswers answers;
  std::vector<std::string> written;
  std::unique_ptr<platform::IDialogs> dialogs =
      platform::CreateHeadlessDialogs(answers, [this](std::string_view t) { written.emplace_back(t); });
};

TEST(HeadlessDialogs, AnswersThatCannotBeTakenCloseWithoutAChoice) {
  platform::MenuRequest menu;
  menu.lines = ParseMenuItems("Open|-|Quit");
  HeadlessDialogs h({"3", "-1", "Open", "1.0", "twelve", "16777216", "-1", "0x00FF00"});
  EXPECT_EQ(h.dialogs->ShowMenu(menu), std::nullopt);  // only items 0 and 1 exist
  EXPECT_EQ(h.dialogs->ShowMenu(menu), std::nullopt);
  EXPECT_EQ(h.dialogs->ShowMenu(menu), 0);  // an item's exact text chooses it
  EXPECT_EQ(h.dialogs->ShowMenu(menu), std::nullopt);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h.dialogs->PickColor(255), std::nullopt) << i;
  // Each refused answer leaves a note after the dialog's own lines.
  size_t notes = 0;
  for (const std::string& line : h.written) notes += line.rfind("The answer \"", 0) == 0;
  EXPECT_EQ(notes, 7u);
  EXPECT_EQ(h.written[3], "The answer \"3\" is not an item of the menu; the dialog closes without a choice.");
}

// ---------------------------------------------------------------- pictures

class GfxMenu : public ::testing::Test {
protected:
  void SetUp() override {
    ResetDrawState();
    gfx_test::OpenDevice(64, 48);
  }
  void TearDown() override {
    ReleaseDevice();
    ResetDrawState();
  }
};

TEST_F(GfxMenu, MenuMatchesItsGoldenPictureAndTheGameKeepsDrawing) {
  DrawClear(0x0000FF, 1);
  platform::MenuRequest menu;
  menu.lines = ParseMenuItems("Open|Save as ...|-|Quit");
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(platform::RenderMenuPicture(menu, 1, pixels, width, height));
  CBitmap32 shot(width, height);
  std::copy(pixels.begin(), pixels.end(), shot.Pixels());
  const std::filesystem::path golden = std::filesystem::path(KORVANE_GOLDEN_DIR) / "popup_menu.png";
  if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
    const std::vector<uint8_t> png = EncodePNG(shot);
    std::ofstream(golden, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  std::optional<Picture> expected = LoadPicture(golden.string());
  ASSERT_TRUE(expected);
  EXPECT_EQ(shot, expected->image);

  // The menu had a context of its own: the game's drawing carries on in its
  // own, with what it drew before still there.
  EXPECT_EQ(Capture(0, 0, 1, 1).At(0, 0), 0xFFFF0000u);
  DrawClear(0x00FF00, 1);
  EXPECT_EQ(Capture(10, 10, 1, 1).At(0, 0), 0xFF00FF00u);
}

// A key press as the window system reports it to no window in particular
// (the dialogs take those as theirs).
void PushKey(SDL_Keycode key, SDL_Scancode code) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = code;
  SDL_PushEvent(&e);
}

// A key pressed a while later, from a timer: after the dialog has drawn
// a few frames.
struct Key {
  SDL_Keycode key;
  SDL_Scancode code;
};
Key kEscapeKey{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE};
Key kEnterKey{SDLK_RETURN, SDL_SCANCODE_RETURN};
Uint32 PushLater(Uint32, void* key) {
  PushKey(static_cast<Key*>(key)->key, static_cast<Key*>(key)->code);
  return 0;
}

TEST_F(GfxMenu, WindowedDialogsCloseOnTheirKeysAndGiveTheGameItsContextBack) {
  DrawClear(0x0000FF, 1);
  std::unique_ptr<platform::IDialogs> dialogs = platform::CreateWindowedDialogs();
  const std::filesystem::path cwd = std::filesystem::current_path();
  const auto escape = [] { PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); };
  const auto enter = [] { PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN); };

  platform::MenuRequest menu;
  menu.lines = ParseMenuItems("Open|-|Quit");
  menu.atMouse = false;
  escape();
  EXPECT_EQ(dialogs->ShowMenu(menu), std::nullopt);
  // Enter alone chooses nothing; Down moves to the first item, and Enter,
  // frames later, takes it.
  enter();
  SDL_TimerID later = SDL_AddTimer(150, PushLater, &kEscapeKey);
  EXPECT_EQ(dialogs->ShowMenu(menu), std::nullopt);
  SDL_RemoveTimer(later);
  PushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
  later = SDL_AddTimer(150, PushLater, &kEnterKey);
  EXPECT_EQ(dialogs->ShowMenu(menu), 0);
  SDL_RemoveTimer(later);

  // Enter takes the preset: the colour, the typed name (in the directory
  // the dialog started in), the directory, the browser's root.
  enter();
  EXPECT_EQ(dialogs->PickColor(0x123456), 0x123456u);
  escape();
  EXPECT_EQ(dialogs->PickColor(0x123456), std::nullopt);
  platform::FileRequest file;
  file.filters = ParseFileFilter("Text files|*.txt");
  file.name = "notes.txt";
  enter();
  EXPECT_EQ(dialogs->PickFile(file), (cwd / "notes.txt").string());
  enter();
  EXPECT_EQ(dialogs->PickDirectory(cwd.parent_path().string()), cwd.parent_path().string());
  enter();
  EXPECT_EQ(dialogs->BrowseFolder("Where to?", cwd.string()), cwd.string());

  // A request to end the program closes the dialog and stays for the game.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  file.save = true;
  EXPECT_EQ(dialogs->PickFile(file), std::nullopt);
  EXPECT_EQ(SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
  EXPECT_EQ(std::filesystem::current_path(), cwd);

  EXPECT_EQ(Capture(0, 0, 1, 1).At(0, 0), 0xFFFF0000u);
  DrawClear(0x00FF00, 1);
  EXPECT_EQ(Capture(10, 10, 1, 1).At(0, 0), 0xFF00FF00u);
}

}  // namespace
