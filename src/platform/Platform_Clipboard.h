// The text clipboard shared with other programs.
//
// The engine relies on these promises:
// - Texts are 8-bit ANSI (Windows-1252) both ways; the back-end converts
//   them for the desktop.
// - The desktop clipboard is the one of the desktop the game's windows are
//   on; before the runner's windows exist it holds text of this run only.
// - The headless clipboard never touches the desktop: it keeps the text of
//   this run in memory, so that runs without a screen stay independent.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class IClipboard {
public:
  virtual ~IClipboard() = default;
  // Whether the clipboard holds text (the empty text counts as none).
  virtual bool HasText() = 0;
  // The text on the clipboard, or the empty string.
  virtual std::string Text() = 0;
  // Puts the text on the clipboard in place of what was there.
  virtual void SetText(std::string_view text) = 0;
};

std::unique_ptr<IClipboard> CreateDesktopClipboard();
std::unique_ptr<IClipboard> CreateHeadlessClipboard();

// The clipboard of this run; a headless one until SetClipboard names
// another.
IClipboard& Clipboard();
void SetClipboard(IClipboard* clipboard);

}  // namespace platform
