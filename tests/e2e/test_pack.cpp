// The game builder end to end: project folders in, game files out, and
// back again.
#include <png.h>

#include <cstring>

#include "e2e_util.h"
#include "resources/Graphics_BMP.h"

using namespace e2e;

namespace {

// A PNG picture of w x h pixels, every pixel `argb`.
void WritePNG(const fs::path& file, int w, int h, uint32_t argb) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w * h), argb);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_BGRA;
  ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), w * 4, nullptr)) << image.message;
}

// A project that uses every part of the format the builder knows.
void WriteRichProject(const fs::path& dir) {
  // Every value here reappears in the --dump listing checked by
  // RichProjectRoundTripsThroughUnpack; for example, the two null sprites are listed as "2 slots",
  // the two library_init_code entries as "2 texts", and the GUID is printed without its dashes.
  WriteText(dir / "game.json", R"({
  "format": 1,
  "game_id": 77,
  "guid": "00112233-4455-6677-8899-aabbccddeeff",
  "debug": true,
  "container": {
    "remove_included_files": true,
    "overwrite_included_files": false,
    "extract_to": "temp",
    "library_name": "D3DX8.dll",
    "library_file": "lib.bin"
  },
  "included_files": ["files/readme.txt", {"name": "data.bin", "file": "files/raw"}],
  "settings": {
    "full_screen": true, "scaling": -1, "window_color": 255, "priority": 0,
    "loading": {"show_progress_bar": true, "bar_back": "back.png", "bar_front": "front.bmp", "image": "load.png",
                "transparent": true, "opacity": 200, "scale_progress_bar": false},
    "display_errors": false, "uninitialized_is_zero": true
  },
  "constants": [{"name": "CAFE", "value": "\"café\""}, {"name": "N", "value": "3"}],
  "sprites": [null, null],
  "paths": [{"name": "pth_line", "points": [[0, 0], [64, 0]]}],
  "scripts": [{"name": "scr_init", "file": "init.kvs"}],
  "time_lines": [{"name": "tl_a", "moments": [{"time": 2, "actions": [{"variable": "t", "value": "1"}]}]}],
  "objects": [{"name": "obj_a", "events": [{"type": "create", "actions": [{"code": "x = 1;"}]}]}],
  "rooms": [null],
  "last_instance_id": 100010,
  "game_information": {"caption": "Über", "left": 5, "text_file": "info.rtf"},
  "library_init_code": ["init.kvs", "init.kvs"],
  "room_order": [0, 2]
})");
  // The contents are 13 bytes long, which the listing reports as "library: \"D3DX8.dll\", 13
  // bytes".
  WriteText(dir / "lib.bin", "not a library");
  // Seven bytes, matching "\"readme.txt\", 7 bytes" in the listing.
  WriteText(dir / "files/readme.txt", "read me");
  // The length constructor keeps all three bytes; a plain literal starting with \0 would read as
  // an empty C string, and the listing expects "\"data.bin\", 3 bytes".
  WriteText(dir / "files/raw", std::string("\0\1\2", 3));
  // After C++ unescaping this is {\rtf1 info}, which is 12 characters, the "text: 12 bytes" of the
  // game information.
  WriteText(dir / "info.rtf", "{\\rtf1 info}");
  WriteText(dir / "init.kvs", "x = 1;\r\n");
  // An opaque picture is listed as "300 x 16, 24 bits", while load.png below, with alpha 0x80, is
  // listed as "332 x 92, 32 bits".
  WritePNG(dir / "back.png", 300, 16, 0xFF0000FF);
  WritePNG(dir / "load.png", 332, 92, 0x80FF0000);
  CBitmap32 front(10, 14);
  WriteBytes(dir / "front.bmp", EncodeBMP(front, false));
}

}  // namespace

