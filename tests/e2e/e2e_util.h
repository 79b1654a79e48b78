// Running the real programs on real game files: a scratch folder per test,
// the builder's library to make games, and a way to run korvane and
// korvane-pack and collect what they print.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Pack_Game.h"
#include "resources/Graphics_Bitmap32.h"

namespace e2e {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `cwd`, with the environment of the tests
// (headless SDL, TMPDIR inside the scratch folder) plus `env`. Standard
// input is empty. `whileRunning` is called with the process id every few
// milliseconds until the program ends; what it has printed so far is in
// the files `cwd`/.stdout and `cwd`/.stderr.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
                     const std::map<std::string, std::string>& env = {},
                     const std::function<void(int pid)>& whileRunning = {});

// The programs under test and the test data.
std::string RunnerPath();
std::string PackPath();
fs::path TestGamesDir();
fs::path ExamplesDir();

// A fresh folder for one test, removed afterwards. `tmp` is the TMPDIR the
// programs see.
class Scratch {
public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& Path() const { return dir_; }
  fs::path Tmp() const { return dir_ / "tmp"; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }
  // Runs the runner headless on `game` (plus `args`) in this folder;
  // without a --steps among `args` the game ends as soon as it started.
  RunResult RunGame(const fs::path& game, std::vector<std::string> args = {},
                    const std::map<std::string, std::string>& env = {}) const;

private:
  fs::path dir_;
};

// The smallest game that loads and ends.
pack::Game MinimalGame();
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& data);
// Writes `text` to `file`, making the folders on the way.
void WriteText(const fs::path& file, const std::string& text);
std::vector<uint8_t> ReadBytes(const fs::path& file);
// The interleaved 16-bit samples of a WAV file as --audio-out writes it.
std::vector<int16_t> ReadCapture(const fs::path& file);
std::string ReadText(const fs::path& file);

// The picture in a picture file; empty when it cannot be read.
CBitmap32 LoadImage(const fs::path& file);
// Compares the picture file `shot` exactly with tests/golden/`name`:
// llvmpipe draws the same picture on every run. With KORVANE_UPDATE_GOLDEN
// set, the golden file is replaced by the shot first.
void ExpectGolden(const fs::path& shot, const std::string& name);

}  // namespace e2e
