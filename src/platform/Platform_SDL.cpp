// The windowed back-end on SDL2.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_shape.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <vector>

#include "platform/Platform_Input.h"
#include "platform/Platform_SDLRoute.h"
#include "platform/Platform_UI.h"

namespace platform {

namespace {

// Backs the windowed user interface on SDL2: CSDLUI shows message boxes and error dialogs, opens
// splash windows and pumps events during start-up. Each CSDLSplashWindow enters itself in
// g_splashes, keeps a copy of the last picture it was given so that it can repaint on its own, and
// turns SDL events addressed to it into queued WindowEvents. RouteToOwnWindow is the shared entry
// point: EventWindowId names the target window, and the event goes either to a splash window's
// Translate or to a callback registered with AddRoutedWindow. CreatePlatformUI initialises SDL
// video before any window can be opened, and destroying CSDLUI shuts SDL down again.
class CSDLSplashWindow;

// The splash windows alive now, repainted when the desktop uncovers them.
std::vector<CSDLSplashWindow*> g_splashes;

class CSDLSplashWindow final : public ISplashWindow {
public:
  // Entering the window in g_splashes first lets an exposure of any window repaint this one too.
  // The busy cursor replaces the current one, and a hidden cursor records whether it was visible,
  // so that the destructor restores only what it changed.
  CSDLSplashWindow(SDL_Window* window, const SplashStyle& style, bool shaped)
      : window_(window), style_(style), shaped_(shaped) {
    g_splashes.push_back(this);
    if (style.busyCursor) {
      cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
      if (cursor_) SDL_SetCursor(cursor_);
    }
    if (style.hideCursor) {
      // SDL_QUERY reports the current visibility without changing it.
      cursorWasShown_ = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
      SDL_ShowCursor(SDL_DISABLE);
    }
  }

  // Leaving g_splashes before the window is destroyed keeps repaints from reaching a dead window.
  // The default cursor is set before the wait cursor is freed, and the cursor is shown again only
  // if it was visible before.
  ~CSDLSplashWindow() override {
    std::erase(g_splashes, this);
    SDL_DestroyWindow(window_);
    if (cursor_) {
      SDL_SetCursor(SDL_GetDefaultCursor());
      SDL_FreeCursor(cursor_);
    }
    if (style_.hideCursor && cursorWasShown_) SDL_ShowCursor(SDL_ENABLE);
  }

  void Present(const ImageView& picture) override {
    // The size is computed in size_t, one 32-bit value per pixel. The copy frees the caller's
    // buffer after the call and is what Repaint and exposures draw from.
    last_.assign(picture.pixels, picture.pixels + static_cast<size_t>(picture.width) * picture.height);
    lastWidth_ = picture.width;
    lastHeight_ = picture.height;
    Repaint();
    // The window is created hidden, so it appears only once it has content. Opacity runs from 0 to
    // 255 (128 gives about 0.50), and 255 skips the call.
    if (!shown_) {
      SDL_ShowWindow(window_);
      if (style_.topmost) SDL_RaiseWindow(window_);
      if (style_.opacity < 255) SDL_SetWindowOpacity(window_, static_cast<float>(style_.opacity) / 255.0f);
      shown_ = true;
      Repaint();  // some window managers drop the content drawn before mapping
    }
  }

  // Clearing shown_ makes the next Present show, raise and fade the window again.
  void Hide() override {
    SDL_HideWindow(window_);
    shown_ = false;
  }

  // Queued events come first. Otherwise it waits on SDL's queue until the deadline and translates
  // each event, which may queue none, one or several WindowEvents, then loops. Events of other
  // windows are taken off the queue and lost here. With 0 or fewer milliseconds it only polls, and
  // it returns false once SDL has nothing more before the deadline.
  bool WaitEvent(WindowEvent& out, int milliseconds) override {
    const Uint32 deadline = SDL_GetTicks() + static_cast<Uint32>(std::max(0, milliseconds));
    for (;;) {
      if (!pending_.empty()) {
        out = pending_.front();
        pending_.erase(pending_.begin());
        return true;
      }
      // Unsigned subtraction cast to int: past the deadline the value turns negative, so the loop
      // polls instead of waiting.
      const int left = static_cast<int>(deadline - SDL_GetTicks());
      SDL_Event e;
      if (!(left > 0 ? SDL_WaitEventTimeout(&e, left) : SDL_PollEvent(&e))) return false;
      Translate(e);
    }
  }

