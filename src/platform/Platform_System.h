// The process as the operating system sees it, and the programs it starts.
//
// The engine relies on these promises:
// - A program is started directly from a list of arguments, never through a
//   shell: no text of a game is ever read as shell commands.
// - A started program runs in the current directory with this process's
//   environment, standard input, output and error. Programs nobody waits for
//   are cleaned up when they end.
// - Nothing here blocks: waiting for a program is polling ProcessHasEnded.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ProcessPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, High, Highest };
// Sets the scheduling priority of the running thread (the game's; started
// programs inherit it): Idle runs only when nothing else wants to,
// Lowest to Highest are steps around Normal. Raising it above Normal needs a
// privilege that ordinary users usually lack, and so does going back up
// after lowering it; the call then changes nothing and returns false.
// Nothing is ever given real-time scheduling, which could starve the
// machine.
bool SetProcessPriority(ProcessPriority priority);
// The niceness each priority asks for (-20 most favoured to 19 idle).
int PriorityNiceness(ProcessPriority priority);

// Splits a command line into a program and its arguments as Windows
// programs split theirs: blanks (spaces, tabs) separate arguments; a
// double quote starts or ends a quoted part in which blanks are kept, and
// "" inside one is a literal quote; 2n backslashes before a quote give n
// backslashes and the quote counts, 2n+1 give n and a literal quote;
// backslashes elsewhere are kept. The program name (the first word) takes
// no backslash rules: it runs to the closing quote when it starts with
// one. When it does not and `isProgram` is given, the first run of words
// that `isProgram` accepts is the program (so an unquoted "my game/run"
// finds a program whose name holds a blank), as Windows tries it.
std::vector<std::string> SplitCommandLine(std::string_view line,
                                          const std::function<bool(const std::string&)>& isProgram = {});

// Whether `name` names a program that can be started: a path (it holds a
// "/") to an executable file, or an executable file found in the folders of
// PATH.
bool IsProgram(const std::string& name);

// Starts the program argv[0] (looked up in PATH when it holds no "/") with
// the arguments. The process id, or -1 when it could not be started.
int StartProcess(const std::vector<std::string>& argv);
// Whether the started process has ended (it is then gone); true also for
// an id that is not a process started here.
bool ProcessHasEnded(int pid);
// Stops caring about a started process: it is cleaned up when it ends.
void ReleaseProcess(int pid);
// Asks the desktop to open a document, folder or web address with the
// program the user chose for it (xdg-open), without waiting. False when
// the target is neither an address nor an existing file or folder, or no
// opener could be started.
bool OpenDocument(const std::string& target);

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
