// The debug window on the screen: a window of its own beside the game,
// drawn with Dear ImGui, with a menu, a tool bar, the watch grid, a status
// bar and the information panes. It shows what the engine hands it and
// reports what the player chose; the prompts for typed texts (a watch, a
// piece of code, a speed, an instance) are its own. It never blocks and
// takes only the events of its own window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class DebugCommand : int {
  Run,
  Pause,
  Step,
  Restart,
  Stop,
  WatchAdd,
  WatchDelete,
  WatchChange,
  WatchClear,
  WatchLoad,
  WatchSave,
  Execute,
  SetSpeed,
  ShowGlobals,
  ShowLocals,
  ShowInstances,
  ShowMessages,
  Count
};
constexpr int kDebugCommands = static_cast<int>(DebugCommand::Count);

struct DebugCommandView {
  std::string caption;   // with "&" before the shortcut letter
  std::string hint;
  std::string shortcut;  // as shown in the menu; empty for none
  bool enabled = true;
  // For the commands that ask for a text first: the dialog's caption and
  // prompt, and the text it starts with. An empty prompt asks nothing.
  std::string askCaption, askPrompt, askPreset;
};

struct DebugPane {
  int id = 0;  // the engine's number for the pane
  std::string caption;
  std::string text;  // lines end in CR LF
};

// Everything the window shows (texts in Windows-1252).
struct DebugView {
  std::array<DebugCommandView, kDebugCommands> commands;
  std::vector<std::pair<std::string, std::string>> watches;  // expression, value
  int selectedRow = 1;  // 1 to n, or n + 1 for the empty row
  std::array<std::string, 3> status;
  std::vector<DebugPane> panes;
};

// What the player did.
struct DebugRequest {
  enum class Kind { Command, SelectRow, ClosePane, CloseWindow };
  Kind kind = Kind::Command;
  DebugCommand command = DebugCommand::Run;
  bool hasText = false;
  std::string text;  // the typed text of an asking command
  int row = 0;       // SelectRow
  int pane = 0;      // ClosePane
};

class IDebugWindow {
public:
  virtual ~IDebugWindow() = default;
  // Handles the window's events and draws `view`; appends the requests.
  virtual void Frame(const DebugView& view, std::vector<DebugRequest>& out) = 0;
};

// The window, shown at (10, 10); nothing when none can be made.
std::unique_ptr<IDebugWindow> CreateDebugWindow();

// Draws the window as it shows `view` (width × height client pixels) into
// `pixels` (0xAARRGGBB, rows top first), for tests of its look; false when
// no OpenGL context can be made.
bool RenderDebugPicture(const DebugView& view, int width, int height, std::vector<uint32_t>& pixels);

}  // namespace platform
