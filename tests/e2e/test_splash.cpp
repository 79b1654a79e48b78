// The splash windows played headless: each names what it shows on
// standard error and the game goes on at once; a missing file gives its
// error, and a file that cannot be shown gives its own.
#include "../unit/video_util.h"
#include "e2e_util.h"
#include "resources/Graphics_Picture.h"

using namespace e2e;

namespace {

// Each splash kind is tried with a file that exists and with a missing one; broken.nut exists but
// holds no video, so it fails on playing rather than on lookup, and the final message shows the
// create event ran to its end despite every failure.
constexpr const char* kCreateCode = R"(show_image('pic.png', 0, 0);
show_image('missing.png', 1, 5000);
show_text('page.rtf', 0, c_white, 0);
show_text('missing.rtf', 1, c_white, 0);
show_video('clip.nut', 1, 1);
show_video('missing.nut', 0, 0);
show_video('broken.nut', 0, 0);
show_debug_message('went on');
)";

}  // namespace

TEST(Splash, HeadlessWindowsNameWhatTheyShowAndReportMissingFiles) {
  Scratch s;
  WriteText(s / "splash" / "game.json", R"({
  "objects": [{"name": "obj_splash", "events": [{"type": "create", "actions": [{"code_file": "create.kvs"}]}]}],
  "rooms": [{"name": "rm_splash", "width": 64, "height": 48, "instances": [{"x": 0, "y": 0, "object": "obj_splash"}]}],
  "room_order": ["rm_splash"]
})");
  WriteText(s / "splash" / "create.kvs", kCreateCode);
  RunResult b = RunProgram(PackPath(), {"splash", "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;

  // An 8x8 blank bitmap is enough for a PNG the image splash can open; the expected output only
  // names it.
  CBitmap32 picture(8, 8);
  WriteBytes(s / "pic.png", EncodePNG(picture));
  WriteText(s / "page.rtf", "{\\rtf1\\ansi Hello\\par}");
  test_video::Recipe recipe;
  recipe.colors = {0xFF0000, 0x00FF00};
  ASSERT_TRUE(test_video::WriteVideo((s / "clip.nut").string(), recipe));
  // Because this file exists, it passes the not-found check and gives the separate "cannot be
  // played" message.
  WriteText(s / "broken.nut", "this is no video at all");

  // The splash files are written beside game.kvg rather than in the project, and the names in the
  // code carry no directory.
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "2", "--fast"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "went on\n");
  // Each failed call is reported as a full error display naming the action, the event and the
  // object, with the message as its last line.
  auto error = [](const std::string& message) {
    return "ERROR in\naction number 1\nof Create Event\nfor object obj_splash:\n\n" + message + "\n";
  };
  // Messages come in call order, so a shown file's line is followed by the failure of the next
  // missing one; broken.nut has no "splash video" line of its own.
  EXPECT_EQ(r.err, "splash image: pic.png\n" + error("Image file not found.") + "splash text: page.rtf\n" +
                       error("Text file not found.") + "splash video: clip.nut\n" +
                       error("Video file not found (or name too long).") + error("Video file cannot be played."));
}
