// A game that brings its own native library: "x.dll" in its code finds the
// x.so beside the game file, whatever the current directory, and a Windows
// library beside it fails with a message instead of a crash.
#include <gtest/gtest.h>

#include "e2e_util.h"

using namespace e2e;

namespace {

constexpr const char* kCreateCode = R"(
f = external_define('x.dll', 'ext_digits11', dll_cdecl, ty_real, 11,
                    ty_real, ty_real, ty_real, ty_real, ty_real, ty_real, ty_real, ty_real, ty_real, ty_real, ty_real);
show_debug_message('digits ' + string(external_call(f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2)));
t = external_define('X.DLL', 'ext_join4', dll_stdcall, ty_string, 4, ty_string, ty_string, ty_string, ty_string);
show_debug_message('join ' + external_call(t, 'a', 'b', 'c', 'd'));
show_debug_message('which ' + external_call0(external_define0('x.dll', 'ext_which', ty_string)));
w = external_define('win.dll', 'ext_digits0', dll_cdecl, ty_real, 0);
show_debug_message('windows ' + string(w));
external_free('x.dll');
show_debug_message('freed ' + string(external_call(f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2)));
show_debug_message('code ' + string(execute_string('return 6 * 7')));
game_end();
)";

}  // namespace

TEST(Dynamic, AGameFindsItsOwnLibraryBesideTheGameFile) {
  Scratch s;
  WriteText(s / "game" / "project" / "game.json", R"({
  "objects": [
    {"name": "obj_ext", "events": [
      {"type": "create", "actions": [{"code_file": "create.kvs"}]}
    ]}
  ],
  "rooms": [
    {"name": "rm_ext", "width": 100, "height": 100,
     "instances": [{"x": 0, "y": 0, "object": "obj_ext"}]}
  ],
  "room_order": ["rm_ext"]
})");
  WriteText(s / "game" / "project" / "create.kvs", kCreateCode);
  RunResult b = RunProgram(PackPath(), {"project", "-o", "game.kvg"}, s / "game");
  ASSERT_EQ(b.status, 0) << b.err;
  fs::copy_file(KORVANE_EXTLIB_A, s / "game" / "x.so");
  WriteText(s / "game" / "win.dll", std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(120, '\0'));

  // Played from the scratch folder, which has no library of its own.
  RunResult r = s.RunGame(s / "game" / "game.kvg");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "digits 12345678912\n"
            "join a|b|c|d\n"
            "which a\n"
            "windows -1\n"
            "freed 0\n"
            "code 42\n");
  EXPECT_NE(r.err.find("for object obj_ext:\n\nError defining an external function."), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Windows library"), std::string::npos) << r.err;

  // A verbose run also says why the definition failed.
  RunResult v = s.RunGame(s / "game" / "game.kvg", {"--verbose"});
  EXPECT_EQ(v.status, 0) << v.err;
  EXPECT_NE(v.err.find("korvane: " + (s / "game" / "win.dll").string() + ": a Windows library, not loadable here"),
            std::string::npos)
      << v.err;
}
