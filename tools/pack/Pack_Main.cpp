// korvane-pack: builds game files and stand-alone games from project
// folders, and lists or unpacks game files.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Pack_Errors.h"
#include "Pack_Game.h"
#include "platform/Platform_File.h"

namespace fs = std::filesystem;

namespace {

// Printed as it is by --help; the Usage function below only points to it.
constexpr const char* kUsage =
    "Usage: korvane-pack PROJECT [-o OUTPUT] [--exe] [--runner RUNNER]\n"
    "       korvane-pack PROJECT --run [RUNNER OPTIONS...]\n"
    "       korvane-pack PROJECT --watch [RUNNER OPTIONS...]\n"
    "       korvane-pack --check PROJECT\n"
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
    "                      follows --run goes to the runner. Every error the\n"
    "                      game shows is also printed as FILE:LINE:COLUMN:\n"
    "                      message, with the project file that holds the code\n"
    "  --watch ...         as --run, and build and play the game again (in the\n"
    "                      same place on the screen) whenever a file it is made\n"
    "                      from changes; Ctrl+C ends\n"
    "  --check             compile all of the project's code without running\n"
    "                      it and list every error as FILE:LINE:COLUMN:\n"
    "                      message; the exit status is 1 when there is one\n"
    "  --dump GAME         list everything the game file (or program) holds\n"
    "  --unpack GAME DIR   write the game back as a project folder\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n";

// Prints the message on standard error and returns 2, the exit status of a command line mistake,
// so callers can return its value at once; failures while building return 1 instead.
int Usage(const std::string& message) {
  std::fprintf(stderr, "korvane-pack: %s\nTry 'korvane-pack --help' for more information.\n", message.c_str());
  return 2;
}

// Writes through the platform's atomic writer and throws a PackError on any result other than
// Written. With `executable` the mode becomes 0755 once the data is in place, so a stand-alone
// game can be started directly.
void WriteOutput(const std::string& path, const pack::Bytes& data, bool executable) {
  if (platform::WriteFileAtomic(path, data) != platform::CAtomicFileWriter::CommitResult::Written)
    throw pack::PackError(path + ": cannot write the file");
  if (executable) ::chmod(path.c_str(), 0755);
}

// The runner is installed (and built) beside the builder.
std::string DefaultRunner() { return (fs::path(platform::ExecutablePath()).parent_path() / "korvane").string(); }

// A temporary file named korvane-run-XXXXXX`suffix`, removed with this
// object.
class CTempFile {
public:
  // mkstemps replaces the six X's and keeps the last suffix.size() characters, so ".kvg" (length
  // 4) stays at the end of the name. The descriptor is closed at once because only the name is
  // used; the game is written to it later through WriteOutput.
  explicit CTempFile(const std::string& suffix) {
    path_ = (fs::temp_directory_path() / ("korvane-run-XXXXXX" + suffix)).string();
    const int fd = ::mkstemps(path_.data(), static_cast<int>(suffix.size()));
    if (fd < 0) throw pack::PackError(path_ + ": cannot make a temporary file");
    ::close(fd);
  }
  // Copying is deleted so that exactly one object removes the file.
  ~CTempFile() { std::remove(path_.c_str()); }
  CTempFile(const CTempFile&) = delete;
  CTempFile& operator=(const CTempFile&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// The project's game, built into `game` with the map of its code and the
// files it was made from.
struct CBuild {
  // Filled by LoadProject; a CRunnerProcess holds a reference to it to turn the runner's error
  // records into project file positions.
  pack::CCodeMap map;
  // Every file LoadProject read, logged through LogProjectReads; Watch rebuilds only when one of
  // these changes.
  std::vector<fs::path> files;
};
// Resets `build` first so that nothing from an earlier build in Watch remains. The CStopLog guard
// switches the read log off even when LoadProject or WriteOutput throws, so the logger never keeps
// a pointer into `build`.
void BuildInto(const std::string& project, const std::string& game, CBuild& build) {
  build = CBuild{};
  pack::LogProjectReads(&build.files);
  struct CStopLog {
    ~CStopLog() { pack::LogProjectReads(nullptr); }
  } stopLog;
  WriteOutput(game, pack::WriteGameFile(pack::LoadProject(project, &build.map)), false);
}

// Ctrl+C and termination: noted, so that the runner can end in order first.
volatile std::sig_atomic_t g_Stop = 0;
// Only sets the flag, the one thing a handler can do here; the waiting loops of Wait and Watch
// check it.
void OnStopSignal(int) { g_Stop = 1; }
// sa_flags stays zero from the {} initialiser, so SA_RESTART is off and a signal can make poll or
// waitpid return early with EINTR; this is why Stop repeats its waitpid.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// The runner playing (or checking) a game, with its error records coming
// through a pipe as descriptor 3 and shown against the project.
class CRunnerProcess {
public:
  // map_ is a reference, so the CCodeMap must outlive this object and must not be rebuilt while it
  // lives. Watch keeps to this by resetting its process before it calls BuildInto again.
  CRunnerProcess(const pack::CCodeMap& map, fs::path project) : map_(map), project_(std::move(project)) {}
  // A runner still running is stopped, so none is left behind when this object goes out of scope,
  // and this includes scope left by an exception.
  ~CRunnerProcess() {
    if (pid_ > 0) Stop();
    if (fd_ >= 0) ::close(fd_);
  }
  CRunnerProcess(const CRunnerProcess&) = delete;
  CRunnerProcess& operator=(const CRunnerProcess&) = delete;

  // argv is taken by value because `raw` points into its strings, which must stay alive through
  // posix_spawn.
  void Start(std::vector<std::string> argv) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw pack::PackError("cannot make a pipe for the runner's errors");
    // Out of the way of descriptor 3, which the runner is to find it at.
    const int writeEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    // The read end is made non-blocking so that Drain can read until the pipe is empty without
    // waiting for the runner.
    fd_ = ends[0];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    // The record options go right after the program name, e.g. {runner, "--check", game} becomes
    // {runner, "--error-records", "/dev/fd/3", "--check", game}.
    argv.insert(argv.begin() + 1, {"--error-records", "/dev/fd/3"});
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    // When the descriptor could not be moved (writeEnd < 0), nothing is spawned and the start
    // counts as failed.
    const int failed = writeEnd < 0 ? -1 : posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end so that only the runner holds it.
    if (writeEnd >= 0) ::close(writeEnd);
    if (failed != 0) {
      // Set back to -1 so that the destructor stops nothing; fd_ stays open and is closed there.
      pid_ = -1;
      throw pack::PackError(argv[0] + ": cannot start the runner");
    }
  }

  int Fd() const { return fd_; }
  bool Running() const { return pid_ > 0; }
  int Status() const { return status_; }
  // Counts only the records that Show could turn into a project error line.
  int Errors() const { return errors_; }

  // Shows the records that have arrived; true once the runner has ended
  // (its records all shown).
  bool Service() {
    // Drains before the exit check so that records are shown while the runner is still running,
    // and not only at its end.
    Drain();
    if (pid_ <= 0) return true;
    int status = 0;
    // WNOHANG: returns false at once while the runner is still running.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    Ended(status);
    return true;
  }

  // Waits for the runner to end, showing its records; Ctrl+C or a
  // termination of this program asks the runner to end too.
  int Wait() {
    // Each pass shows new records and checks for the end. poll wakes on new output or after 50 ms,
    // so the exit is noticed about 20 times a second even when the runner prints nothing.
    while (!Service()) {
      if (g_Stop) {
        Stop();
        break;
      }
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, 50);
    }
    // After Stop this is the status Ended recorded, e.g. 143 when SIGTERM ended the runner.
    return status_;
  }

