/*
 * Takes a game from its file to the program's exit status. StartGame reads the game through
 * ReadGameFile and then runs CompileAndPrepare; RunGame hands over to the main loop and to the
 * debug window's paused loop, and ShutDown releases everything in a fixed order. CheckGame and
 * RunCodeFile reuse the same load, one to compile every piece of code without running any and one
 * to run a single program text. All state is global: g_Options holds the command line, g_Settings
 * the game's settings (which ApplyPlayerOptions overrides), g_Error the error state and
 * g_Container the extracted files.
 */
#include "runner/Runner_Main.h"
#include "runner/Help_Main.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "debug/Debug_Info.h"
#include "debug/Debug_Main.h"
#include "functions/Function_Action.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "graphics/Graphics_Text.h"
#include "motion/Motion_Planning.h"
#include "multiplayer/DPlay_Main.h"
#include "particles/Particle_Main.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sound_Main.h"
#include "resources/Sprite_Main.h"
#include "resources/TimeLine_Main.h"
#include "platform/Platform_File.h"
#include "run/Instance_Class.h"
#include "platform/Platform_System.h"
#include "platform/Platform_UI.h"
#include "runner/Runner_Form.h"
#include "sound/Sound_System.h"
#include "runner/Runner_Global.h"
#include "runner/Runner_Hooks.h"
#include "runner/Runner_Load.h"
#include "graphics/Room_Painter.h"
#include "runner/Runner_Options.h"
#include "run/Run_Main.h"

// Priority 1 raises the process to above normal and 2 to high; 0 and any other value leave the
// priority as it is.
void SetPriority() {
  switch (g_Settings.priority) {
    case 1: platform::SetProcessPriority(platform::ProcessPriority::AboveNormal); break;
    case 2: platform::SetProcessPriority(platform::ProcessPriority::High); break;
    default: break;
  }
}

namespace {

// What the player asked for on the command line, over the game's settings.
void ApplyPlayerOptions(platform::IPlatformUI& ui) {
  // Only options the player actually gave replace the game's settings; an empty optional leaves
  // the setting the game loaded.
  if (g_Options.fullScreen) g_Settings.fullScreen = *g_Options.fullScreen;
  if (g_Options.interpolate) g_Settings.interpolate = *g_Options.interpolate;
  if (g_Options.scale) {
    int32_t scale = *g_Options.scale;
    // A scale of 0 stands for --scale fit: the largest whole factor at which the first room's
    // region still fits the desktop.
    if (scale == 0) {
      // The size the first room is drawn at, as the window will take it.
      int desktopWidth = 0, desktopHeight = 0;
      ui.DesktopSize(desktopWidth, desktopHeight);
      // 640 by 480 is used when there is no first room to measure.
      int32_t width = 640, height = 480;
      if (const CRoom* room = g_Rooms.Get(FirstRoom())) RegionForRoom(*room, desktopWidth, desktopHeight, width, height);
      // Example: a 1920 by 1080 desktop and a 640 by 480 room give min(3, 2) = 2. A room larger
      // than the desktop still gets 1, and max(width, 1) keeps a zero size from dividing by zero.
      scale = std::max(1, std::min(desktopWidth / std::max(width, 1), desktopHeight / std::max(height, 1)));
    }
    // Scaling is stored in per cent, so a factor of 2 becomes 200.
    g_Settings.scaling = scale * 100;
  }
  // The volume is in per cent: 100 gives a gain of 1.0 and 250 gives 2.5.
  sound::SetPlayerGain(g_Options.volume / 100.0);
}

}  // namespace

bool CompileAndPrepare(platform::IPlatformUI& ui, TLoadForm& form) {
  // Every failing step shows its own message and makes CompileAndPrepare return false, so the
  // caller only has to stop.
  auto fail = [&](const char* message) {
    ui.ShowMessage(message);
    return false;
  };
  SetPriority();
  // The constants come first because the compiling steps after them use them.
  if (!DefineGameConstants()) return fail(msg::kConstantsFailed);
  form.Progress(50, "Compiling time line actions");
  if (!CompileTimeLines()) return fail(msg::kTimeLinesFailed);
  form.Progress(60, "Compiling scripts");
  if (!CompileScripts()) return fail(msg::kScriptsFailed);
  form.Progress(70, "Compiling object actions");
  if (!CompileObjects()) return fail(msg::kObjectsFailed);
  form.Progress(80, "Preparing sounds");
  // The sound system reports its own failures and the game then runs silent.
  ApplyPlayerOptions(ui);
  sound::StartSoundSystem(g_Options.headless || g_Options.mute, g_Options.audioOutFile);
  sound::SetMasterVolume(1.0);
  if (!PrepareSounds()) return fail(msg::kSoundsFailed);
  form.Progress(90, "Preparing graphics");
  // This step shows no message here. The sound system already started, so it is shut down before
  // returning.
  if (!PrepareDisplay()) {
    sound::ShutDownSoundSystem();
    return false;
  }
  // The painter, textures and input handlers are set up only after the display was prepared.
  InstallDevicePainter();
  CreateBackgroundTextures();
  CreateSpriteTextures();
  CreateFontTextures();
  hooks::InstallInputHandlers();
  form.Progress(100, "Ready");
  form.Hide();
  return true;
}

