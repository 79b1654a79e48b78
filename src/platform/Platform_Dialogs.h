// The dialogs of the desktop that a game opens from its code: the popup
// menu, the colour dialog, the file dialogs for opening and saving, and the
// two ways of choosing a directory.
//
// The engine relies on these promises:
// - Every call is modal: it returns once the player has made a choice or
//   closed the dialog without one (nothing). The game's window and its
//   OpenGL context are as they were before; input meant for the game while
//   the dialog was open is dropped.
// - Texts from the engine (menu items, filter descriptions, captions) are
//   Windows-1252 and converted for the desktop. File and directory names
//   are native paths in both directions and pass through unchanged.
// - The process's current directory is the same after the call as before.
// - The windowed back-end draws each dialog with Dear ImGui in a window of
//   its own. The headless back-end writes the dialog to standard error and
//   takes the answer from the next line of --answers:
//     menu:       the number of an item (or its exact text)
//     colour:     a decimal colour number 0xBBGGRR (255 red, 65280 green)
//     file, dir:  the name, returned as written
//   An empty line closes the dialog without a choice, and so does an answer
//   the dialog cannot take (with a note on standard error). When no answer
//   is left the dialog gives what Enter would: the menu closes without a
//   choice, the colour dialog gives its preset colour, the file dialogs the
//   preset name (nothing when it is empty), the directory dialog its preset
//   directory and the folder browser its root.
// - Everything is called on the one thread that runs the game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CAnswers;

// One line of a popup menu: an item the player can choose, or a separator.
struct MenuLine {
  std::string text;  // Windows-1252
  bool separator = false;
};

struct MenuRequest {
  std::vector<MenuLine> lines;
  // The menu's top-left corner at the mouse, or at (x, y) on the screen.
  bool atMouse = true;
  int x = 0, y = 0;
};

// One choice of a file dialog's type list: "Text files" with the masks
// "*.txt" and "*.text". A file is listed when its name matches one mask;
// "*" matches any run of characters, "?" one character, case ignored, and
// "*.*" matches every name.
struct FileFilter {
  std::string description;  // Windows-1252
  std::vector<std::string> masks;
};

struct FileRequest {
  bool save = false;  // the dialog for saving instead of opening
  std::vector<FileFilter> filters;
  std::string name;  // preset file name
};

class IDialogs {
public:
  virtual ~IDialogs() = default;

  // The number of the chosen item, counting the lines that are not
  // separators from 0; nothing when the menu closed without a choice
  // (Escape, a click outside, the menu losing the focus).
  virtual std::optional<int> ShowMenu(const MenuRequest& menu) = 0;
  // A colour 0xBBGGRR, starting at `preset`; nothing when cancelled.
  virtual std::optional<uint32_t> PickColor(uint32_t preset) = 0;
  // A file chosen in the current directory or one reached from it; nothing
  // when cancelled.
  virtual std::optional<std::string> PickFile(const FileRequest& request) = 0;
  // A directory, starting at `preset` when that is one.
  virtual std::optional<std::string> PickDirectory(const std::string& preset) = 0;
  // A folder at or below `root` (the whole file system when empty), with
  // `caption` (Windows-1252) shown above the folders.
  virtual std::optional<std::string> BrowseFolder(const std::string& caption, const std::string& root) = 0;
};

// The dialogs drawn with Dear ImGui, each in a window of its own. Needs
// SDL's video to be running.
std::unique_ptr<IDialogs> CreateWindowedDialogs();

// The dialogs of a run without a screen: they write to `write` and answer
// from `answers`, which must outlive them.
std::unique_ptr<IDialogs> CreateHeadlessDialogs(CAnswers& answers, std::function<void(std::string_view)> write);

// Whether `name` matches one of the masks of `filter` (always, when it has
// none).
bool MatchesFilter(const FileFilter& filter, std::string_view name);

// Draws the popup menu as the windowed back-end shows it, with item
// `hovered` under the mouse (-1: none), into `pixels` (0xAARRGGBB, rows top
// first) of the menu's size. For tests of the menu's look; false when no
// OpenGL context can be made.
bool RenderMenuPicture(const MenuRequest& menu, int hovered, std::vector<uint32_t>& pixels, int& width, int& height);

}  // namespace platform
