/*
 * Keeps one process-wide error state. RecordError stores only the first error of a compile or run,
 * with its formatted message, its 1-based position and its site, until ClearErrorFlag lets another
 * in. ErrorMessage returns that message with the scripts it unwound through and marks it taken, so
 * the next error shown is written to the record file with the recorded place rather than the
 * running code's. ShowError and ShowRuntimeError both end in ShowErrorWith, which applies checking
 * mode or the game's settings.
 */
#include "code/Code_Error.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "code/Code_Main.h"
#include "platform/Platform_UI.h"
#include "resources/Resource_Names.h"
#include "run/Event_Name.h"
#include "run/Run_Global.h"
#include "runner/Runner_Global.h"

CErrorState g_Error;
// The site of the code now running; when it points at kRunningEvent, the place is built from the
// running event's globals instead.
const RCodeSite* g_RunningCode = nullptr;
const RCodeSite kRunningEvent{RCodeSite::Object};

namespace {
constexpr char CR = '\r';
constexpr const char* CRLF = "\r\n";
constexpr const char* kLogFile = "game_errors.log";

// Null while records are off; every writer returns early then.
FILE* g_Records = nullptr;

// Gives the first field of a record line; None and any unlisted kind give "none".
const char* SiteKindWord(RCodeSite::Kind kind) {
  switch (kind) {
    case RCodeSite::Script: return "script";
    case RCodeSite::Object: return "object";
    case RCodeSite::TimeLine: return "time_line";
    case RCodeSite::Room: return "room";
    case RCodeSite::Instance: return "instance";
    case RCodeSite::Library: return "library";
    case RCodeSite::Constant: return "constant";
    case RCodeSite::None: break;
  }
  return "none";
}

// The last line of a shown text: the message itself, below the lines that
// say where it happened.
std::string_view LastLine(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  // For "line one\r\nat position 3: x\r\n", the trailing breaks go first, so the result is "at
  // position 3: x".
  const size_t at = text.find_last_of("\r\n");
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

// Writes the record of an error being shown: the recorded error's place
// when its message is the one shown (`taken`), else the running code's.
void RecordShownError(bool taken, std::string_view message, bool fatal) {
  if (!g_Records) return;
  RCodeSite site;
  int32_t position = 0;
  // A taken message was shown with script prefixes and a place; the record keeps the bare message
  // instead.
  if (taken) message = g_Error.bare;
  if (taken && g_Error.site.kind != RCodeSite::None) {
    site = g_Error.site;
    position = g_Error.position;
  } else if (g_RunningCode == &kRunningEvent) {
    site.kind = g_EventType == kTimeLineEventType ? RCodeSite::TimeLine : RCodeSite::Object;
    site.resource = g_EventObject;
    // A time line's event number is its time step, so its type field is 0.
    site.type = g_EventType == kTimeLineEventType ? 0 : g_EventType;
    site.number = g_EventNumber;
    site.action = g_EventAction;
  } else if (g_RunningCode) {
    site = *g_RunningCode;
  }
  WriteErrorRecord(site, position, message, fatal);
}

void ShowErrorWith(std::string_view text, bool abort, std::string_view message);
}  // namespace

bool CompileStoredCode(CCode& code, std::string_view what, bool abort) {
  if (code.Compile()) return true;
  ShowError("COMPILATION ERROR in " + std::string(what) + "\r" + ErrorMessage(), abort);
  return false;
}

bool OpenErrorRecords(const std::string& path) {
  CloseErrorRecords();
  g_Records = std::fopen(path.c_str(), "w");
  return g_Records != nullptr;
}

void CloseErrorRecords() {
  if (g_Records) std::fclose(g_Records);
  g_Records = nullptr;
}

void WriteErrorRecord(const RCodeSite& site, int32_t position, std::string_view message, bool fatal) {
  if (!g_Records) return;
  std::string text = platform::AnsiToUtf8(message);
  // Breaks and tabs become spaces, so each record stays one line of nine tab-separated fields.
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  std::fprintf(g_Records, "%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n", SiteKindWord(site.kind), site.resource, site.type,
               site.number, site.action, site.argument, position, fatal ? 1 : 0, text.c_str());
  // Flushed per line, so a reader sees each record as soon as it is written.
  std::fflush(g_Records);
}

std::string FormatRecordedError(std::string_view text, int32_t codeKind, int32_t pos, std::string_view message) {
  int64_t length = static_cast<int64_t>(text.size());
  // With empty text, p ends at 0, both loops are skipped and no line text is taken.
  int64_t p = pos < 1 ? 1 : pos;
  if (p > length) p = length;
  if (codeKind != CODE_PROGRAM) {
    // Expressions are short: the whole text stands in the message.
    int64_t column = 0;
    // The column counts characters after the last CR up to p.
    for (int64_t i = 1; i <= p; ++i) column = text[static_cast<size_t>(i - 1)] == CR ? 0 : column + 1;
    return "Error in expression:" + std::string(text) + CR + " position " + std::to_string(column) + ": " +
           std::string(message);
  }
  int64_t line = 1, column = 0;
  for (int64_t i = 1; i <= p; ++i) {
    if (text[static_cast<size_t>(i - 1)] == CR) {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  std::string lineText;
  if (!text.empty()) {
    // From the character after the nearest CR before p (or the start) up to
    // the next CR or the end.
    int64_t start = p;
    while (start > 1 && text[static_cast<size_t>(start - 2)] != CR) --start;
    int64_t end = start;
    while (end <= length && text[static_cast<size_t>(end - 1)] != CR) ++end;
    lineText = std::string(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start)));
  }
  return "Error in code at line " + std::to_string(line) + ":" + CR + "   " + lineText + CR + CR + "at position " +
         std::to_string(column) + ": " + std::string(message);
}

void RecordError(std::string_view text, int32_t codeKind, int32_t pos, std::string_view message) {
  // Later errors are ignored until ClearErrorFlag, so the message names the first failure.
  if (g_Error.recorded) return;
  g_Error.recorded = true;
  g_Error.message = FormatRecordedError(text, codeKind, pos, message);
  g_Error.scripts.clear();
  g_Error.tooDeep = false;
  // Left empty here; the CCode overload fills it in when this call did record.
  g_Error.site = RCodeSite{};
  // The place the message names: within the text.
  g_Error.position = std::clamp<int32_t>(pos, 1, std::max<int32_t>(static_cast<int32_t>(text.size()), 1));
  g_Error.bare = message;
  ++g_Error.recordCount;
}

void RecordTooDeepError(const CCode& code, int32_t pos) {
  if (g_Error.recorded) return;
  // tooDeep is set only after the record succeeds, which the early return guarantees.
  RecordError(code, pos, "Recursion too deep.");
  g_Error.tooDeep = true;
}

void RecordError(const CCode& code, int32_t pos, std::string_view message) {
  // The count shows whether this call recorded or was ignored because an error was already
  // recorded.
  const uint32_t before = g_Error.recordCount;
  RecordError(code.text, code.codeKind, pos, message);
  if (g_Error.recordCount != before) g_Error.site = code.site;
}

void NoteCompileSite(const CCode& code, uint32_t recordCountBefore) {
  if (g_Error.recordCount != recordCountBefore) g_Error.site = code.site;
}


std::string ErrorMessage() {
  // The next error shown then records the recorded error's place.
  g_Error.messageTaken = true;
  const std::vector<std::string>& scripts = g_Error.scripts;  // innermost first
  if (scripts.empty()) return g_Error.message;
  const size_t count = scripts.size();
  std::string text;
  auto name = [&](size_t k) { text += "In script " + scripts[k] + ":" + CR; };
  // With 20 kept and 50 scripts, this names scripts 49 to 30, then "10 more levels", then 19 to 0.
  // With 41 or fewer scripts, all are named.
  if (g_Error.tooDeep && count > 2 * kErrorScriptsKept + 1) {
    for (size_t k = count; k-- > count - kErrorScriptsKept;) name(k);
    // "\x85" is the ellipsis in the game's character set.
    text += "(\x85 " + std::to_string(count - 2 * kErrorScriptsKept) + " more levels \x85)" + CR;
    for (size_t k = kErrorScriptsKept; k-- > 0;) name(k);
  } else {
    for (size_t k = count; k-- > 0;) name(k);
  }
  return text + g_Error.message;
}

void AddScriptToError(const std::string& name) { g_Error.scripts.push_back(name); }

std::string FormatRuntimeError(std::string_view message, bool fatal) {
  std::string text = fatal ? "FATAL " : "";
  // The action number is shown 1-based.
  text += std::string("ERROR in") + CRLF + "action number " + std::to_string(g_EventAction + 1) + CRLF;
  if (g_EventType == kTimeLineEventType) {
    text += "at time step " + std::to_string(g_EventNumber) + CRLF + "of time line " + TimeLineName(g_EventObject) +
            ":" + CRLF + CRLF;
  } else {
    text += "of " + EventName(g_EventType, g_EventNumber) + CRLF + "for object " + ObjectName(g_EventObject) + ":" +
            CRLF + CRLF;
  }
  return text + std::string(message);
}

void ShowRuntimeError(std::string_view message, bool fatal) {
  ShowErrorWith(FormatRuntimeError(message, fatal), fatal, message);
}

// The last line of a shown text is its message for the record file.
void ShowError(std::string_view text, bool abort) { ShowErrorWith(text, abort, LastLine(text)); }

namespace {

void ShowErrorWith(std::string_view text, bool abort, std::string_view message) {
  // The flag is cleared even when the error is dropped, so it never carries over to a later error.
  const bool taken = std::exchange(g_Error.messageTaken, false);
  // After an abort, every further error is dropped.
  if (g_Error.aborted) return;
  // When checking, each error is recorded as fatal and counted. The flag is cleared so the next
  // check can record its own error. Without a record file, the error goes to standard error.
  if (g_Error.checking) {
    RecordShownError(taken, message, true);
    ++g_Error.checkedErrors;
    ClearErrorFlag();
    if (!g_Records) {
      const std::string line = platform::AnsiToTerminal(text) + "\n\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return;
  }
  // Abort can also be forced by this setting or by the dialog's answer.
  if (g_Settings.AbortOnError) abort = true;
  RecordShownError(taken, message, abort);
  if (g_Settings.DisplayErrors) {
    if (platform::UI().ShowErrorDialog(text, abort) == platform::ErrorChoice::Abort) abort = true;
  } else if (g_Error.echoHidden) {
    const std::string line = platform::AnsiToTerminal(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  if (g_Settings.WriteErrorLog) {
    // Truncated at the first error of a run of the program, appended after.
    if (FILE* log = std::fopen(kLogFile, g_Error.logStarted ? "ab" : "wb")) {
      std::fwrite(text.data(), 1, text.size(), log);
      std::fputs("\r\n\r\n\r\n", log);
      std::fclose(log);
    }
    g_Error.logStarted = true;
  }
  // error_last and error_occurred change whether or not the error was displayed.
  g_Error.errorLast = RString(text);
  g_Error.errorOccurred = true;
  if (abort) {
    g_Error.aborted = true;
    // The abort itself is only requested here, through the pending change.
    g_PendingChange = kPendingFatalStop;
  }
}

}  // namespace