void ShutDown() {
  // Images and sounds let go of their textures and samples while the
  // device and the sound system still exist. The graphics library file is
  // never loaded, so there is nothing to free for it.
  g_Fonts.Clear();
  ReleaseDefaultFont();
  g_Sprites.Clear();
  g_Backgrounds.Clear();
  g_Sounds.Clear();
  particles::ResetAll();
  ResetActionParticles();
  // The dropped-packet counts are read before the multiplayer state is reset, which clears them.
  // They are printed only with --verbose and only when one of them is not zero.
  const dplay::RNetStats& net = dplay::g_Multiplayer.Stats();
  if (g_Options.verbose && (net.malformed || net.strangers || net.overflowed))
    std::fprintf(stderr, "Multiplayer: dropped %llu unreadable packets, %llu from unknown players, %llu for a full inbox\n",
                 static_cast<unsigned long long>(net.malformed), static_cast<unsigned long long>(net.strangers),
                 static_cast<unsigned long long>(net.overflowed));
  dplay::g_Multiplayer.Reset();
  g_DebugForm.Reset();
  ResetMotionPlanning();
  // The device and the sound system go last, after everything that holds textures or samples.
  ReleaseDevice();
  sound::ShutDownSoundSystem();
  // Extracted files are deleted only when the container asked for it; otherwise they stay on disk.
  if (g_Container.removeIncludedFiles)
    for (const std::string& path : g_Container.extractedFiles) platform::RemoveFile(path);
}

namespace {


// The window's place kept in the --window-place file: "X Y".
std::optional<std::pair<int32_t, int32_t>> ReadWindowPlace() {
  // There is no place when no file was named, in a headless run, when the file cannot be opened,
  // or when it does not begin with two integers.
  if (g_Options.windowPlaceFile.empty() || g_Options.headless) return std::nullopt;
  std::optional<std::pair<int32_t, int32_t>> place;
  if (FILE* f = std::fopen(g_Options.windowPlaceFile.c_str(), "r")) {
    int x = 0, y = 0;
    if (std::fscanf(f, "%d %d", &x, &y) == 2) place.emplace(x, y);
    std::fclose(f);
  }
  return place;
}

void WriteWindowPlace() {
  // Nothing is written in a full-screen run, so the last windowed place stays in the file.
  if (g_Options.windowPlaceFile.empty() || g_Options.headless || g_Window.fullScreen) return;
  const platform::GfxRect r = WindowClientRect();
  if (FILE* f = std::fopen(g_Options.windowPlaceFile.c_str(), "w")) {
    std::fprintf(f, "%d %d\n", r.x, r.y);
    std::fclose(f);
  }
}

// Says which screenshots asked for on the command line were never saved;
// true when there was one.
bool ReportUnsavedScreenshots() {
  // Each screenshot that was not saved gets its own line: one whose step was reached but could not
  // be saved, or one whose step never came.
  const std::vector<RScreenshot> unsaved = UnsavedScreenshots();
  for (const RScreenshot& s : unsaved)
    std::fprintf(stderr, "korvane: no screenshot %s: step %lld %s\n", s.file.c_str(), static_cast<long long>(s.step),
                 s.reached ? "could not be saved" : "was never reached");
  return !unsaved.empty();
}

// Loads the game and prepares it; false after a failure was shown.
bool StartGame(const std::string& path, platform::IPlatformUI& ui, TLoadForm& form) {
  CLoadContext ctx{ui, form};
  bool loaded = false;
  // A load that throws (the stream ends early, a block is corrupt or a file cannot be written) is
  // reported as a corrupted game. A load that returns false has already shown its own message.
  try {
    loaded = ReadGameFile(path, ctx);
  } catch (...) {
    ui.ShowMessage(msg::kCorrupted);
    loaded = false;
  }
  // A failed start ends the program at once: the loading form stays up
  // until then and the extracted files stay on disk.
  if (!loaded) return false;
  // An exception from compiling or preparing gets the generic unexpected-error message instead.
  try {
    return CompileAndPrepare(ui, form);
  } catch (...) {
    ui.ShowMessage(msg::kUnexpected);
    return false;
  }
}

}  // namespace

