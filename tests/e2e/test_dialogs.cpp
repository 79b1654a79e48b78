// Popup menus and system dialogs played headless: each writes what it shows
// to standard error and takes the next line of the answers file; what the
// game receives is printed with show_debug_message, with the typed text
// that every dialog clears.
#include <gtest/gtest.h>

#include "e2e_util.h"

using namespace e2e;

namespace {

// Every dialog once, each after some typed text that it has to forget.
constexpr const char* kCreateCode = R"(
keyboard_string = 'typed';
r = show_menu('Open|-|Quit', -1);
show_debug_message('menu ' + string(r) + ' [' + keyboard_string + ']');
keyboard_string = 'typed';
r = show_menu_pos(10, 20, 'A|B', 7);
show_debug_message('menu_pos ' + string(r) + ' [' + keyboard_string + ']');
keyboard_string = 'typed';
r = get_color(255);
show_debug_message('color ' + string(r) + ' [' + keyboard_string + ']');
keyboard_string = 'typed';
r = get_open_filename('Text files|*.txt|All files|*.*', 'a.txt');
show_debug_message('open ' + r + ' [' + keyboard_string + ']');
keyboard_string = 'typed';
r = get_save_filename('Saves|*.sav', 'game.sav');
show_debug_message('save ' + r + ' [' + keyboard_string + ']');
keyboard_string = 'typed';
r = get_directory('saves');
show_debug_message('dir ' + r + ' [' + keyboard_string + ']');
keyboard_string = 'typed';
r = get_directory_alt('Pick a folder', '/srv');
show_debug_message('folder ' + r + ' [' + keyboard_string + ']');
game_end();
)";

// What the dialogs of kCreateCode write, in order.
std::string Shown() {
  return "0: Open\n-\n1: Quit\n0: A\n1: B\nColor: 255\n"
         "Open file: a.txt [Text files (*.txt) | All files (*.*)]\n"
         "Save file: game.sav [Saves (*.sav)]\n"
         "Select directory: saves\n"
         "Browse for folder: Pick a folder [/srv]\n";
}

class Dialogs : public ::testing::Test {
protected:
  void SetUp() override {
    WriteText(s_ / "dialogs" / "game.json", R"({
  "objects": [
    {"name": "obj_dialogs", "events": [
      {"type": "create", "actions": [{"code_file": "create.kvs"}]}
    ]}
  ],
  "rooms": [
    {"name": "rm_dialogs", "width": 100, "height": 100,
     "instances": [{"x": 0, "y": 0, "object": "obj_dialogs"}]}
  ],
  "room_order": ["rm_dialogs"]
})");
    WriteText(s_ / "dialogs" / "create.kvs", kCreateCode);
    RunResult b = RunProgram(PackPath(), {"dialogs", "-o", "game.kvg"}, s_.Path());
    ASSERT_EQ(b.status, 0) << b.err;
  }

  RunResult Play(const std::string& answers) {
    WriteText(s_ / "answers.txt", answers);
    return s_.RunGame(s_ / "game.kvg", {"--answers", (s_ / "answers.txt").string()});
  }

  Scratch s_;
};

TEST_F(Dialogs, AnswersReachTheGame) {
  // The third part of the menu is item 1: the separator has no number.
  RunResult r = Play("1\n\n65280\nlevels/one.txt\n\n/tmp/saves\n/srv/games\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "menu 1 []\nmenu_pos 7 []\ncolor 65280 []\nopen levels/one.txt []\nsave  []\ndir /tmp/saves []\n"
            "folder /srv/games []\n");
  EXPECT_EQ(r.err, Shown());
}

TEST_F(Dialogs, EmptyAnswersCancel) {
  RunResult r = Play("\n\n\n\n\n\n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "menu -1 []\nmenu_pos 7 []\ncolor -1 []\nopen  []\nsave  []\ndir  []\nfolder  []\n");
  EXPECT_EQ(r.err, Shown());
}

TEST_F(Dialogs, WithoutAnswersEachDialogGivesWhatEnterWould) {
  // The first answer is used up by the menu; the rest take their presets.
  RunResult r = Play("Quit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "menu 1 []\nmenu_pos 7 []\ncolor 255 []\nopen a.txt []\nsave game.sav []\ndir saves []\n"
            "folder /srv []\n");
  EXPECT_EQ(r.err, Shown());
}

TEST_F(Dialogs, AnswersOfTheWrongKindCloseWithoutAChoice) {
  // Text where a number belongs, an item number past the end, a name for
  // a colour: each closes its dialog as Cancel would, with a note.
  RunResult r = Play("Save\n2\ngreen\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("open")), "menu -1 []\nmenu_pos 7 []\ncolor -1 []\n");
  const std::string shown = Shown();
  const std::string note = "; the dialog closes without a choice.\n";
  EXPECT_EQ(r.err, "0: Open\n-\n1: Quit\nThe answer \"Save\" is not an item of the menu" + note +
                       "0: A\n1: B\nThe answer \"2\" is not an item of the menu" + note +
                       "Color: 255\nThe answer \"green\" is not a colour number from 0 to 16777215" + note +
                       shown.substr(shown.find("Open file")));
}

}  // namespace
