// Every kind of resource end to end: a project folder built by korvane-pack,
// loaded and compiled by the runner, which then ends cleanly; names of
// every kind resolve in code; mistakes in stored code stop the start with
// their message.
#include <png.h>

#include <cstring>

#include "e2e_util.h"

using namespace e2e;

namespace {

// An RGB PNG of w x h pixels on `fill`, with the top-left quarter `mark`.
void WritePNG(const fs::path& file, int w, int h, uint32_t fill, uint32_t mark) {
  // Pixels go in row by row from the top, three bytes each with no row padding, so the 16 x 8 ball
  // picture takes 384 bytes.
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The marked quarter uses integer halves: for w = 16 and h = 8, pixels with x below 8 and y
      // below 4 take `mark`, and an odd size rounds the quarter down.
      uint32_t p = (x < w / 2 && y < h / 2) ? mark : fill;
      // Each 0xRRGGBB colour is split by shifting, and the cast keeps only the low eight bits, so
      // 0x8080FF becomes the bytes 0x80, 0x80, 0xFF.
      rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    }
  png_image image;
  // libpng's simplified writer expects a zeroed png_image with only the version, size and format
  // set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  // The row stride is w * 3 to match the packed buffer, and no colour map is passed because RGB
  // has none. ASSERT_TRUE in this void helper returns only from the helper, so the calling test
  // goes on after a failed write.
  ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), w * 3, nullptr)) << image.message;
}

// One or more resources of every kind; `objectCode` and `timeLineCode` go
// into the create event of obj_player and the first moment of tl_intro.
void WriteProject(const fs::path& dir, const std::string& objectCode = "hp = 3;",
                  const std::string& timeLineCode = "a = 1;") {
  // Turns code text into a JSON string literal by escaping double quotes and backslashes, so `a =
  // "x";` becomes "a = \"x\";". This lets each test put its own code into the project.
  auto quoted = [](const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
  };
  // The project touches each kind of resource. It includes a null entry in the sound list, a
  // sprite given by one frames file with a strips count and another given by a list of files, a
  // parent object, a collision event named by object, views, tiles and library init code.
  WriteText(dir / "game.json", R"({
  "game_id": 41,
  "sounds": [{"name": "snd_beep", "file": "beep.wav", "kind": "normal"}, null],
  "sprites": [
    {"name": "spr_ball", "frames": "ball.png", "strips": 2, "origin": [4, 4]},
    {"name": "spr_wall", "frames": ["wall.png", "wall.png"], "bbox_mode": "full", "precise": false}
  ],
  "backgrounds": [{"name": "bg_sky", "image": "sky.png"}],
  "paths": [{"name": "pth_loop", "kind": "smooth", "closed": true, "points": [[0, 0], [64, 0], [64, 64]]}],
  "scripts": [{"name": "scr_twice", "file": "twice.kvs"}],
  "fonts": [{"name": "fnt_main", "font": "Arial", "size": 12, "first": 32, "last": 127}],
  "time_lines": [{"name": "tl_intro", "moments": [
    {"time": 0, "actions": [{"code": )" + quoted(timeLineCode) + R"(}]},
    {"time": 30, "actions": [{"variable": "score", "value": "10", "relative": true}]}
  ]}],
  "objects": [
    {"name": "obj_wall", "sprite": "spr_wall", "solid": true},
    {"name": "obj_player", "sprite": "spr_ball", "parent": "obj_wall", "depth": -5, "events": [
      {"type": "create", "actions": [{"code": )" + quoted(objectCode) + R"(},
                                     {"variable": "x", "value": "4", "relative": true}]},
      {"type": "step", "actions": [{"code": "x += scr_twice(1);"}]},
      {"type": "collision", "number": "obj_wall", "actions": [{"code": "x = xprevious;"}]},
      {"type": "keypress", "number": 37, "actions": [{"code": "x -= 4;"}]}
    ]}
  ],
  "rooms": [
    {"name": "rm_start", "caption": "Start", "width": 320, "height": 240, "speed": 60,
     "creation_code": "global.level = 1;",
     "backgrounds": [{"background": "bg_sky", "hspeed": 1}],
     "views_enabled": true,
     "views": [{"view": [0, 0, 160, 120], "port": [0, 0, 320, 240], "follow": "obj_player"}],
     "instances": [{"x": 16, "y": 32, "object": "obj_player", "creation_code": "hp = 5;"},
                   {"x": 0, "y": 0, "object": "obj_wall"}],
     "tiles": [{"x": 0, "y": 224, "background": "bg_sky", "width": 16, "height": 16, "depth": 100}]},
    {"name": "rm_end"}
  ],
  "library_init_code": ["init.kvs"],
  "room_order": ["rm_start", "rm_end"]
})");
  // The explicit length of 12 keeps the embedded zero bytes, which the C-string constructor would
  // stop at.
  WriteText(dir / "beep.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
  WritePNG(dir / "ball.png", 16, 8, 0xFF0000, 0x0000FF);
  WritePNG(dir / "wall.png", 8, 8, 0x808080, 0xFFFFFF);
  WritePNG(dir / "sky.png", 32, 32, 0x8080FF, 0xFFFFFF);
  // Script files end in CR LF, so that line ending goes through the builder and the compiler.
  WriteText(dir / "twice.kvs", "return argument0 * 2;\r\n");
  WriteText(dir / "init.kvs", "global.inited = 1;\r\n");
}

