// Loading games end to end: the runner on game files made by the builder,
// whole and damaged.
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "e2e_util.h"
#include "runner/Runner_Format.h"

using namespace e2e;

namespace {

// The runner's load-failure messages. Tests compare the whole of standard error against one of
// these plus a newline, so the wording must match the runner's exactly.
constexpr const char* kCorrupted = "Failed to load the game data. File seems corrupted.";
constexpr const char* kNotValid = "Error: Not a valid Korvane 6 file.";
constexpr const char* kWrongVersion = "Error: Wrong version number.";
constexpr const char* kResourceData = "Error: Error in resource data.";

// Writes the game in the builder's normal layout into the scratch folder and returns its path. The
// default name means a second call with the default overwrites the first file.
fs::path BuildGame(const Scratch& s, const pack::Game& game, const std::string& name = "game.kvg") {
  fs::path file = s / name;
  WriteBytes(file, pack::WriteGameFile(game));
  return file;
}

// The container and the game block laid out the classic way: at the fixed
// offset of a file, without a trailer.
std::vector<uint8_t> ClassicFile(const pack::Game& game) {
  // The bytes before format::kClassicOffset are all 0x90, so the container starts exactly at that
  // offset. The container is appended directly, with nothing written after it.
  std::vector<uint8_t> file(format::kClassicOffset, 0x90);
  std::vector<uint8_t> container = pack::WriteContainer(game);
  file.insert(file.end(), container.begin(), container.end());
  return file;
}

// rfind(prefix, 0) == 0 is a starts-with test. Any entry named kv_ttt_ left in the scratch temp
// folder makes this false, whether the run succeeded or failed.
bool NoTempDirsLeft(const Scratch& s) {
  for (const auto& e : fs::directory_iterator(s.Tmp()))
    if (e.path().filename().string().rfind("kv_ttt_", 0) == 0) return false;
  return true;
}

}  // namespace

