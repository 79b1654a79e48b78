#include "functions/Function_System.h"

#include <chrono>
#include <thread>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "code/Variable_BuiltIn.h"
#include "graphics/Graphics_D3D.h"
#include "platform/Platform_Clipboard.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Graphics.h"
#include "platform/Platform_System.h"
#include "platform/Platform_UI.h"

namespace {

using args::Flag;
using args::Int64;
using args::Return;
using args::ReturnFlag;
using args::ReturnText;
using args::Text;

std::vector<std::string> g_parameters;

// --- Parameters and environment ---

KV_BUILTIN(F_ParameterCount) {
  Return(result, g_parameters.empty() ? 0.0 : static_cast<double>(g_parameters.size() - 1));
}

KV_BUILTIN(F_ParameterString) {
  const int64_t n = Int64(a[0]);
  ReturnText(result, n >= 0 && n < static_cast<int64_t>(g_parameters.size()) ? g_parameters[static_cast<size_t>(n)]
                                                                              : std::string());
}

KV_BUILTIN(F_EnvironmentGetVariable) {
  const std::string name = Text(a[0]);
  ReturnText(result, name.empty() ? std::string() : platform::GetEnv(name.c_str()).value_or(""));
}

// --- Other programs ---

// A program name as Windows finds it: a name with a folder (written the
// Windows way or not) names that file; any other a file of the current
// directory first, then one of PATH. The path to start it by, or the name
// unchanged.
std::string FindProgram(const std::string& name) {
  const bool folder = name.find_first_of("/\\") != std::string::npos || (name.size() >= 2 && name[1] == ':');
  if (folder) return platform::ResolveGamePath(name);
  const std::string here = "./" + platform::ResolveGamePath(name);
  if (platform::IsProgram(here)) return here;
  return name;
}

// A web or mail address, which the desktop opens as it stands; anything
// else names a file.
bool IsAddress(const std::string& name) {
  return name.find("://") != std::string::npos || name.rfind("mailto:", 0) == 0 || name.rfind("www.", 0) == 0;
}

bool RefusedInSecureMode(const std::string& prog) {
  if (!g_SecureMode) return false;
  ShowRuntimeError("In Secure mode you cannot execute program " + prog, false);
  return true;
}

// Waits for a started program, every 50 milliseconds letting the windows
// take their messages. A request to end the runner stops the waiting.
void WaitForProcess(int pid) {
  while (!platform::ProcessHasEnded(pid)) {
    platform::UI().ProcessMessages();
    if (platform::InterruptSignal() != 0) {
      platform::ReleaseProcess(pid);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

KV_BUILTIN(F_ExecuteProgram) {
  const std::string prog = Text(a[0]);
  if (RefusedInSecureMode(prog)) return;
  // The program and its arguments come from the command line as a Windows
  // program would read it, and are started directly: no shell sees them.
  std::vector<std::string> argv = platform::SplitCommandLine(
      prog + " " + Text(a[1]), [](const std::string& name) { return platform::IsProgram(FindProgram(name)); });
  if (!argv.empty()) argv[0] = FindProgram(argv[0]);
  const int pid = platform::StartProcess(argv);
  if (pid < 0) {
    ShowRuntimeError("Cannot execute " + prog, false);
    return;
  }
  if (Flag(a[2]))
    WaitForProcess(pid);
  else
    platform::ReleaseProcess(pid);
}

KV_BUILTIN(F_ExecuteShell) {
  const std::string prog = Text(a[0]);
  if (RefusedInSecureMode(prog)) return;
  // A program (a file of the current directory first, then one of PATH) is
  // run with the parameters; anything else is a document or an address that
  // the desktop opens with the program chosen for it.
  const std::string program = FindProgram(prog);
  bool started;
  if (platform::IsProgram(program)) {
    std::vector<std::string> argv = platform::SplitCommandLine("\"\" " + Text(a[1]));
    argv[0] = program;
    const int pid = platform::StartProcess(argv);
    started = pid >= 0;
    if (started) platform::ReleaseProcess(pid);
  } else {
    started = platform::OpenDocument(IsAddress(prog) ? prog : platform::ResolveGamePath(prog));
  }
  if (!started) ShowRuntimeError("Cannot execute " + prog, false);
}

// --- Clipboard ---

KV_BUILTIN(F_ClipboardHasText) { ReturnFlag(result, platform::Clipboard().HasText()); }
KV_BUILTIN(F_ClipboardGetText) { ReturnText(result, platform::Clipboard().Text()); }
KV_BUILTIN(F_ClipboardSetText) { platform::Clipboard().SetText(Text(a[0])); }

// --- The window and the priority ---

KV_BUILTIN(F_WindowHandle) {
  platform::IGraphicsDevice* device = Device();
  Return(result, device ? static_cast<double>(device->WindowHandle()) : 0.0);
}

KV_BUILTIN(F_SetProgramPriority) {
  using P = platform::ProcessPriority;
  P priority;
  switch (Int64(a[0])) {
    case -3: priority = P::Idle; break;
    case -2: priority = P::Lowest; break;
    case -1: priority = P::BelowNormal; break;
    case 1: priority = P::AboveNormal; break;
    case 2: priority = P::High; break;
    case 3: priority = P::Highest; break;
    default: priority = P::Normal; break;
  }
  // Without the privilege to raise it, the priority stays as it is.
  platform::SetProcessPriority(priority);
}

}  // namespace

void SetGameParameters(std::vector<std::string> parameters) { g_parameters = std::move(parameters); }

void RegisterSystemFunctions() {
  RegisterFunction("parameter_count", F_ParameterCount, 0);
  RegisterFunction("parameter_string", F_ParameterString, 1);
  RegisterFunction("environment_get_variable", F_EnvironmentGetVariable, 1);
  RegisterFunction("execute_program", F_ExecuteProgram, 3);
  RegisterFunction("execute_shell", F_ExecuteShell, 2);
  RegisterFunction("clipboard_has_text", F_ClipboardHasText, 0);
  RegisterFunction("clipboard_get_text", F_ClipboardGetText, 0);
  RegisterFunction("clipboard_set_text", F_ClipboardSetText, 1);
  RegisterFunction("window_handle", F_WindowHandle, 0);
  RegisterFunction("set_program_priority", F_SetProgramPriority, 1);
}
