/*
 * Turns the runner's arguments into the RunnerOptions in g_Options. ParseRunnerOptions walks the
 * argument list once and stops at the first word that is not an option, which becomes the game
 * file; every word after it belongs to the game. Options that take a file name are looked up in
 * one table of pointers to members, and every bad value ends the parse through UsageError. A
 * stand-alone program splits the KORVANE_OPTIONS text into words with SplitOptionsText, parses
 * them the same way and then gives all of its real arguments to the game.
 */
#include "runner/Runner_Options.h"

#include <charconv>
#include <cstdio>

RunnerOptions g_Options;

namespace {

constexpr const char* kUsage =
    "Usage: korvane [OPTIONS] [GAME [PARAMETERS...]]\n"
    "Plays the game file GAME, or the game appended to this program.\n"
    "Everything after GAME is the game's own parameters. A stand-alone\n"
    "program (korvane-pack --exe) gives all its arguments to its game and\n"
    "takes these options from the environment variable KORVANE_OPTIONS.\n"
    "\n"
    "Options:\n"
    "  --headless     run without a window or sound device\n"
    "  --verbose      report the progress of loading on standard error, and\n"
    "                 every error the game's settings keep from the screen\n"
    "  --steps N      end the game after N steps\n"
    "  --fast         run the steps without waiting for their time\n"
    "  --seed N       fix the seed of the random generator\n"
    "  --answers FILE answer the dialogs of a headless run from FILE, one\n"
    "                 answer a line: a button number (0 for Escape), a typed\n"
    "                 text or name, a menu item's number, a colour as a\n"
    "                 decimal number (65280 is green), a file or directory\n"
    "                 name, abort or ignore for an error; an empty line\n"
    "                 cancels, and with no answer left a dialog answers as\n"
    "                 Enter would (see docs/answers.md)\n"
    "  --input FILE   replay the keyboard, mouse and joystick input in FILE,\n"
    "                 one message a line: STEP followed by one of\n"
    "                   key down VK | key up VK    (virtual-key code, or A-Z 0-9)\n"
    "                   char CODE | text CHARACTERS\n"
    "                   mouse X Y                  (window pixels)\n"
    "                   button down B | button up B  (1 left, 2 right, 3 middle)\n"
    "                   wheel up | wheel down | close\n"
    "                   joystick ID axes X Y | joystick ID button B down|up\n"
    "                   joystick ID pov DEGREES|centre\n"
    "                 a message for step N arrives just before step N runs\n"
    "  --run-code FILE  compile FILE as a program, run it with a temporary\n"
    "                 instance and print the value it leaves; with GAME, its\n"
    "                 scripts and constants are there to use\n"
    "  --record FILE  write the session's input to FILE with the seed, so that\n"
    "                 --input FILE plays the same session again\n"
    "  --screenshot STEP:FILE.png  save the picture of the window after step\n"
    "                 STEP (0: the first room as it started) as a PNG file;\n"
    "                 may be given more than once. A step never reached is\n"
    "                 reported at the end and the exit status is then 1\n"
    "  --audio-out FILE  write everything the game played to FILE as a\n"
    "                 16-bit WAV file\n"
    "  --debug-script FILE  drive the debug window of a game in debug mode\n"
    "                 from FILE, one command a line: STEP followed by run,\n"
    "                 pause, step, restart, stop, watch add|change|delete|\n"
    "                 clear|load|save, execute, speed, show or print (see\n"
    "                 docs/debug-script.md)\n"
    "  --fullscreen   start in full screen, whatever the game's setting\n"
    "  --windowed     start in a window, whatever the game's setting\n"
    "  --scale N      scale the window by the whole number N (1 to 16);\n"
    "                 --scale fit takes the largest that fits the desktop\n"
    "  --filter nearest|linear  draw scaled pixels sharp or smoothed,\n"
    "                 whatever the game's setting\n"
    "  --mute         play no sound (no sound device is opened)\n"
    "  --volume PERCENT  the loudness of everything, 0 to 1000 (100:\n"
    "                 as the game makes it)\n"
    "  --workdir DIR  the game's working directory; by default the folder of\n"
    "                 the game file (or of a stand-alone program)\n"
    "  --check        compile all of the game's code without running it, list\n"
    "                 every error on standard error and exit with status 1\n"
    "                 when there is one\n"
    "  --error-records FILE  also write every error shown to FILE, one line\n"
    "                 naming where its code is kept in the game (see\n"
    "                 docs/error-records.md)\n"
  "  --window-place FILE  start the window where FILE says (\"X Y\", from an\n"
    "                 earlier run) and write its place there at the end\n"
    "  --secure       run in secure mode: the game may not write files\n"
    "                 outside the current folder, start programs, write\n"
    "                 other programs' registry entries or use libraries\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

// Succeeds only when the whole text is a decimal integer that fits in int64_t. Because
// std::from_chars takes no leading "+" or blanks, "+5" and " 5" are rejected, as are "5x" and "".
bool ParseInt(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

// The options that take a file name, and where each keeps it.
std::string RunnerOptions::*FileOption(const std::string& option) {
  // Each entry pairs an option with the string member it fills, so a new file option needs only a
  // new row here.
  static const std::pair<const char*, std::string RunnerOptions::*> kFiles[] = {
      {"--answers", &RunnerOptions::answersFile},   {"--run-code", &RunnerOptions::runCodeFile},
      {"--input", &RunnerOptions::inputFile},       {"--record", &RunnerOptions::recordFile},
      {"--debug-script", &RunnerOptions::debugScript}, {"--audio-out", &RunnerOptions::audioOutFile},
      {"--error-records", &RunnerOptions::errorRecordsFile}, {"--window-place", &RunnerOptions::windowPlaceFile},
  };
  for (const auto& [name, member] : kFiles)
    if (option == name) return member;
  // nullptr means the word is not a file option, which lets the caller test the result inside its
  // else-if.
  return nullptr;
}

ParseResult UsageError(const std::string& message) {
  // One line that names what was wrong, and where to look.
  std::fprintf(stderr, "korvane: %s (see korvane --help)\n", message.c_str());
  return ParseResult::ExitUsageError;
}

}  // namespace

ParseResult ParseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& out) {
  bool onlyFiles = false;
  // Options are processed in order, so a later one of the same kind overrides an earlier one.
  // --screenshot is the exception: each one adds to the list.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The number after an option, consumed when it parses.
    auto value = [&](int64_t& v) -> bool {
      if (i + 1 >= args.size() || !ParseInt(args[i + 1], v)) return false;
      ++i;
      return true;
    };
    // The game file is the first word that is not an option: any word after "--", an empty word, a
    // word without a leading '-', or "-" alone.
    if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
      out.gameFile = a;
      // The rest belongs to the game.
      out.gameParameters.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (a == "--") {
      onlyFiles = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return ParseResult::ExitSuccess;
    } else if (a == "--version") {
      std::printf("korvane %s\n", KORVANE_VERSION);
      return ParseResult::ExitSuccess;
    } else if (a == "--headless") {
      out.headless = true;
    } else if (a == "--verbose") {
      out.verbose = true;
    } else if (a == "--secure") {
      out.secure = true;
    } else if (a == "--fast") {
      out.fast = true;
    } else if (a == "--steps") {
      int64_t v;
      if (!value(v) || v < 0) return UsageError("--steps needs a whole number of 0 or more");
      out.steps = v;
    } else if (std::string RunnerOptions::*file = FileOption(a)) {
      // An empty name counts as missing. The name itself may start with '-'.
      if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(a + " needs a file name");
      out.*file = args[++i];
    } else if (a == "--check") {
      out.check = true;
    } else if (a == "--screenshot") {
      // Example: "10:shot.png" gives step 10 and file "shot.png". A missing argument, no colon, a
      // step that is not a number of 0 or more, or nothing after the colon is a usage error.
      const std::string shot = i + 1 < args.size() ? args[i + 1] : std::string();
      const size_t colon = shot.find(':');
      int64_t step = 0;
      if (colon == std::string::npos || !ParseInt(shot.substr(0, colon), step) || step < 0 ||
          colon + 1 >= shot.size())
        return UsageError("--screenshot needs STEP:FILE, with a step of 0 or more and a file name");
      out.screenshots.emplace_back(step, shot.substr(colon + 1));
      ++i;
    } else if (a == "--fullscreen" || a == "--windowed") {
      out.fullScreen = a == "--fullscreen";
    } else if (a == "--scale") {
      // "fit" is stored as scale 0, which ApplyPlayerOptions works out against the desktop.
      if (i + 1 < args.size() && args[i + 1] == "fit") {
        out.scale = 0;
        ++i;
      } else {
        int64_t v;
        if (!value(v) || v < 1 || v > 16) return UsageError("--scale needs a whole number from 1 to 16, or fit");
        out.scale = static_cast<int32_t>(v);
      }
    } else if (a == "--filter") {
      // A missing argument becomes "" and fails the check, so the ++i below runs only after a
      // valid word.
      const std::string f = i + 1 < args.size() ? args[i + 1] : "";
      if (f != "nearest" && f != "linear") return UsageError("--filter needs nearest or linear");
      out.interpolate = f == "linear";
      ++i;
    } else if (a == "--mute") {
      out.mute = true;
    } else if (a == "--volume") {
      int64_t v;
      if (!value(v) || v < 0 || v > 1000) return UsageError("--volume needs a whole number from 0 to 1000");
      out.volume = static_cast<double>(v);
    } else if (a == "--workdir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(a + " needs a directory");
      out.workDir = args[++i];
    } else if (a == "--seed") {
      int64_t v;
      // Negative values down to INT32_MIN are accepted and wrap in the cast below, so -1 becomes
      // 4294967295.
      if (!value(v) || v < INT32_MIN || v > UINT32_MAX)
        return UsageError("--seed needs a whole number that fits in 32 bits");
      out.seed = static_cast<uint32_t>(v);
    } else {
      return UsageError("unknown option '" + a + "'");
    }
  }
  // Reaching the end without a game file leaves gameFile empty, which means the game appended to
  // the runner.
  return ParseResult::Run;
}

std::vector<std::string> SplitOptionsText(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : text) {
    // Inside quotes every character is kept, including blanks and the other kind of quote, until
    // the same quote closes. An unclosed quote takes the rest of the text.
    if (quote) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      // Opening a quote starts a word even if nothing follows, so "" becomes an empty word. A
      // quote inside a word joins it: a'b c'd gives "ab cd".
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word has no blank after it, so it is added here.
  if (inWord) words.push_back(std::move(word));
  return words;
}

ParseResult ParseStandAloneOptions(const std::vector<std::string>& args, const std::string& options,
                                   RunnerOptions& out) {
  // Errors and --help or --version in the variable's text end the run just as they would on a
  // command line.
  const ParseResult r = ParseRunnerOptions(SplitOptionsText(options), out);
  if (r != ParseResult::Run) return r;
  // The variable may not name a game or its parameters, since this program carries its own game.
  if (!out.gameFile.empty() || !out.gameParameters.empty())
    return UsageError(std::string(kOptionsVariable) + " holds options only, and this program plays its own game");
  // Every real argument goes to the game untouched, even ones that look like runner options.
  out.gameParameters = args;
  return ParseResult::Run;
}