  // Never reads SDL's queue; it only hands out what Translate has already queued, for example
  // through ProcessMessages.
  bool TakeEvent(WindowEvent& out) override {
    if (pending_.empty()) return false;
    out = pending_.front();
    pending_.erase(pending_.begin());
    return true;
  }

  Uint32 Id() const { return SDL_GetWindowID(window_); }

  // The surface wraps last_ without copying it, as ARGB8888 with a pitch of width × 4. Blend mode
  // none copies the pixels as they are instead of blending them over the window.
  void Repaint() {
    if (last_.empty()) return;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(last_.data(), lastWidth_, lastHeight_, 32, lastWidth_ * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!src) return;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    // The shape is set once, from the first picture, and later pictures do not change it. colorKey
    // is 0xRRGGBB split into bytes, so 0xFF00FF gives red 255, green 0, blue 255.
    if (shaped_ && !shapeSet_) {
      SDL_WindowShapeMode mode;
      mode.mode = ShapeModeColorKey;
      mode.parameters.colorKey = SDL_Color{static_cast<Uint8>(style_.colorKey >> 16),
                                           static_cast<Uint8>(style_.colorKey >> 8),
                                           static_cast<Uint8>(style_.colorKey), 255};
      SDL_SetWindowShape(window_, src, &mode);
      shapeSet_ = true;
    }
    // Without a window surface nothing is drawn, but the source surface is still freed below.
    if (SDL_Surface* dst = SDL_GetWindowSurface(window_)) {
      SDL_BlitSurface(src, nullptr, dst, nullptr);
      SDL_UpdateWindowSurface(window_);
    }
    SDL_FreeSurface(src);
  }

  // Turns an event of this window into what the engine sees; events of
  // other windows are dropped, except that any window may need a repaint.
  void Translate(const SDL_Event& e) {
    // Events of this window are recognised by comparing their window id with this window's id.
    const Uint32 id = SDL_GetWindowID(window_);
    WindowEvent w;
    switch (e.type) {
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          // All splash windows share one event queue, so an exposure of any window repaints every
          // one of them.
          for (CSDLSplashWindow* s : g_splashes) s->Repaint();
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == id) {
          w.kind = WindowEvent::Kind::CloseRequest;
          pending_.push_back(w);
        }
        return;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.windowID != id) return;
        const int vk = VirtualKeyFromSDL(e.key.keysym.scancode, e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
        // 0 means the key has no mapping, and the event is dropped.
        if (vk == 0) return;
        w.kind = e.type == SDL_KEYDOWN ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp;
        w.key = vk;
        w.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        pending_.push_back(w);
        // Keys that type a control character, which text input leaves out.
        if (e.type == SDL_KEYDOWN && (vk == 8 || vk == 9 || vk == 13 || vk == 27)) PushChar(static_cast<uint8_t>(vk));
        return;
      }
      case SDL_TEXTINPUT:
        if (e.text.windowID != id) return;
        // TextToAnsi may yield several bytes per event; each becomes its own Char event.
        for (char ch : TextToAnsi(e.text.text)) PushChar(static_cast<uint8_t>(ch));
        return;
      case SDL_MOUSEMOTION:
        if (e.motion.windowID != id) return;
        w.kind = WindowEvent::Kind::MouseMove;
        w.x = e.motion.x;
        w.y = e.motion.y;
        pending_.push_back(w);
        return;
      case SDL_MOUSEWHEEL:
        // A purely horizontal scroll (y of 0) is ignored. With flipped direction y is negated, so
        // y = 1 flipped becomes -1 and the sign always means the same way.
        if (e.wheel.windowID != id || e.wheel.y == 0) return;
        w.kind = WindowEvent::Kind::Wheel;
        w.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        pending_.push_back(w);
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.windowID != id) return;
        // Buttons are numbered 1 for left, 2 for right, 3 for middle; any other button is dropped.
        const int button = e.button.button == SDL_BUTTON_LEFT    ? 1
                           : e.button.button == SDL_BUTTON_RIGHT ? 2
                           : e.button.button == SDL_BUTTON_MIDDLE ? 3
                                                                  : 0;
        if (button == 0) return;
        w.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::MouseDown : WindowEvent::Kind::MouseUp;
        w.x = e.button.x;
        w.y = e.button.y;
        w.button = button;
        pending_.push_back(w);
        return;
      }
      default: return;
    }
  }

