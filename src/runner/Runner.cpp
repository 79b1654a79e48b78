// Program entry of the runner.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Variable_BuiltIn.h"
#include "functions/Function_System.h"
#include "functions/Support_Registry.h"
#include "functions/Support_Random.h"
#include "platform/Platform_Clipboard.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_System.h"
#include "platform/Platform_UI.h"
#include "runner/Runner_Format.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_Main.h"
#include "runner/Runner_Options.h"
#include "runner/Runner_Registry.h"
#include "runner/Support_File.h"

namespace {

// Whether this program carries a game of its own (a stand-alone program).
bool CarriesGame(const std::string& self) {
  std::vector<uint8_t> tail;
  return !self.empty() && platform::ReadFileTail(self, 16, tail) && format::HasTrailer(tail);
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string self = platform::ExecutablePath();
  const bool standAlone = CarriesGame(self);
  // A stand-alone program's arguments are all its game's; the runner's
  // options then come from the environment.
  const ParseResult parsed =
      standAlone ? ParseStandAloneOptions(args, platform::GetEnv(kOptionsVariable).value_or(""), g_Options)
                 : ParseRunnerOptions(args, g_Options);
  switch (parsed) {
    case ParseResult::Run: break;
    case ParseResult::ExitSuccess: return 0;
    case ParseResult::ExitUsageError: return 2;
  }
  // A replay of a recorded session draws the numbers it drew.
  platform::CInputReplay replay;
  if (!g_Options.inputFile.empty()) {
    std::string error;
    if (!platform::CInputReplay::Load(g_Options.inputFile, replay, error)) {
      std::fprintf(stderr, "korvane: %s: %s\n", g_Options.inputFile.c_str(), error.c_str());
      return 2;
    }
    if (!g_Options.seed) g_Options.seed = replay.Seed();
  }
  // A recording fixes the seed it writes down.
  if (!g_Options.recordFile.empty() && !g_Options.seed) g_Options.seed = std::random_device{}();
  random_gen::SetFixedSeed(g_Options.seed);
  if (!g_Options.recordFile.empty() && !platform::StartInputRecording(g_Options.recordFile, *g_Options.seed)) {
    std::fprintf(stderr, "korvane: cannot write the recording %s\n", g_Options.recordFile.c_str());
    return 2;
  }
  platform::CAnswers answers;
  if (!g_Options.answersFile.empty() && !platform::CAnswers::Load(g_Options.answersFile, answers)) {
    std::fprintf(stderr, "korvane: cannot read the answers in %s\n", g_Options.answersFile.c_str());
    return 2;
  }
  if (!g_Options.inputFile.empty()) platform::SetInputReplay(std::move(replay));
  RegisterBuiltins();
  g_Error.echoHidden = g_Options.verbose;
  // Decided once, before any of the game's code runs.
  g_SecureMode = g_Options.secure || registry::SecureModeFromStore();

  std::string game = g_Options.gameFile;
  const bool runCode = !g_Options.runCodeFile.empty();
  if (game.empty() && !runCode) {
    // A runner with no game appended has nothing to play: say how to use it
    // instead of reading its own code as a game.
    if (!standAlone) {
      std::fprintf(stderr, "korvane: no game given and none appended to this program (see korvane --help)\n");
      return 2;
    }
    game = self;
  }
  // The game starts in the folder of its own file, as games expect, or
  // where --workdir says: the files named on the command line are found
  // where they were named first.
  if (!game.empty()) game = AbsolutePath(game);
  // A folder is no game: a project folder is one step from becoming one.
  if (!game.empty() && platform::DirectoryExists(game)) {
    if (platform::FileExists((std::filesystem::path(game) / "game.json").string()))
      std::fprintf(stderr, "korvane: %s is a project folder; build its game with 'korvane-pack %s -o game.kvg'\n",
                   g_Options.gameFile.c_str(), g_Options.gameFile.c_str());
    else
      std::fprintf(stderr, "korvane: %s is a folder, not a game file\n", g_Options.gameFile.c_str());
    return 1;
  }
  for (std::string* file :
       {&g_Options.runCodeFile, &g_Options.audioOutFile, &g_Options.debugScript, &g_Options.errorRecordsFile,
        &g_Options.windowPlaceFile})
    if (!file->empty()) *file = AbsolutePath(*file);
  for (auto& [step, file] : g_Options.screenshots) file = AbsolutePath(file);
  const std::string workDir = !g_Options.workDir.empty() ? g_Options.workDir
                              : !game.empty()            ? std::filesystem::path(game).parent_path().string()
                                                         : std::string();
  if (!workDir.empty() && !platform::SetCurrentDirectory(workDir)) {
    std::fprintf(stderr, "korvane: cannot use %s as the working directory\n", workDir.c_str());
    return 2;
  }
  // Parameter 0 is the game's program or file, as the game would find it.
  std::vector<std::string> parameters{game.empty() ? self : game};
  parameters.insert(parameters.end(), g_Options.gameParameters.begin(), g_Options.gameParameters.end());
  SetGameParameters(std::move(parameters));

  // A game ends in order when asked to from outside; running code alone
  // stops at once.
  if (!runCode) platform::CatchInterrupts();
  if (!g_Options.errorRecordsFile.empty() && !OpenErrorRecords(g_Options.errorRecordsFile)) {
    std::fprintf(stderr, "korvane: cannot write the error records %s\n", g_Options.errorRecordsFile.c_str());
    return 2;
  }
  // A check opens no window and plays nothing.
  if (g_Options.check) g_Options.headless = true;
  bool tempDirMade = CreateTempDir();
  auto note = [](std::string_view line) { std::fprintf(stderr, "korvane: %.*s\n", static_cast<int>(line.size()), line.data()); };
  std::unique_ptr<platform::IPlatformUI> ui =
      platform::CreatePlatformUI(g_Options.headless, note, std::move(answers));
  platform::SetUI(ui.get());
  std::unique_ptr<platform::IClipboard> clipboard =
      ui->IsHeadless() ? platform::CreateHeadlessClipboard() : platform::CreateDesktopClipboard();
  platform::SetClipboard(clipboard.get());
  if (!tempDirMade) ui->ShowMessage(msg::kTempDirFailed);

  int status = runCode           ? RunCodeFile(g_Options.runCodeFile, game, *ui, g_Options.verbose)
               : g_Options.check ? CheckGame(game, *ui, g_Options.verbose)
                                 : RunGame(game, *ui, g_Options.verbose);

  platform::SetClipboard(nullptr);
  platform::SetUI(nullptr);
  ui.reset();
  DeleteTempDir();
  platform::StopInputRecording();
  CloseErrorRecords();
  if (const int sig = platform::InterruptSignal()) platform::EndAsInterrupted(sig);
  return status;
}
