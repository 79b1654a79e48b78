#include "code/Code_Error.h"

#include <cstdio>

#include "code/Code_Main.h"
#include "platform/Platform_UI.h"
#include "resources/Resource_Names.h"
#include "run/Event_Name.h"
#include "run/Run_Global.h"
#include "runner/Runner_Global.h"

CErrorState g_Error;

namespace {
constexpr char CR = '\r';
constexpr const char* CRLF = "\r\n";
constexpr const char* kLogFile = "game_errors.log";
}  // namespace

std::string FormatRecordedError(std::string_view text, int32_t codeKind, int32_t pos, std::string_view message) {
  int64_t length = static_cast<int64_t>(text.size());
  int64_t p = pos < 1 ? 1 : pos;
  if (p > length) p = length;
  if (codeKind != CODE_PROGRAM) {
    // Expressions are short: the whole text stands in the message.
    int64_t column = 0;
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
  if (g_Error.recorded) return;
  g_Error.recorded = true;
  g_Error.message = FormatRecordedError(text, codeKind, pos, message);
  g_Error.scripts.clear();
  g_Error.tooDeep = false;
}

void RecordTooDeepError(const CCode& code, int32_t pos) {
  if (g_Error.recorded) return;
  RecordError(code, pos, "Recursion too deep.");
  g_Error.tooDeep = true;
}

void RecordError(const CCode& code, int32_t pos, std::string_view message) {
  RecordError(code.text, code.codeKind, pos, message);
}

void ClearErrorFlag() { g_Error.recorded = false; }

std::string ErrorMessage() {
  const std::vector<std::string>& scripts = g_Error.scripts;  // innermost first
  if (scripts.empty()) return g_Error.message;
  const size_t count = scripts.size();
  std::string text;
  auto name = [&](size_t k) { text += "In script " + scripts[k] + ":" + CR; };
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

void ShowRuntimeError(std::string_view message, bool fatal) { ShowError(FormatRuntimeError(message, fatal), fatal); }

void ShowError(std::string_view text, bool abort) {
  if (g_Error.aborted) return;
  if (g_Settings.AbortOnError) abort = true;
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
  g_Error.errorLast = RString(text);
  g_Error.errorOccurred = true;
  if (abort) {
    g_Error.aborted = true;
    g_PendingChange = kPendingFatalStop;
  }
}