int RunGame(const std::string& path, platform::IPlatformUI& ui, bool verbose) {
  TLoadForm form(ui, verbose);
  // Exit status 1 for a failed start, 2 for an unreadable debug script, otherwise 0 unless a
  // screenshot went unsaved.
  if (!StartGame(path, ui, form)) return 1;
  try {
    if (g_Game.debugMode && !g_DebugForm.Start(g_Options.debugScript)) {
      std::fprintf(stderr, "korvane: cannot read the debug script %s\n", g_Options.debugScript.c_str());
      ShutDown();
      return 2;
    }
    // The window place is read here, so a missing or unreadable file simply lets the window start
    // where it would anyway.
    SetRunLimits({g_Options.steps, g_Options.fast, ReadWindowPlace()});
    std::vector<RScreenshot> shots;
    for (const auto& [step, file] : g_Options.screenshots) shots.push_back({step, file});
    SetScreenshots(std::move(shots));
    RunGameLoop();
    // A game paused from the debug window stays until it runs on or stops.
    while (g_Game.debugMode && g_Running) {
      switch (g_DebugForm.WhilePaused()) {
        case TDebugForm::PausedTurn::Resume: RunGameLoop(); break;
        case TDebugForm::PausedTurn::Step: SingleStep(); break;
        case TDebugForm::PausedTurn::Wait: WaitWhilePaused(); break;
      }
    }
    CloseGameInformation();
    WriteWindowPlace();
  } catch (...) {
    CloseGameInformation();
    ui.ShowMessage(msg::kUnexpected);
    return 1;
  }
  ShutDown();
  return ReportUnsavedScreenshots() ? 1 : 0;
}

int CheckGame(const std::string& path, platform::IPlatformUI& ui, bool verbose) {
  TLoadForm form(ui, verbose);
  // checkOnly sends included files to the temporary directory, so a check never writes among the
  // player's files.
  CLoadContext ctx{ui, form, true};
  try {
    if (!ReadGameFile(path, ctx)) return 1;
  } catch (...) {
    ui.ShowMessage(msg::kCorrupted);
    return 1;
  }
  // Every compile error is listed; the constants are needed by the rest.
  g_Error.checking = true;
  if (!DefineGameConstants()) return 1;
  CompileTimeLines();
  CompileScripts();
  CompileObjects();
  // Code that the normal start compiles only when it runs is compiled here as well: each library
  // init code, then each room's instances' creation code and the room's own creation code. Each
  // site records where the code is kept, to go with its errors.
  for (size_t n = 0; n < g_LibraryInitCode.size(); ++n) {
    CCode code(g_LibraryInitCode[n], false);
    code.site = RCodeSite{RCodeSite::Library, static_cast<int32_t>(n)};
    CompileStoredCode(code, kLibraryInitWhat, true);
  }
  for (int32_t r = 0; r < g_Rooms.Count(); ++r) {
    const CRoom* room = g_Rooms.Get(r);
    // A missing room at an index is skipped.
    if (!room) continue;
    for (const CInstance* i : room->instances.active) {
      if (i->creationCode.empty()) continue;
      CCode code(i->creationCode, false);
      code.site = RCodeSite{RCodeSite::Instance, r, 0, i->id};
      CompileStoredCode(code, kInstanceCodeWhat, false);
    }
    if (room->creationCode.empty()) continue;
    CCode code(room->creationCode, false);
    code.site = RCodeSite{RCodeSite::Room, r};
    CompileStoredCode(code, kRoomCodeWhat, false);
  }
  return g_Error.checkedErrors > 0 ? 1 : 0;
}

int RunCodeFile(const std::string& codePath, const std::string& gamePath, platform::IPlatformUI& ui, bool verbose) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(codePath, bytes)) {
    std::fprintf(stderr, "korvane: cannot read %s\n", codePath.c_str());
    return 2;
  }
  TLoadForm form(ui, verbose);
  // With no game file the program runs on its own, without loading a game or shutting one down.
  if (!gamePath.empty() && !StartGame(gamePath, ui, form)) return 1;
  int status = 1;
  try {
    CCode code(std::string(bytes.begin(), bytes.end()), false);
    // A compile error is shown and status stays 1.
    if (!code.Compile()) {
      ShowError("COMPILATION ERROR in code\r" + ErrorMessage(), true);
    } else {
      CInstance temporary(0, 0, 0.0, 0.0);
      RValue result;
      // An error answered with Abort ends the game: the run failed then too.
      if (ExecuteAndReport(&temporary, &temporary, code, result) && !g_Error.aborted) {
        std::string line = ValueText(result) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        status = 0;
      }
    }
  } catch (...) {
    ui.ShowMessage(msg::kUnexpected);
    status = 1;
  }
  if (!gamePath.empty()) ShutDown();
  return status;
}