// Runs the pack program in the scratch folder, so the relative project and game names resolve
// against s.Path().
RunResult Build(const Scratch& s, const std::string& project, const std::string& game) {
  return RunProgram(PackPath(), {project, "-o", game}, s.Path());
}

}  // namespace

TEST(Resources, EveryKindBuildsLoadsAndEndsCleanly) {
  Scratch s;
  WriteProject(s / "every");
  RunResult b = Build(s, "every", "every.kvg");
  ASSERT_EQ(b.status, 0) << b.err;
  // With zero steps the runner only loads and compiles before ending, so an empty standard error
  // shows that every resource loaded without a message.
  RunResult r = s.RunGame(s / "every.kvg", {"--steps", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // Names of every kind stand for their index, and scripts run.
  WriteText(s / "names.txt",
            "return scr_twice(21) * 1000 + spr_wall * 100 + obj_player * 10 + rm_end"
            " + snd_beep + bg_sky + pth_loop + scr_twice + fnt_main + tl_intro");
  // The expected 42111 breaks down as scr_twice(21) = 42, times 1000 is 42000. spr_wall,
  // obj_player and rm_end are each index 1, adding 100 + 10 + 1. Every other name is the first of
  // its kind, index 0, and adds nothing. TMPDIR keeps the runner's temporary files inside the
  // scratch area.
  RunResult code =
      RunProgram(RunnerPath(), {"--headless", "--run-code", "names.txt", "every.kvg"}, s.Path(),
                 {{"TMPDIR", s.Tmp().string()}});
  EXPECT_EQ(code.status, 0) << code.err;
  EXPECT_EQ(code.out, "42111\n");
}

TEST(Resources, CodeThatDoesNotCompileStopsTheStart) {
  struct Case {
    const char* objectCode;
    const char* timeLineCode;
    const char* message;
  };
  // One case breaks the object's create code and the other breaks a time line moment; both report
  // the same "code action" prefix.
  const Case cases[] = {
      {"hp = ;", "a = 1;", "COMPILATION ERROR in code action"},
      {"hp = 3;", "a = (;", "COMPILATION ERROR in code action"},
  };
  for (const Case& c : cases) {
    // A fresh Scratch for each case keeps one broken project from leaking into the next.
    Scratch s;
    WriteProject(s / "broken", c.objectCode, c.timeLineCode);
    RunResult b = Build(s, "broken", "broken.kvg");
    // Building succeeds even with code that does not compile; the mistake shows only when the
    // runner starts.
    ASSERT_EQ(b.status, 0) << b.err;
    RunResult r = s.RunGame(s / "broken.kvg", {"--steps", "0"});
    EXPECT_NE(r.status, 0) << c.objectCode << c.timeLineCode;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}
