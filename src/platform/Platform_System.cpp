#include "platform/Platform_System.h"

#include <signal.h>
#include <sys/resource.h>

#include <initializer_list>

namespace platform {

bool SetProcessPriority(ProcessPriority priority) {
  int nice;
  switch (priority) {
    case ProcessPriority::Normal: return true;
    case ProcessPriority::AboveNormal: nice = -5; break;
    case ProcessPriority::High: nice = -10; break;
    default: return false;
  }
  return ::setpriority(PRIO_PROCESS, 0, nice) == 0;
}

namespace {
volatile sig_atomic_t g_interrupt = 0;

void OnInterrupt(int sig) {
  if (g_interrupt != 0) {
    // Asked twice: the game did not end in time (a script looping for ever,
    // a dialog waiting). End now; the next run removes what is left.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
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
