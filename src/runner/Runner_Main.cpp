#include "runner/Runner_Main.h"

#include "platform/Platform_File.h"
#include "platform/Platform_System.h"
#include "platform/Platform_UI.h"
#include "runner/Runner_Form.h"
#include "runner/Runner_Global.h"
#include "runner/Runner_Hooks.h"
#include "runner/Runner_Load.h"

void SetPriority() {
  switch (g_Settings.priority) {
    case 1: platform::SetProcessPriority(platform::ProcessPriority::AboveNormal); break;
    case 2: platform::SetProcessPriority(platform::ProcessPriority::High); break;
    default: break;
  }
}

bool CompileAndPrepare(platform::IPlatformUI& ui, TLoadForm& form) {
  auto fail = [&](const char* message) {
    ui.ShowMessage(message);
    return false;
  };
  SetPriority();
  if (!hooks::DefineGameConstants()) return fail(msg::kConstantsFailed);
  form.Progress(50, "Compiling time line actions");
  if (!hooks::CompileTimeLines()) return fail(msg::kTimeLinesFailed);
  form.Progress(60, "Compiling scripts");
  if (!hooks::CompileScripts()) return fail(msg::kScriptsFailed);
  form.Progress(70, "Compiling object actions");
  if (!hooks::CompileObjects()) return fail(msg::kObjectsFailed);
  form.Progress(80, "Preparing sounds");
  // The sound system reports its own failures and the game then runs silent.
  hooks::StartSoundSystem();
  hooks::SetMasterVolume(1.0);
  if (!hooks::PrepareSounds()) return fail(msg::kSoundsFailed);
  form.Progress(90, "Preparing graphics");
  if (!hooks::PrepareDisplay()) {
    hooks::ShutDownSoundSystem();
    return false;
  }
  hooks::InstallInputHandlers();
  form.Progress(100, "Ready");
  form.Hide();
  return true;
}

void ShutDown() {
  // The graphics library file is never loaded, so there is nothing to free.
  hooks::ReleaseDevice();
  hooks::ShutDownSoundSystem();
  if (g_Container.removeIncludedFiles)
    for (const std::string& path : g_Container.extractedFiles) platform::RemoveFile(path);
}

int RunGame(const std::string& path, platform::IPlatformUI& ui, bool verbose) {
  TLoadForm form(ui, verbose);
  CLoadContext ctx{ui, form};
  bool loaded = false;
  try {
    loaded = ReadGameFile(path, ctx);
  } catch (...) {
    ui.ShowMessage(msg::kCorrupted);
    loaded = false;
  }
  // A failed start ends the program at once: the loading form stays up
  // until then and the extracted files stay on disk.
  if (!loaded) return 1;

  try {
    if (!CompileAndPrepare(ui, form)) return 1;
    if (g_Game.debugMode) hooks::ShowDebugWindow();
    hooks::RunMainLoop();
  } catch (...) {
    ui.ShowMessage(msg::kUnexpected);
    return 1;
  }
  ShutDown();
  return 0;
}