private:
  void PushChar(uint8_t ch) {
    WindowEvent c;
    c.kind = WindowEvent::Kind::Char;
    c.ch = ch;
    pending_.push_back(c);
  }

  SDL_Window* window_;
  std::vector<WindowEvent> pending_;
  SplashStyle style_;
  bool shaped_;
  bool shapeSet_ = false;
  bool shown_ = false;
  SDL_Cursor* cursor_ = nullptr;
  bool cursorWasShown_ = true;
  std::vector<uint32_t> last_;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
};

// Id 0 belongs to events of no window and never matches. Otherwise a linear search over the live
// splash windows.
CSDLSplashWindow* OwnWindow(Uint32 id) {
  if (id == 0) return nullptr;
  for (CSDLSplashWindow* w : g_splashes)
    if (w->Id() == id) return w;
  return nullptr;
}

class CSDLUI final : public IPlatformUI {
public:
  ~CSDLUI() override { SDL_Quit(); }

  bool IsHeadless() const override { return false; }

  // Falls back to 1024 × 768 when display 0 cannot be queried.
  void DesktopSize(int& width, int& height) const override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      width = mode.w;
      height = mode.h;
    } else {
      width = 1024;
      height = 768;
    }
  }

  void ShowMessage(std::string_view text) override {
    std::string utf8 = AnsiToTerminal(text);
    // A nonzero result means the box could not be shown.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Korvane", utf8.c_str(), nullptr) != 0) {
      // No way to show it on the desktop: the terminal still gets it.
      std::fprintf(stderr, "%s\n", utf8.c_str());
    }
  }

  // No text entry here: the question is only shown, and no answer is returned.
  std::optional<std::string> AskText(std::string_view text) override {
    ShowMessage(text);
    return std::nullopt;
  }

  // For now the page shows as a message box with the window's caption: its
  // text without the formatting, closed with its button or Escape, and
  // modal whatever the style asks.
  void ShowInfoWindow(const InfoWindowStyle& style, std::string_view plainText) override {
    const std::string caption = AnsiToUtf8(style.caption);
    const std::string utf8 = AnsiToTerminal(plainText);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), utf8.c_str(), nullptr) != 0)
      std::fprintf(stderr, "%s\n", utf8.c_str());
  }

  // Return picks Abort and Escape picks Ignore; with abortOnly, both keys mean Abort.
  ErrorChoice ShowErrorDialog(std::string_view text, bool abortOnly) override {
    std::string utf8 = AnsiToTerminal(text);
    const SDL_MessageBoxButtonData both[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Abort"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "Ignore"},
    };
    const SDL_MessageBoxButtonData abortOnlyButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Abort"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = "Error";
    box.message = utf8.c_str();
    box.numbuttons = abortOnly ? 1 : 2;
    box.buttons = abortOnly ? abortOnlyButton : both;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
      std::fprintf(stderr, "%s\n", utf8.c_str());
      // When the box fails, the text goes to stderr and the safe default is Abort if that is the
      // only choice, Ignore otherwise.
      return abortOnly ? ErrorChoice::Abort : ErrorChoice::Ignore;
    }
    // pressed holds a button id, 0 for Abort. Any other id, including the -1 it starts with, means
    // Ignore unless only Abort was offered.
    return (abortOnly || pressed == 0) ? ErrorChoice::Abort : ErrorChoice::Ignore;
  }

  // The window starts hidden and has no taskbar entry. A colour-keyed style first tries a shaped
  // window; if that fails, a plain window is used with shaped false, so Repaint never sets a
  // shape. Returns null when neither window can be made.
  std::unique_ptr<ISplashWindow> OpenSplashWindow(const SplashStyle& style) override {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR;
    if (!style.captioned) flags |= SDL_WINDOW_BORDERLESS;
    if (style.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_Window* w = nullptr;
    bool shaped = false;
    if (style.colorKeyed) {
      w = SDL_CreateShapedWindow("Korvane", static_cast<unsigned>(style.left), static_cast<unsigned>(style.top),
                                 static_cast<unsigned>(style.width), static_cast<unsigned>(style.height), flags);
      shaped = w != nullptr;
    }
    if (!w) w = SDL_CreateWindow("Korvane", style.left, style.top, style.width, style.height, flags);
    if (!w) return nullptr;
    if (style.captioned) SDL_SetWindowTitle(w, AnsiToUtf8(style.caption).c_str());
    return std::make_unique<CSDLSplashWindow>(w, style, shaped);
  }

  IDialogs& Dialogs() override {
    // Created on first use and kept for the life of the UI.
    if (!dialogs_) dialogs_ = CreateWindowedDialogs();
    return *dialogs_;
  }

  // SDL_PeepEvents with SDL_GETEVENT removes up to 32 window events per round until none are left,
  // and routes each one. However many exposures arrive, the splash windows are repainted only
  // once.
  void ProcessMessages() override {
    SDL_PumpEvents();
    PumpSDLInput();
    // Window events during start-up need no answer but a repaint; take them
    // off the queue so that they do not pile up.
    SDL_Event events[32];
    bool exposed = false;
    int n;
    while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT)) > 0)
      for (int i = 0; i < n; ++i) {
        exposed |= events[i].window.event == SDL_WINDOWEVENT_EXPOSED;
        RouteToOwnWindow(events[i]);
      }
    if (exposed)
      for (CSDLSplashWindow* w : g_splashes) w->Repaint();
  }