  // Asks the runner to end, as Ctrl+C would, and makes it end after a while.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // `waited` counts milliseconds in 20 ms steps, so Service is tried about 150 times, about 3
    // seconds, before SIGKILL.
    for (int waited = 0; waited < 3000 && !Service(); waited += 20) ::usleep(20000);
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // This wait blocks; it is repeated only when a signal interrupts it.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    Ended(status);
  }

private:
  void Ended(int status) {
    pid_ = -1;
    // A normal exit keeps its code; a death by signal becomes 128 plus the signal number, e.g.
    // SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Reads what the runner wrote just before it ended. A last record with no newline is still
    // shown, since no more data can follow.
    Drain();
    if (!pending_.empty()) Show(pending_);
    pending_.clear();
  }

  // Reading stops at end of file (0) or at -1, which on this non-blocking pipe includes "nothing
  // more for now". Only complete lines are shown: "a\nb" shows "a" and keeps "b" in pending_ for
  // the next call.
  void Drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      pending_.append(buffer, static_cast<size_t>(n));
    }
    for (size_t eol; (eol = pending_.find('\n')) != std::string::npos;) {
      Show(pending_.substr(0, eol));
      pending_.erase(0, eol + 1);
    }
  }

  void Show(const std::string& record) {
    // Records that ProjectErrorLine gives no line for are dropped, and they are not counted.
    if (std::optional<std::string> line = pack::ProjectErrorLine(record, map_, project_)) {
      std::fprintf(stderr, "%s\n", line->c_str());
      ++errors_;
    }
  }

  const pack::CCodeMap& map_;
  fs::path project_;
  pid_t pid_ = -1;
  int fd_ = -1;
  int status_ = 0;
  int errors_ = 0;
  // The unfinished last line of the runner's output.
  std::string pending_;
};

