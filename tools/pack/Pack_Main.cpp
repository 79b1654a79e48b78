// korvane-pack: builds game files and stand-alone games from project
// folders, and lists or unpacks game files.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <string>
#include <vector>

#include "Pack_Game.h"
#include "platform/Platform_File.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: korvane-pack PROJECT [-o OUTPUT] [--exe] [--runner RUNNER]\n"
    "       korvane-pack PROJECT --run [RUNNER OPTIONS...]\n"
    "       korvane-pack --dump GAME\n"
    "       korvane-pack --unpack GAME FOLDER\n"
    "\n"
    "Builds the game of the project folder PROJECT (which holds game.json) into\n"
    "a game file, or with --exe into a stand-alone program: a copy of the runner\n"
    "with the game appended. OUTPUT defaults to the project's name with .kvg\n"
    "(no extension with --exe).\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE   where to write the game\n"
    "  --exe               write a stand-alone program\n"
    "  --runner FILE       the runner to copy for --exe (default: the korvane\n"
    "                      program next to this one)\n"
    "  --run ...           build the game into a temporary file and play it\n"
    "                      with the runner, in the project folder; what\n"
    "                      follows --run goes to the runner\n"
    "  --dump GAME         list everything the game file (or program) holds\n"
    "  --unpack GAME DIR   write the game back as a project folder\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "korvane-pack: %s\nTry 'korvane-pack --help' for more information.\n", message.c_str());
  return 2;
}

pack::Bytes ReadFile(const std::string& path) {
  pack::Bytes data;
  if (!platform::ReadWholeFile(path, data)) throw pack::PackError(path + ": cannot read the file");
  return data;
}

void WriteOutput(const std::string& path, const pack::Bytes& data, bool executable) {
  if (platform::WriteFileAtomic(path, data) != platform::CAtomicFileWriter::CommitResult::Written)
    throw pack::PackError(path + ": cannot write the file");
  if (executable) ::chmod(path.c_str(), 0755);
}

// The runner is installed (and built) beside the builder.
std::string DefaultRunner() { return (fs::path(platform::ExecutablePath()).parent_path() / "korvane").string(); }

// Plays `game` with the runner and the player's options, working in the
// project's folder unless the options say where; the runner's exit status.
int Play(const std::string& runner, const std::vector<std::string>& options, const std::string& game,
         const std::string& project) {
  std::vector<std::string> argv{runner};
  bool workdir = false;
  for (const std::string& o : options) workdir = workdir || o == "--workdir";
  if (!workdir) argv.insert(argv.end(), {"--workdir", fs::absolute(project).lexically_normal().string()});
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(game);
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, runner.c_str(), nullptr, nullptr, raw.data(), environ) != 0)
    throw pack::PackError(runner + ": cannot start the runner");
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string project, output, runner, dump, unpack, unpackDir;
  bool exe = false, run = false;
  std::vector<std::string> runOptions;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("korvane-pack %s\n", KORVANE_VERSION);
      return 0;
    } else if (a == "-o" || a == "--output") {
      if (!next(output)) return Usage(a + " needs a file name");
    } else if (a == "--exe") {
      exe = true;
    } else if (a == "--runner") {
      if (!next(runner)) return Usage("--runner needs a file name");
    } else if (a == "--run") {
      run = true;
      runOptions.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (a == "--dump") {
      if (!next(dump)) return Usage("--dump needs a game file");
    } else if (a == "--unpack") {
      if (!next(unpack) || !next(unpackDir)) return Usage("--unpack needs a game file and a folder");
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option '" + a + "'");
    } else if (project.empty()) {
      project = a;
    } else {
      return Usage("more than one project given: '" + a + "'");
    }
  }
  int modes = !project.empty() + !dump.empty() + !unpack.empty();
  if (modes != 1) return Usage(modes == 0 ? "nothing to do" : "give one of PROJECT, --dump and --unpack");

  try {
    if (!dump.empty()) {
      pack::Bytes file = ReadFile(dump);
      std::string listing = pack::Dump(pack::ReadGame(file), file);
      std::fwrite(listing.data(), 1, listing.size(), stdout);
      return 0;
    }
    if (!unpack.empty()) {
      pack::SaveProject(pack::ReadGame(ReadFile(unpack)), unpackDir);
      return 0;
    }
    pack::Game game = pack::LoadProject(project);
    if (run) {
      if (exe || !output.empty()) return Usage("--run plays the game; it takes no -o or --exe");
      std::string temp = (fs::temp_directory_path() / "korvane-run-XXXXXX.kvg").string();
      const int fd = ::mkstemps(temp.data(), 4);
      if (fd < 0) throw pack::PackError(temp + ": cannot make a temporary file");
      ::close(fd);
      struct CRemove {
        std::string path;
        ~CRemove() { std::remove(path.c_str()); }
      } remove{temp};
      WriteOutput(temp, pack::WriteGameFile(game), false);
      return Play(runner.empty() ? DefaultRunner() : runner, runOptions, temp, project);
    }
    if (output.empty()) {
      fs::path name = fs::path(project).lexically_normal().filename();
      if (name.empty()) name = fs::absolute(project).lexically_normal().parent_path().filename();
      output = name.string() + (exe ? "" : ".kvg");
    }
    if (exe)
      WriteOutput(output, pack::WriteExecutable(game, ReadFile(runner.empty() ? DefaultRunner() : runner)), true);
    else
      WriteOutput(output, pack::WriteGameFile(game), false);
    return 0;
  } catch (const pack::PackError& e) {
    std::fprintf(stderr, "korvane-pack: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-pack: %s\n", e.what());
    return 1;
  }
}
