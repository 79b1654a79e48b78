// Errors of the language and of the engine's functions: recorded with their
// place in the code, shown with the event and action they happened in,
// logged to "game_errors.log", and fatal when the game's settings say so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Site.h"
#include "code/Variable_Value.h"

class CCode;

// The process-wide error state.
struct CErrorState {
  bool recorded = false;   // the first error of a compile or run is recorded
  std::string message;     // its text
  // The scripts a recorded error unwound through, innermost first; the
  // message reads "In script <name>:" CR for each, outermost first. Kept
  // apart so that deep recursion costs no quadratic string building.
  std::vector<std::string> scripts;
  // The recorded error is the runner's own recursion limit: its message
  // keeps only the outermost and innermost scripts.
  bool tooDeep = false;
  RString errorLast;       // error_last: the text of the last error shown
  bool errorOccurred = false;
  bool logStarted = false;  // the log was opened once in this run of the program
  bool aborted = false;     // an error ended the game; never cleared
  // Errors that the game's settings keep from the screen are also written
  // to standard error (the runner's --verbose).
  bool echoHidden = false;
  // The recorded error's place: the site of its code (none for code made
  // while playing) and the 1-based character position in that code's text,
  // and its message alone. recordCount counts the errors recorded.
  RCodeSite site;
  int32_t position = 0;
  std::string bare;
  uint32_t recordCount = 0;
  // ErrorMessage() was taken for the next error shown, which is then the
  // recorded one.
  bool messageTaken = false;
  // Checking the game's code: every error is listed and counted, none is
  // shown in a dialog, logged or ends anything.
  bool checking = false;
  int32_t checkedErrors = 0;
};
extern CErrorState g_Error;

// Records `message` at the 1-based character `pos` of the code's text,
// unless an error is recorded already.
void RecordError(const CCode& code, int32_t pos, std::string_view message);
// The same for code known only by its text and kind (1 program, 2 or 3
// expression).
void RecordError(std::string_view text, int32_t codeKind, int32_t pos, std::string_view message);
inline void ClearErrorFlag() { g_Error.recorded = false; }
// The recorded message, with its script prefixes. After "Recursion too
// deep." only the outermost and innermost kErrorScriptsKept scripts are
// named, with one line counting the levels between them.
constexpr size_t kErrorScriptsKept = 20;
std::string ErrorMessage();
// Records the runner's recursion limit at `pos` of the code.
void RecordTooDeepError(const CCode& code, int32_t pos);
// A script that failed with the recorded error returns through its caller.
void AddScriptToError(const std::string& name);

// Gives a failed compile of `code` its site (the error recorded during it).
void NoteCompileSite(const CCode& code, uint32_t recordCountBefore);

// Compiles a piece of the game's stored code; on failure shows
// "COMPILATION ERROR in " `what` with the recorded error.
bool CompileStoredCode(CCode& code, std::string_view what, bool abort);

// Error records: one line for every error shown, naming where the code is
// stored in the game, for tools that point back into the game's project.
bool OpenErrorRecords(const std::string& path);
void CloseErrorRecords();
void WriteErrorRecord(const RCodeSite& site, int32_t position, std::string_view message, bool fatal);

// Shows an error of the running game with the running event and action.
void ShowRuntimeError(std::string_view message, bool fatal);
// The final step: the dialog, the log, error_last and error_occurred, and
// ending the game on an abort.
void ShowError(std::string_view text, bool abort);

// The texts of the error display, exposed for the tests.
std::string FormatRecordedError(std::string_view text, int32_t codeKind, int32_t pos, std::string_view message);
std::string FormatRuntimeError(std::string_view message, bool fatal);