// The runner's command line for playing `game` with the player's options,
// working in the project's folder unless the options say where.
std::vector<std::string> PlayArguments(const std::string& runner, const std::vector<std::string>& options,
                                       const std::string& game, const std::string& project) {
  // The runner first, then --workdir and the absolute project folder, unless some option is
  // exactly "--workdir", then the player's options, and the game last. For example options {"-f"}
  // and project "demo" give {runner, "--workdir", "<absolute>/demo", "-f", game}.
  std::vector<std::string> argv{runner};
  bool workdir = false;
  for (const std::string& o : options) workdir = workdir || o == "--workdir";
  if (!workdir) argv.insert(argv.end(), {"--workdir", fs::absolute(project).lexically_normal().string()});
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(game);
  return argv;
}

// `game` is declared first and so destroyed last: the temporary game outlives the runner that
// plays it.
int Play(const std::string& runner, const std::vector<std::string>& options, const std::string& project) {
  CTempFile game(".kvg");
  CBuild build;
  BuildInto(project, game.Path(), build);
  // Signals are caught only after the build, so Ctrl+C while building still ends this program at
  // once.
  CatchStopSignals();
  CRunnerProcess process(build.map, project);
  process.Start(PlayArguments(runner, options, game.Path(), project));
  return process.Wait();
}

// Stop signals are not caught here, so Ctrl+C ends this program directly; the destructor of the
// process object does not run in that case.
int Check(const std::string& runner, const std::string& project) {
  CTempFile game(".kvg");
  CBuild build;
  BuildInto(project, game.Path(), build);
  CRunnerProcess process(build.map, project);
  process.Start({runner, "--check", game.Path()});
  const int status = process.Wait();
  // The runner lists the errors; anything else it ended with is its own.
  return process.Errors() > 0 ? 1 : status;
}

// Watches every folder of the project for changed files.
class CProjectWatch {
public:
  // The inotify descriptor is non-blocking so that Changes can read until nothing is left. The
  // watched root is absolute, so every reported path is absolute too.
  explicit CProjectWatch(const fs::path& project) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) throw pack::PackError("cannot watch the project's files");
    Add(fs::absolute(project).lexically_normal());
  }
  ~CProjectWatch() { ::close(fd_); }
  CProjectWatch(const CProjectWatch&) = delete;
  CProjectWatch& operator=(const CProjectWatch&) = delete;

  int Fd() const { return fd_; }

  // The files changed since the last call (absolute paths).
  std::vector<fs::path> Changes() {
    // Events have variable length, a header followed by e->len bytes of name. Events on an unknown
    // watch or without a name (about a watched folder itself) are skipped. A folder created or
    // moved in is watched at once, with everything below it, and is itself reported as a change.
    std::vector<fs::path> changed;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        auto dir = dirs_.find(e->wd);
        if (dir == dirs_.end() || e->len == 0) continue;
        const fs::path path = dir->second / e->name;
        if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) Add(path);
        changed.push_back(path);
      }
    }
    return changed;
  }

private:
  void Add(const fs::path& dir) {
    // No IN_MODIFY: a written file is reported once it is closed, together with creations,
    // deletions and moves.
    const int wd = ::inotify_add_watch(fd_, dir.c_str(),
                                       IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    // A folder that cannot be watched is still searched for subfolders.
    if (wd >= 0) dirs_[wd] = dir;
    std::error_code ec;
    // Errors are kept in `ec` and end the listing quietly. Symbolic links and names beginning with
    // '.' (such as ".git") are not followed.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
      if (e.is_directory(ec) && !e.is_symlink(ec) && e.path().filename().string()[0] != '.') Add(e.path());
  }

  int fd_;
  // Watch descriptor to the folder it watches, used to rebuild the full path of each event.
  std::map<int, fs::path> dirs_;
};