private:
  std::unique_ptr<IDialogs> dialogs_;
};

}  // namespace

// Only event types that carry a window id are listed; every other type gives 0.
Uint32 EventWindowId(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
  }
}

namespace {
std::map<Uint32, std::function<void(const SDL_Event&)>>& RoutedWindows() {
  // Built on first call, so registrations work from any point in the program.
  static std::map<Uint32, std::function<void(const SDL_Event&)>> windows;
  return windows;
}
}  // namespace

void AddRoutedWindow(Uint32 windowId, std::function<void(const SDL_Event&)> take) {
  // Registering an id again replaces its callback.
  RoutedWindows()[windowId] = std::move(take);
}
void RemoveRoutedWindow(Uint32 windowId) { RoutedWindows().erase(windowId); }

bool IsOwnWindow(Uint32 windowId) { return OwnWindow(windowId) != nullptr || RoutedWindows().count(windowId) > 0; }

// Splash windows are checked before routed windows. An event with id 0 is never taken, and the
// result says whether the event was taken.
bool RouteToOwnWindow(const SDL_Event& e) {
  const Uint32 id = EventWindowId(e);
  if (CSDLSplashWindow* w = OwnWindow(id)) {
    w->Translate(e);
    return true;
  }
  auto routed = RoutedWindows().find(id);
  if (id == 0 || routed == RoutedWindows().end()) return false;
  // A copy: taking the event may close the window and drop its entry.
  const std::function<void(const SDL_Event&)> take = routed->second;
  take(e);
  return true;
}

// When a headless UI is asked for, or when video cannot be initialised, a headless UI gets the
// answers instead. In the second case note is told why, if it is set.
std::unique_ptr<IPlatformUI> CreatePlatformUI(bool headless, const std::function<void(std::string_view)>& note,
                                              CAnswers answers) {
  if (headless) return CreateHeadlessUI({}, std::move(answers));
  // Needed because SDL_MAIN_HANDLED keeps SDL from supplying main itself.
  SDL_SetMainReady();
  // Interrupts are the runner's to handle (CatchInterrupts).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (note) note(std::string("no display could be opened (") + SDL_GetError() + "); running headless");
    return CreateHeadlessUI({}, std::move(answers));
  }
  return std::make_unique<CSDLUI>();
}

}  // namespace platform
