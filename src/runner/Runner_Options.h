// The runner's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct RunnerOptions {
  std::string gameFile;            // empty: the game appended to the runner itself
  bool headless = false;           // no window, no audio device
  bool verbose = false;            // progress of the start-up on standard error
  std::optional<int64_t> steps;    // end the game after this many steps
  bool fast = false;               // run steps without waiting
  std::optional<uint32_t> seed;    // fixed seed of the random generator
  std::string answersFile;         // answers to the dialogs of a headless run
  std::string runCodeFile;         // run this program text instead of the game
  std::string inputFile;           // input to replay, step by step
  // Pictures of the window saved after the given steps (PNG files).
  std::vector<std::pair<int64_t, std::string>> screenshots;
  std::string audioOutFile;        // write everything played to this WAV file
  std::string debugScript;         // commands for the debug window
  std::string recordFile;          // record the session's input here
  std::string errorRecordsFile;    // a line for every error shown, with its code's place
  bool check = false;
  std::string windowPlaceFile;     // the window's place, kept from run to run              // compile the game's code, list the errors, run nothing
  bool secure = false;             // secure mode whatever the preferences say
  // The player's overrides of the game's settings.
  std::optional<bool> fullScreen;   // --fullscreen, --windowed
  std::optional<int32_t> scale;     // --scale N (1 to 16); 0 for --scale fit
  std::optional<bool> interpolate;  // --filter linear | nearest
  bool mute = false;                // no sound device: the loopback one
  double volume = 100;              // per cent, on top of the game's volume
  std::string workDir;              // the game's working directory
  std::vector<std::string> gameParameters;  // everything after the game file
};

// The options of this run; set once by the program entry.
extern RunnerOptions g_Options;

enum class ParseResult { Run, ExitSuccess, ExitUsageError };
// Parses the arguments. Prints --help and --version output to standard
// output and errors (with a hint to --help) to standard error.
// Everything after the game file is the game's parameters.
ParseResult ParseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& out);

// The environment variable that carries the options of a stand-alone program.
inline constexpr const char* kOptionsVariable = "KORVANE_OPTIONS";
// The command line of a stand-alone program (a runner that carries its
// game): every argument is the game's, and the runner's options come from
// `options`, the text of KORVANE_OPTIONS (words separated by blanks;
// quotes keep blanks in a word), which may name no game file.
ParseResult ParseStandAloneOptions(const std::vector<std::string>& args, const std::string& options,
                                   RunnerOptions& out);
// The words of an options text: blanks separate them, and single or double
// quotes keep blanks (and the other quote) in a word.
std::vector<std::string> SplitOptionsText(const std::string& text);