// Plays the project and plays it again, rebuilt, whenever one of its files
// changes, in the window's place; Ctrl+C ends it.
int Watch(const std::string& runner, const std::vector<std::string>& options, const std::string& project) {
  CatchStopSignals();
  CProjectWatch watch(project);
  CTempFile game(".kvg");
  // The same file is passed to every run, so each new run can take up the window place the
  // previous one left there.
  CTempFile place(".txt");  // empty: no place yet
  std::vector<std::string> playOptions{"--window-place", place.Path()};
  playOptions.insert(playOptions.end(), options.begin(), options.end());
  CBuild build;
  std::unique_ptr<CRunnerProcess> process;
  // A failed build is reported and leaves `process` empty, and the loop then waits for any change.
  // A runner that cannot be started still throws out of Watch to main.
  auto start = [&] {
    try {
      BuildInto(project, game.Path(), build);
    } catch (const pack::PackError& e) {
      std::fprintf(stderr, "korvane-pack: %s\n", e.what());
      std::fprintf(stderr, "korvane-pack: waiting for the project to change\n");
      return;
    }
    process = std::make_unique<CRunnerProcess>(build.map, project);
    process->Start(PlayArguments(runner, playOptions, game.Path(), project));
  };
  // A change to a file the game was made from, or to any file while the
  // project does not build.
  auto matters = [&](const std::vector<fs::path>& changed) {
    // While a runner exists, even one that has already ended, only changes to files of the last
    // successful build count.
    if (!process) return !changed.empty();
    for (const fs::path& c : changed)
      if (std::find(build.files.begin(), build.files.end(), c) != build.files.end()) return true;
    return false;
  };
  start();
  bool reported = false;
  while (!g_Stop) {
    // A descriptor of -1 is ignored by poll, so the watch alone is waited on when there is no
    // runner. The 100 ms timeout keeps g_Stop checked.
    pollfd p[2] = {{watch.Fd(), POLLIN, 0}, {process ? process->Fd() : -1, POLLIN, 0}};
    ::poll(p, 2, 100);
    // Only a running runner is serviced; `reported` prints the message once per run.
    if (process && process->Running() && process->Service() && !reported) {
      std::fprintf(stderr, "korvane-pack: the game ended; waiting for the project to change (Ctrl+C ends)\n");
      reported = true;
    }
    if (!matters(watch.Changes())) continue;
    // Editors write a file in several steps: wait until they are done.
    for (int quiet = 0; quiet < 3 && !g_Stop;) {
      ::usleep(50000);
      // Any new event sets the count back to 0, so rebuilding waits for three quiet 50 ms pauses
      // in a row, at least 150 ms.
      quiet = watch.Changes().empty() ? quiet + 1 : 0;
    }
    if (g_Stop) break;
    std::fprintf(stderr, "korvane-pack: the project changed; playing it again\n");
    // The old runner is ended and destroyed before BuildInto resets `build` and rewrites the game
    // file, because the runner reads that file and the process object refers to build.map.
    if (process) process->Stop();
    process.reset();
    reported = false;
    start();
  }
  if (process) process->Stop();
  // Ending with Ctrl+C is the normal way out, so the status is 0.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string project, output, runner, dump, unpack, unpackDir;
  bool exe = false, run = false, watch = false, check = false;
  std::vector<std::string> runOptions;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option, moving `i` past it; returns false when the option is
    // the last argument.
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
    } else if (a == "--check") {
      check = true;
    } else if (a == "--run" || a == "--watch") {
      (a == "--run" ? run : watch) = true;
      // Everything after --run or --watch goes to the runner, even options this program knows, and
      // the parsing stops there.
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
  // Exactly one of PROJECT, --dump and --unpack: "--dump g.kvg proj" counts 2 and is a usage
  // error.
  int modes = !project.empty() + !dump.empty() + !unpack.empty();
  if (modes != 1) return Usage(modes == 0 ? "nothing to do" : "give one of PROJECT, --dump and --unpack");

  try {
    if (!dump.empty()) {
      pack::Bytes file = pack::ReadFile(dump);
      // The listing is given both the parsed game and the raw bytes of the file.
      std::string listing = pack::Dump(pack::ReadGame(file), file);
      std::fwrite(listing.data(), 1, listing.size(), stdout);
      return 0;
    }
    if (!unpack.empty()) {
      pack::SaveProject(pack::ReadGame(pack::ReadFile(unpack)), unpackDir);
      return 0;
    }
    if (run || watch || check) {
      // These modes only use a temporary game, so an output or --exe would have no effect and is
      // refused.
      if (exe || !output.empty()) return Usage("--run, --watch and --check write no game; they take no -o or --exe");
      if (check && (run || watch)) return Usage("give one of --run, --watch and --check");
      const std::string runnerPath = runner.empty() ? DefaultRunner() : runner;
      if (check) return Check(runnerPath, project);
      return run ? Play(runnerPath, runOptions, project) : Watch(runnerPath, runOptions, project);
    }
    pack::Game game = pack::LoadProject(project);
    if (output.empty()) {
      // The default name is the project folder's last name. For "proj/" the normalised filename is
      // empty, so the name comes from the absolute path, giving "proj.kvg".
      fs::path name = fs::path(project).lexically_normal().filename();
      if (name.empty()) name = fs::absolute(project).lexically_normal().parent_path().filename();
      output = name.string() + (exe ? "" : ".kvg");
    }
    // The runner's bytes are read and the game is joined to them by WriteExecutable; the result is
    // written with mode 0755.
    if (exe)
      WriteOutput(output, pack::WriteExecutable(game, pack::ReadFile(runner.empty() ? DefaultRunner() : runner)), true);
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
