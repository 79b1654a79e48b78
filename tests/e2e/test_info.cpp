// The game information played headless: `show_info`, `load_info` and F1
// write the page's text to standard error, and the game goes on.
#include "e2e_util.h"

using namespace e2e;

namespace {

constexpr const char* kStepCode = R"(global.n += 1;
if (global.n == 1) {
  show_debug_message('before');
  show_info();
  show_debug_message('missing ' + string(load_info('missing.rtf')));
  show_info();
  show_debug_message('loaded ' + string(load_info('other.txt')));
  show_info();
  show_debug_message('after');
}
)";

void WriteProject(const fs::path& dir) {
  WriteText(dir / "game.json", R"({
  "game_id": 76,
  "game_information": {"caption": "About", "left": 10, "top": 20, "width": 300, "height": 200,
                       "pause_game": false, "text_file": "info.rtf"},
  "objects": [
    {"name": "obj_probe", "events": [
      {"type": "create", "actions": [{"code": "global.n = 0;"}]},
      {"type": "step", "actions": [{"code_file": "step.kvs"}]}
    ]}
  ],
  "rooms": [
    {"name": "rm_info", "width": 200, "height": 100, "instances": [{"x": 0, "y": 0, "object": "obj_probe"}]}
  ],
  "room_order": ["rm_info"]
})");
  WriteText(dir / "info.rtf",
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
            "\\qc\\b\\fs32 My Game\\b0\\par\\pard\\fs20\\cf1 Arrows\\cf0  move,\\tab Space fires.\\par "
            "Caf\\'e9{\\*\\unknown skipped}\\line end\\par}");
  WriteText(dir / "step.kvs", kStepCode);
}

}  // namespace

TEST(Info, ShowLoadAndF1WriteThePageToStandardError) {
  Scratch s;
  WriteProject(s / "info");
  RunResult b = RunProgram(PackPath(), {"info", "-o", "game.kvg"}, s.Path());
  ASSERT_EQ(b.status, 0) << b.err;
  WriteText(s / "other.txt", "A plain page\r\nof two lines");
  WriteText(s / "input.txt", "3 key down 112\n4 key up 112\n");
  RunResult r = s.RunGame(s / "game.kvg", {"--steps", "5", "--fast", "--input", (s / "input.txt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "before\nmissing 0\nloaded 1\nafter\n");
  const std::string page = "My Game\nArrows move,\tSpace fires.\nCaf\xC3\xA9\nend\n";
  const std::string plain = "A plain page\nof two lines\n";
  // show_info twice with the stored page (a missing file keeps it), once
  // with the loaded one, and F1 shows the loaded one again.
  EXPECT_EQ(r.err, page + page + plain + plain);
}