TEST(Load, MinimalGameLoadsAndEndsCleanly) {
  Scratch s;
  // With no extra arguments the run must end with status 0 and an empty standard error, so any
  // stray message from the loader fails the test.
  RunResult r = s.RunGame(BuildGame(s, MinimalGame()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(NoTempDirsLeft(s));
}

TEST(Load, VerboseReportsEveryProgressStepInOrder) {
  Scratch s;
  RunResult r = s.RunGame(BuildGame(s, MinimalGame()), {"--verbose"});
  EXPECT_EQ(r.status, 0);
  // The whole list is compared at once, so adding, renaming or reordering a loading stage, or
  // changing a percentage, breaks this expectation.
  EXPECT_EQ(r.err,
            "Progress 0%: Loading\n"
            "Progress 5%: Loading sounds\n"
            "Progress 10%: Loading sprites\n"
            "Progress 23%: Loading backgrounds\n"
            "Progress 30%: Loading paths\n"
            "Progress 32%: Loading scripts\n"
            "Progress 34%: Loading fonts\n"
            "Progress 36%: Loading time lines\n"
            "Progress 38%: Loading objects\n"
            "Progress 41%: Loading rooms\n"
            "Progress 45%: Loading help\n"
            "Progress 47%: Loading library init code\n"
            "Progress 49%: Loading room order\n"
            "Progress 50%: Compiling time line actions\n"
            "Progress 60%: Compiling scripts\n"
            "Progress 70%: Compiling object actions\n"
            "Progress 80%: Preparing sounds\n"
            "Progress 90%: Preparing graphics\n"
            "Progress 100%: Ready\n");
}

TEST(Load, ClassicFixedOffsetWithoutTrailerLoads) {
  Scratch s;
  // The .exe name is only a file name here; what matters is the layout ClassicFile gives the
  // bytes.
  WriteBytes(s / "classic.exe", ClassicFile(MinimalGame()));
  RunResult r = s.RunGame(s / "classic.exe");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Load, StandAloneProgramPlaysItsOwnGame) {
  Scratch s;
  std::vector<uint8_t> runner = ReadBytes(RunnerPath());
  // WriteExecutable joins the runner binary read from RunnerPath() with the game, and chmod 0755
  // makes the result runnable.
  WriteBytes(s / "game", pack::WriteExecutable(MinimalGame(), runner));
  ::chmod((s / "game").c_str(), 0755);
  // The program gets no arguments. Headless mode and zero steps come only through KORVANE_OPTIONS,
  // and TMPDIR keeps its temporary folder inside the scratch.
  RunResult r = RunProgram((s / "game").string(), {}, s.Path(),
                          {{"TMPDIR", s.Tmp().string()}, {"KORVANE_OPTIONS", "--headless --steps 0"}});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Load, RunnerWithoutAGameSaysHowToUseIt) {
  Scratch s;
  RunResult r = RunProgram(RunnerPath(), {"--headless"}, s.Path());
  // Status 2 marks usage errors. The load failures below, such as a missing file or a refused
  // included file, end with 1 instead.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no game given"), std::string::npos) << r.err;
}

TEST(Load, BadArgumentsAreUsageErrors) {
  Scratch s;
  // Each list is wrong on its own: an unknown flag, a non-numeric --steps, and --seed or --answers
  // with no value. args[0] labels the failing case.
  for (std::vector<std::string> args : {std::vector<std::string>{"--bogus"}, {"--steps", "x"}, {"--seed"}, {"--answers"}}) {
    RunResult r = RunProgram(RunnerPath(), args, s.Path());
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("korvane --help"), std::string::npos) << r.err;
  }
}

// Every damaged game ends with its message and a failure status, and leaves
// no temporary directory behind.
struct Damage {
  // file builds the bytes only when called, so every case starts from a fresh MinimalGame. A null
  // message means the file must load and exit with 0.
  const char* name;
  std::function<std::vector<uint8_t>()> file;
  const char* message;
};

TEST(Load, DamagedGamesGiveTheirMessage) {
  // numbers and game turn a change to the format numbers, or to the whole game, into a file
  // factory. Each call copies MinimalGame, so no change leaks into another case.
  auto numbers = [](std::function<void(pack::FormatNumbers&)> change) {
    return [change] {
      pack::Game g = MinimalGame();
      change(g.numbers);
      return pack::WriteGameFile(g);
    };
  };
  auto game = [](std::function<void(pack::Game&)> change) {
    return [change] {
      pack::Game g = MinimalGame();
      change(g);
      return pack::WriteGameFile(g);
    };
  };
  // Cuts the classic layout short: the trailer cannot be cut without
  // turning the file into a different one.
  auto truncated = [](size_t keep) {
    return [keep] {
      pack::Game g = MinimalGame();
      // The 1000-byte included file lengthens the container, and the cut points 6, 60 and 120 used
      // below depend on this layout.
      g.includedFiles.push_back({"a.txt", std::vector<uint8_t>(1000, 'a')});
      std::vector<uint8_t> f = ClassicFile(g);
      f.resize(format::kClassicOffset + keep);
      return f;
    };
  };
  // Flips a byte in the middle of the game block's compressed data.
  auto corruptBlock = [] {
    std::vector<uint8_t> f = pack::WriteGameFile(MinimalGame());
    // The last kTrailerSize bytes are the trailer, so 20 bytes before it lies in the game block.
    // XOR with 0x55 changes that byte whatever its value was.
    f[f.size() - format::kTrailerSize - 20] ^= 0x55;
    return f;
  };

  // The negative cipher seed is the only case with a null message: that game is expected to load
  // and finish with status 0.
  const Damage cases[] = {
      {"short file without a trailer", [] { return std::vector<uint8_t>(1000, 7); }, kNotValid},
      {"exactly the classic offset", [] { return std::vector<uint8_t>(format::kClassicOffset, 0); }, kCorrupted},
      {"trailer pointing past the end",
       [] {
         std::vector<uint8_t> f = pack::WriteGameFile(MinimalGame());
         // The byte 8 from the end sits inside the trailer. Setting it to 0xFF makes the stored
         // position lie beyond the file's end.
         f[f.size() - 8] = 0xFF;
         return f;
       },
       kNotValid},
      {"container magic", numbers([](auto& n) { n.containerMagic = 1; }), kNotValid},
      {"container version", numbers([](auto& n) { n.containerVersion = 13966608; }), kWrongVersion},
      {"game magic", numbers([](auto& n) { n.gameMagic = 1230601; }), kNotValid},
      {"data magic", numbers([](auto& n) { n.dataMagic = 0; }), kNotValid},
      {"data version", numbers([](auto& n) { n.dataVersion = 530; }), kWrongVersion},
      {"settings version", numbers([](auto& n) { n.settingsVersion = 530; }), kResourceData},
      {"game information version", numbers([](auto& n) { n.gameInformationVersion = 1; }), kResourceData},
      {"library init version", numbers([](auto& n) { n.libraryInitVersion = 1; }), kResourceData},
      {"room order version", numbers([](auto& n) { n.roomOrderVersion = 1; }), kResourceData},
      {"empty room order", game([](pack::Game& g) { g.roomOrder.clear(); }), kResourceData},
      {"negative cipher seed", game([](pack::Game& g) { g.cipherSeed = INT32_MIN; }), nullptr},
      {"cut in the container header", truncated(6), kCorrupted},
      {"cut in an included file", truncated(60), kCorrupted},
      {"cut in the game block", truncated(120), kCorrupted},
      {"corrupt compressed game block", corruptBlock, kCorrupted},
  };
  // Each case gets its own Scratch, so the temp-folder check sees only that case's leftovers.
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    Scratch s;
    WriteBytes(s / "game.kvg", d.file());
    RunResult r = s.RunGame(s / "game.kvg");
    if (d.message) {
      EXPECT_NE(r.status, 0);
      EXPECT_EQ(r.err, std::string(d.message) + "\n");
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_TRUE(NoTempDirsLeft(s));
  }
}

TEST(Load, MissingFileCannotBeRead) {
  Scratch s;
  RunResult r = s.RunGame(s / "nowhere.kvg");
  // A missing file is a load failure with status 1, not a usage error with 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: Cannot read the file.\n");
}

TEST(Load, IncludedFilesGoToTheCurrentDirectoryAndAreRemovedWhenAsked) {
  Scratch s;
  pack::Game g = MinimalGame();
  // extractTarget 0 puts the included files in the working directory, which --workdir and the
  // process directory both set to play.
  g.extractTarget = 0;
  g.overwriteIncludedFiles = false;
  // old.txt already exists with other content, so with overwriting off it must keep "old" while
  // new.txt is created.
  g.includedFiles = {{"new.txt", {'n', 'e', 'w'}}, {"old.txt", {'n', 'e', 'w'}}, {"ready", {'r'}}};
  fs::create_directories(s / "play");
  WriteBytes(s / "play" / "old.txt", {'o', 'l', 'd'});
  WriteBytes(s / "game.kvg", pack::WriteGameFile(g));

  // Kept files stay as they were; "ready" in lower case is an ordinary file.
  RunResult r = RunProgram(RunnerPath(), {"--headless", "--steps", "0", "--workdir", (s / "play").string(), (s / "game.kvg").string()}, s / "play",
                    {{"TMPDIR", s.Tmp().string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(s / "play" / "new.txt"), "new");
  EXPECT_EQ(ReadText(s / "play" / "old.txt"), "old");
  EXPECT_EQ(ReadText(s / "play" / "ready"), "r");

  // With overwriting they are replaced; with removal every listed file goes,
  // the kept one included.
  g.overwriteIncludedFiles = true;
  // The same game rewritten with overwriting on. old.txt now gets the game's content.
  WriteBytes(s / "game.kvg", pack::WriteGameFile(g));
  r = RunProgram(RunnerPath(), {"--headless", "--steps", "0", "--workdir", (s / "play").string(), (s / "game.kvg").string()}, s / "play", {{"TMPDIR", s.Tmp().string()}});
  EXPECT_EQ(ReadText(s / "play" / "old.txt"), "new");

  g.removeIncludedFiles = true;
  g.overwriteIncludedFiles = false;
  // old.txt is reset to "old" before the removal run, so its deletion shows that removal also
  // takes a file this run did not write.
  WriteBytes(s / "play" / "old.txt", {'o', 'l', 'd'});
  WriteBytes(s / "game.kvg", pack::WriteGameFile(g));
  r = RunProgram(RunnerPath(), {"--headless", "--steps", "0", "--workdir", (s / "play").string(), (s / "game.kvg").string()}, s / "play", {{"TMPDIR", s.Tmp().string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(s / "play" / "new.txt"));
  EXPECT_FALSE(fs::exists(s / "play" / "old.txt"));
  EXPECT_FALSE(fs::exists(s / "play" / "ready"));
}

TEST(Load, IncludedFileNamesCannotLeaveTheirDirectory) {
  // Each name is refused: a parent step, a subfolder with either separator, an absolute path, a
  // bare .. and an empty name. The run fails with status 1, and play/sub exists so that
  // sub/escape.txt would be written if the name got through.
  for (const char* name : {"../escape.txt", "sub/escape.txt", "..\\escape.txt", "/tmp/escape.txt", "..", ""}) {
    SCOPED_TRACE(name);
    Scratch s;
    pack::Game g = MinimalGame();
    g.extractTarget = 0;
    g.includedFiles = {{name, {'x'}}};
    fs::create_directories(s / "play" / "sub");
    WriteBytes(s / "game.kvg", pack::WriteGameFile(g));
    RunResult r = RunProgram(RunnerPath(), {"--headless", "--steps", "0", "--workdir", (s / "play").string(), (s / "game.kvg").string()}, s / "play",
                      {{"TMPDIR", s.Tmp().string()}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is not a plain file name"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(s / "escape.txt"));
    EXPECT_FALSE(fs::exists(s / "play" / "sub" / "escape.txt"));
  }
}

TEST(Load, IncludedFileThatCannotBeWrittenFailsTheLoad) {
  Scratch s;
  pack::Game g = MinimalGame();
  g.extractTarget = 0;
  g.includedFiles = {{"taken", {'x'}}};
  // A directory of the same name cannot be replaced by a file, not even by
  // a privileged user.
  fs::create_directories(s / "play" / "taken");
  WriteBytes(s / "game.kvg", pack::WriteGameFile(g));
  RunResult r = RunProgram(RunnerPath(), {"--headless", "--steps", "0", "--workdir", (s / "play").string(), (s / "game.kvg").string()}, s / "play",
                    {{"TMPDIR", s.Tmp().string()}});
  EXPECT_EQ(r.status, 1);
  // The failed write is reported with the generic corrupted-file message and status 1, and the
  // directory stays as it was.
  EXPECT_EQ(r.err, std::string(kCorrupted) + "\n");
  EXPECT_TRUE(fs::is_directory(s / "play" / "taken"));
}

TEST(Load, TheTemporaryDirectoryFallsBackWhenTmpdirIsUnusable) {
  Scratch s;
  WriteBytes(s / "not-a-dir", {'x'});
  // TMPDIR names an ordinary file, so no folder can be made under it. The game must still run with
  // status 0 and say nothing on standard error.
  RunResult r = s.RunGame(BuildGame(s, MinimalGame()), {}, {{"TMPDIR", (s / "not-a-dir").string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}