// The ASSERT stops the test before running the game if the build failed, so a missing .kvg is
// reported as a build error.
TEST(Pack, ExampleGameBuildsAndRuns) {
  Scratch s;
  RunResult b = RunProgram(PackPath(), {(ExamplesDir() / "hello").string(), "-o", (s / "hello.kvg").string()}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult r = s.RunGame(s / "hello.kvg");
  EXPECT_EQ(r.status, 0) << r.err;
}

// --run builds the project into a temporary game file and plays it with the project folder as the
// working directory, so notes.txt is found by its plain name.
TEST(Pack, RunBuildsAndPlaysAProjectInItsFolder) {
  Scratch s;
  WriteText(s / "proj" / "game.json", R"({
  "objects": [{"name": "o", "events": [{"type": "create", "actions": [{"code":
    "f = file_text_open_read('notes.txt'); show_debug_message(file_text_read_string(f)); file_text_close(f); show_debug_message(parameter_string(0)); game_end();"
  }]}]}],
  "rooms": [{"name": "rm", "instances": [{"object": "o"}]}],
  "room_order": ["rm"]
})");
  WriteText(s / "proj" / "notes.txt", "from the project");
  // TMPDIR points the temporary game file into the scratch folder, so the loop below can check
  // that nothing is left there.
  RunResult r = RunProgram(PackPath(), {"proj", "--run", "--headless", "--steps", "5"}, s.Path(),
                           {{"TMPDIR", s.Tmp().string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  // The game read its file from the project folder; the temporary game
  // file is gone afterwards.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "from the project");
  // The second line printed is parameter_string(0), the temporary game file's name, which contains
  // korvane-run-; rfind(prefix, 0) in the loop only matches at the start of each leftover name.
  EXPECT_NE(r.out.find("korvane-run-"), std::string::npos) << r.out;
  for (const auto& entry : fs::directory_iterator(s.Tmp()))
    EXPECT_EQ(entry.path().filename().string().rfind("korvane-run-", 0), std::string::npos) << entry.path();
  // The runner's own verdicts come back as the builder's exit status.
  RunResult bad = RunProgram(PackPath(), {"proj", "--run", "--bogus"}, s.Path(), {{"TMPDIR", s.Tmp().string()}});
  // --bogus reaches the runner, whose usage-error status 2 is passed through unchanged.
  EXPECT_EQ(bad.status, 2);
}

TEST(Pack, TheBundledBreakoutBuildsAndPlays) {
  Scratch s;
  RunResult b =
      RunProgram(PackPath(), {(ExamplesDir() / "breakout").string(), "-o", (s / "breakout.kvg").string()}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  // The demo launches the ball; two seconds of play draw, sound and end
  // without a message.
  RunResult r = s.RunGame(s / "breakout.kvg", {"--steps", "120", "--fast", "--input",
                                               (ExamplesDir() / "breakout" / "demo-input.txt").string()});
  // An empty error stream means the runner wrote no message during the 120 steps.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// Packing, unpacking into "again" and packing again must give byte-identical files, so unpack has
// to reproduce every field pack reads.
TEST(Pack, RichProjectRoundTripsThroughUnpack) {
  Scratch s;
  WriteRichProject(s / "rich");
  // The build is judged by an empty error stream rather than by its status, so any warning also
  // fails the test.
  ASSERT_EQ(RunProgram(PackPath(), {"rich", "-o", "rich.kvg"}, s.Path()).err, "");
  RunResult un = RunProgram(PackPath(), {"--unpack", "rich.kvg", "again"}, s.Path());
  ASSERT_EQ(un.status, 0) << un.err;
  ASSERT_EQ(RunProgram(PackPath(), {"again", "-o", "again.kvg"}, s.Path()).err, "");
  EXPECT_EQ(ReadBytes(s / "rich.kvg"), ReadBytes(s / "again.kvg"));

  // The listing names what went in.
  RunResult d = RunProgram(PackPath(), {"--dump", "rich.kvg"}, s.Path());
  ASSERT_EQ(d.status, 0) << d.err;
  // Each fragment is searched for anywhere in the listing; their order is not checked.
  for (const char* expected :
       {"game_id: 77", "guid: 00112233445566778899aabbccddeeff", "\"readme.txt\", 7 bytes", "\"data.bin\", 3 bytes",
        "library: \"D3DX8.dll\", 13 bytes", "full_screen: true", "scaling: -1", "bar_back: 300 x 16, 24 bits",
        "bar_front: 10 x 14, 24 bits", "image: 332 x 92, 32 bits", "opacity: 200", "\"CAFE\" = \"\\\"café\\\"\"",
        "sprites (version 400): 2 slots", "[0] \"obj_a\"", "[0] \"scr_init\"", "last_instance_id: 100010", "caption: \"Über\"", "left: 5",
        "text: 12 bytes", "2 texts", "room order (version 540): 0 2"})
    EXPECT_NE(d.out.find(expected), std::string::npos) << expected << "\n" << d.out;

  // The runner reads it all: pictures, sections, texts.
  RunResult r = s.RunGame(s / "rich.kvg");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Pack, StandAloneProgramFromTheCommandLine) {
  Scratch s;
  // --exe makes a stand-alone program, and the owner-execute bit is checked on the written file.
  RunResult b = RunProgram(PackPath(), {(ExamplesDir() / "hello").string(), "--exe", "-o", "hello"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE((fs::status(s / "hello").permissions() & fs::perms::owner_exec) != fs::perms::none);
  // Its arguments are the game's; the runner's options come from the
  // environment.
  RunResult r = RunProgram((s / "hello").string(), {}, s.Path(),
                           {{"TMPDIR", s.Tmp().string()}, {"KORVANE_OPTIONS", "--headless --steps 0"}});
  EXPECT_EQ(r.status, 0) << r.err;
  // A program that already carries a game is not a runner to copy.
  RunResult again = RunProgram(PackPath(), {(ExamplesDir() / "hello").string(), "--exe", "--runner", "hello", "-o", "x"},
                        s.Path());
  // --runner names the program just built, which already has a game attached, so the build is
  // refused with status 1.
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already carries a game"), std::string::npos) << again.err;
}

TEST(Pack, ProjectMistakesAreNamed) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Every case except "{}" carries a valid room_order, so the complaint under test is the only
  // one; 4294967296 is 2^32, one past the largest unsigned 32-bit value.
  const Case cases[] = {
      {"{\"room_order\": [0], \"setings\": {}}", "game.json: unknown key \"setings\""},
      {"{\"room_order\": [0], \"settings\": {\"scaling\": \"big\"}}", "game.json.settings.scaling: expected a whole number"},
      {"{\"room_order\": [0], \"settings\": {\"loading\": {\"opacity\": 1.5}}}",
       "game.json.settings.loading.opacity: expected a whole number"},
      {"{\"room_order\": [0], \"game_id\": 4294967296}", "game.json.game_id: the number does not fit in 32 bits"},
      {"{}", "game.json: room_order: a game needs at least one room"},
      {"{\"room_order\": [0], \"format\": 2}", "game.json: format 2 is not known"},
      {"{\"room_order\": [0], \"guid\": \"xyz\"}", "a GUID has 32 hexadecimal digits"},
      {"{\"room_order\": [0], \"constants\": [{\"name\": \"Ω\", \"value\": \"1\"}]}",
       "the character U+03A9 has no place"},
      {"{\"room_order\": [0], \"included_files\": [{\"name\": \"../x\", \"file\": \"game.json\"}]}",
       "cannot be an included file's name"},
      {"{\"room_order\": [0], \"included_files\": [\"missing.txt\"]}", "missing.txt: cannot read the file"},
      {"{\"room_order\": [0], \"settings\": {\"loading\": {\"image\": \"game.json\"}}}",
       "game.json: not a picture that can be read"},
      {"{\"room_order\": [0], \"objects\": [{\"name\": \"o\", \"sprite\": \"spr\"}]}",
       "game.json: objects[0].sprite: there is no sprite named \"spr\""},
      {"{\"room_order\": [0], ", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // A fresh Scratch per case keeps a p.kvg from one case from hiding a stray output file in the
    // next.
    Scratch s;
    WriteText(s / "p" / "game.json", c.json);
    RunResult r = RunProgram(PackPath(), {"p", "-o", "p.kvg"}, s.Path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(s / "p.kvg"));
  }
}

TEST(Pack, CommandLineMistakesAreUsageErrors) {
  Scratch s;
  // In order: no arguments, an unknown option, two projects, --unpack without an output folder,
  // --dump with a project, and -o without a value.
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"--bogus"}, {"a", "b"}, {"--unpack", "x"}, {"a", "--dump", "b"}, {"-o"}}) {
    RunResult r = RunProgram(PackPath(), args, s.Path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("korvane-pack --help"), std::string::npos) << r.err;
  }
}

TEST(Pack, DamagedGameFilesAreRefusedByDumpAndUnpack) {
  Scratch s;
  // The file is cut to half its length, and the trailer tag plus eight zero bytes are added, so
  // the end looks like a game file while its body is short.
  std::vector<uint8_t> file = pack::WriteGameFile(MinimalGame());
  file.resize(file.size() / 2);
  file.insert(file.end(), format::kTrailerTag, format::kTrailerTag + 8);
  file.insert(file.end(), 8, 0);
  WriteBytes(s / "cut.kvg", file);
  RunResult d = RunProgram(PackPath(), {"--dump", "cut.kvg"}, s.Path());
  EXPECT_EQ(d.status, 1);
  EXPECT_NE(d.err.find("the game file is damaged"), std::string::npos) << d.err;
  RunResult u = RunProgram(PackPath(), {"--unpack", "cut.kvg", "out"}, s.Path());
  EXPECT_EQ(u.status, 1);
}
