// The process as the operating system sees it.
#pragma once

namespace platform {

enum class ProcessPriority { Normal, AboveNormal, High };
// Raises the scheduling priority of the process. Raising it needs a
// privilege that ordinary users usually lack; the call then changes
// nothing and returns false, and the game runs at normal priority.
bool SetProcessPriority(ProcessPriority priority);

// Requests to end the program from outside: Ctrl+C in a terminal, SIGTERM
// and SIGHUP. Once caught, the first such signal is only noted, so that the
// game can end in order (its end events run and its files are removed); a
// second one ends the process at once.
void CatchInterrupts();
// The signal that asked the program to end, or 0 while none has.
int InterruptSignal();
// Ends the process as signal `sig` would have without a handler, so that the
// parent (a shell, a service manager) sees how it ended. Called after the
// clean-up; returns only when the signal cannot end the process.
void EndAsInterrupted(int sig);

}  // namespace platform
