// The desktop the runner shows itself on: message boxes and the small
// windows of the start-up (the loading form).
//
// The engine relies on these promises:
// - There are two first-class back-ends. The windowed one uses the real
//   desktop; the headless one has no screen at all and answers every call
//   in a way a test can observe: messages are written to standard error.
// - Texts from the engine are 8-bit ANSI (Windows-1252); the back-end
//   converts them for the desktop and the terminal.
// - Everything is called on the one thread that runs the game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "platform/Platform_Dialogs.h"

namespace platform {

// A borrowed picture: `width` x `height` pixel words 0xAARRGGBB, rows top
// first, `pixels` valid for the duration of the call.
struct ImageView {
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;
};

// How a small undecorated window looks on the desktop.
struct SplashStyle {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // The window is see-through wherever the picture has this colour.
  bool colorKeyed = false;
  uint32_t colorKey = 0;  // 0xRRGGBB
  // 255 is opaque; lower values blend the window with what lies under it.
  int opacity = 255;
  // The hourglass cursor while the mouse is over the window.
  bool busyCursor = true;
  // No mouse cursor at all while it is over the window.
  bool hideCursor = false;
  // The window stays above the other windows, and takes the keyboard when
  // it shows (the game's own dialogs); the loading form leaves the focus
  // where it is.
  bool topmost = false;
  // A dialog border with this caption instead of no border at all.
  bool captioned = false;
  std::string caption;
};

// What happened in a window of our own while it waits for the player.
struct WindowEvent {
  enum class Kind { KeyDown, KeyUp, Char, MouseMove, MouseDown, MouseUp, Wheel, CloseRequest };
  Kind kind = Kind::KeyDown;
  int key = 0;       // KeyDown/KeyUp: the virtual-key code (27 Escape, 13 Enter ...)
  bool alt = false;  // KeyDown: an Alt key is held
  uint8_t ch = 0;    // Char: one typed character (Windows-1252), 8 for Backspace
  int x = 0, y = 0;  // mouse events: pixels of the window's client area
  int button = 0;    // MouseDown/MouseUp: 1 left, 2 right, 3 middle
  int wheel = 0;     // Wheel: notches, positive away from the user
};

// A border-less window showing one picture, such as the loading form.
class ISplashWindow {
public:
  virtual ~ISplashWindow() = default;
  // Shows the picture (of the window's size) and makes the window visible.
  virtual void Present(const ImageView& picture) = 0;
  virtual void Hide() = 0;
  // Waits up to `milliseconds` for the next event of this window (0 only
  // looks) and repaints it when the desktop uncovers it. Input meant for
  // other windows of the runner is dropped meanwhile: the game is stopped
  // while one of its dialogs is open. False when nothing came in time.
  virtual bool WaitEvent(WindowEvent& out, int milliseconds) = 0;
  // For a window left open while the game runs on: the next event that
  // reached it meanwhile. Never waits and never takes input meant for the
  // game window. False when there is none.
  virtual bool TakeEvent(WindowEvent& out) = 0;
};

// The answers a person would give to the dialogs of a headless run, in
// order: one line each, as given with --answers.
class CAnswers {
public:
  CAnswers() = default;
  explicit CAnswers(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // Reads one answer a line; false when the file cannot be read.
  static bool Load(const std::string& path, CAnswers& out);
  // The next answer, or nothing when all have been used.
  std::optional<std::string> Next();

private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

enum class ErrorChoice { Abort, Ignore };

// The border of the game information window.
enum class InfoBorder { None, Single, Sizeable };

// Where and how the game information window shows, in screen pixels.
struct InfoWindowStyle {
  std::string caption;
  int left = 0, top = 0, width = 0, height = 0;
  InfoBorder border = InfoBorder::Sizeable;
  bool stayOnTop = false;
  // The call returns only once the player has closed the window.
  bool modal = true;
  uint32_t background = 0;  // Windows colour 0x00BBGGRR of the page
};

class IPlatformUI {
public:
  virtual ~IPlatformUI() = default;

  // True for the back-end without a screen.
  virtual bool IsHeadless() const = 0;
  // The size of the desktop in pixels (the headless desktop is 1024 x 768).
  virtual void DesktopSize(int& width, int& height) const = 0;
  // A plain modal message with one OK button; returns once dismissed.
  virtual void ShowMessage(std::string_view text) = 0;
  // Opens a border-less window, hidden until its first Present. Returns
  // nothing when the back-end has no screen.
  virtual std::unique_ptr<ISplashWindow> OpenSplashWindow(const SplashStyle& style) = 0;
  // Lets pending window messages run so that windows repaint and stay
  // responsive during long work.
  virtual void ProcessMessages() = 0;
  // A modal error dialog titled "Error" with the buttons Abort and Ignore,
  // or Abort alone. Headless, the text goes to standard error and the
  // answer is the next of the given answers ("abort" or "ignore"), Ignore
  // when none is left.
  virtual ErrorChoice ShowErrorDialog(std::string_view text, bool abortOnly) = 0;
  // A modal question answered with a line of text. Headless, the text goes
  // to standard error and the answer is the next of the given answers, or
  // nothing when none is left. The windowed back-end has no text entry of
  // its own yet: it shows the text and answers nothing.
  virtual std::optional<std::string> AskText(std::string_view text) = 0;

  // The game information window showing `plainText` (the page's text
  // without its formatting), for when the runner cannot open a window of
  // its own to show the page as it is formatted. A modal window returns once closed; Escape
  // closes it. Headless, the text (when there is any) goes to standard
  // error and the window closes at once, modal or not.
  virtual void ShowInfoWindow(const InfoWindowStyle& style, std::string_view plainText) = 0;

  // The popup menu and the system dialogs (colour, files, directories) of
  // this desktop; headless, they answer from the given answers.
  virtual IDialogs& Dialogs() = 0;
};

// The style of a window of width x height centred on the desktop, with
// everything else as SplashStyle starts.
SplashStyle CentredStyle(const IPlatformUI& ui, int width, int height);

// The desktop of this run, for the parts of the runner that show dialogs
// from deep inside the game (run-time errors, messages of functions).
// Without one set, a headless desktop that writes to standard error.
IPlatformUI& UI();
void SetUI(IPlatformUI* ui);

// The windowed back-end when a display can be opened and `headless` is
// false; the headless back-end otherwise. `note` receives a line for the
// user when a display was wanted but none could be opened.
std::unique_ptr<IPlatformUI> CreatePlatformUI(bool headless, const std::function<void(std::string_view)>& note,
                                              CAnswers answers = {});

// The headless back-end, writing messages to `sink` (standard error when
// the sink is empty).
std::unique_ptr<IPlatformUI> CreateHeadlessUI(std::function<void(std::string_view)> sink = {}, CAnswers answers = {});

// Converts Windows-1252 text to UTF-8.
std::string AnsiToUtf8(std::string_view text);
// The same, with the line ends of Windows text (CR LF, or a lone CR) turned
// into LF, for a terminal.
std::string AnsiToTerminal(std::string_view text);

}  // namespace platform
