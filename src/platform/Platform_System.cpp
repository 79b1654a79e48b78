/*
 * POSIX process services: priorities mapped onto nice values, splitting a command line into a
 * program and its arguments, finding and starting programs, reaping them, opening documents with
 * xdg-open, and catching interrupt signals. A program is typically found with SplitCommandLine
 * using IsProgram as its test, started with StartProcess, then either polled with ProcessHasEnded
 * or handed to ReleaseProcess. CatchInterrupts installs a handler that records the signal,
 * InterruptSignal reads it, and EndAsInterrupted ends the process with it.
 */
#include "platform/Platform_System.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <thread>

extern char** environ;

namespace platform {

// A lower nice value means more CPU; negative values normally need privilege, and
// SetProcessPriority then returns false.
int PriorityNiceness(ProcessPriority priority) {
  switch (priority) {
    case ProcessPriority::Idle: return 19;
    case ProcessPriority::Lowest: return 2;
    case ProcessPriority::BelowNormal: return 1;
    case ProcessPriority::Normal: return 0;
    case ProcessPriority::AboveNormal: return -5;
    case ProcessPriority::High: return -10;
    case ProcessPriority::Highest: return -15;
  }
  return 0;
}

bool SetProcessPriority(ProcessPriority priority) {
  return ::setpriority(PRIO_PROCESS, 0, PriorityNiceness(priority)) == 0;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// An unquoted program name may contain blanks: with isProgram true for "my game", "my game -x"
// gives {"my game", "-x"}. In arguments, 2n backslashes before a quote give n backslashes and the
// quote toggles quoting; 2n+1 give n backslashes and a literal quote; "" inside quotes gives one
// quote.
std::vector<std::string> SplitCommandLine(std::string_view line,
                                          const std::function<bool(const std::string&)>& isProgram) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size()) return out;
  // The program name.
  if (line[i] == '"') {
    const size_t close = line.find('"', i + 1);
    // An unclosed quote takes the rest of the line as the program name.
    out.emplace_back(line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    size_t end = i;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    size_t chosen = end;
    if (isProgram) {
      // The shortest run of words that names a program; the first word
      // when none does.
      for (size_t stop = end;; ) {
        if (isProgram(std::string(line.substr(i, stop - i)))) {
          chosen = stop;
          break;
        }
        if (stop == line.size()) break;
        while (stop < line.size() && IsBlank(line[stop])) ++stop;
        while (stop < line.size() && !IsBlank(line[stop])) ++stop;
      }
    }
    out.emplace_back(line.substr(i, chosen - i));
    i = chosen;
  }
  // The arguments.
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      const char c = line[i];
      if (c == '\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        // Three backslashes before a quote give one backslash and a literal quote.
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (c == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    out.push_back(std::move(arg));
  }
  return out;
}

// A name containing a slash is checked as given; otherwise each PATH entry is tried, an empty
// entry meaning the current directory.
bool IsProgram(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return IsExecutableFile(name);
  const char* path = std::getenv("PATH");
  std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (IsExecutableFile((dir.empty() ? std::string(".") : dir) + "/" + name)) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

// Returns the child's pid, or -1. The program is searched for on PATH.
int StartProcess(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> list;
  for (const std::string& a : argv) list.push_back(const_cast<char*>(a.c_str()));
  list.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp reports a program that cannot be run (missing, not
  // executable) as its result, before returning.
  if (::posix_spawnp(&pid, list[0], nullptr, nullptr, list.data(), environ) != 0) return -1;
  return static_cast<int>(pid);
}

// A pid of 0 or less counts as ended. Any nonzero result, including an error such as an already
// reaped child, counts as ended, and an ended child is reaped here.
bool ProcessHasEnded(int pid) {
  if (pid <= 0) return true;
  int status = 0;
  pid_t r;
  do r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  while (r < 0 && errno == EINTR);
  return r != 0;
}

// The thread blocks in waitpid until the child ends, retrying after signals.
void ReleaseProcess(int pid) {
  if (pid <= 0) return;
  // One small thread per program nobody waits for, so that it does not
  // linger as a zombie once it ends.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

bool OpenDocument(const std::string& target) {
  // Addresses with "://" or starting with "mailto:" are passed on as they are; anything else must
  // exist as a file.
  const bool address = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
  struct stat st {};
  if (!address && ::stat(target.c_str(), &st) != 0) return false;
  const int pid = StartProcess({"xdg-open", target});
  if (pid < 0) return false;
  ReleaseProcess(pid);
  return true;
}

namespace {
volatile sig_atomic_t g_interrupt = 0;

void OnInterrupt(int sig) {
  // A second signal restores the default action and raises it again, so the process ends at once.
  if (g_interrupt != 0) {
    // Asked twice: the game did not end in time (a script looping for ever,
    // a dialog waiting). End now; the next run removes what is left.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  // The first signal is only recorded, for InterruptSignal to report.
  g_interrupt = sig;
}
}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in progress returns, so the loop sees the request.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

int InterruptSignal() { return g_interrupt; }

void EndAsInterrupted(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

}  // namespace platform
