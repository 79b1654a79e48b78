// The clipboard on SDL, and the desktop's name for an SDL window. The
// window system's own headers come in here only.
#include "platform/Platform_Clipboard.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_UI.h"

// Last: the window system's headers define macros (None, Bool ...) that
// would spoil ours.
#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

uint64_t NativeWindowHandle(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
#if defined(SDL_VIDEO_DRIVER_X11)
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return static_cast<uint64_t>(info.info.x11.window);
#endif
  return SDL_GetWindowID(window);
}

namespace {

class CHeadlessClipboard final : public IClipboard {
public:
  bool HasText() override { return !text_.empty(); }
  std::string Text() override { return text_; }
  void SetText(std::string_view text) override { text_ = text; }

private:
  std::string text_;
};

class CDesktopClipboard final : public IClipboard {
public:
  bool HasText() override { return Ready() ? SDL_HasClipboardText() == SDL_TRUE : early_.HasText(); }
  std::string Text() override {
    if (!Ready()) return early_.Text();
    char* utf8 = SDL_GetClipboardText();
    std::string text = utf8 ? TextToAnsi(utf8) : std::string();
    SDL_free(utf8);
    return text;
  }
  void SetText(std::string_view text) override {
    if (!Ready()) return early_.SetText(text);
    SDL_SetClipboardText(AnsiToUtf8(text).c_str());
  }

private:
  static bool Ready() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
  CHeadlessClipboard early_;
};

IClipboard* g_clipboard = nullptr;

}  // namespace

std::unique_ptr<IClipboard> CreateDesktopClipboard() { return std::make_unique<CDesktopClipboard>(); }
std::unique_ptr<IClipboard> CreateHeadlessClipboard() { return std::make_unique<CHeadlessClipboard>(); }

IClipboard& Clipboard() {
  static CHeadlessClipboard fallback;
  return g_clipboard ? *g_clipboard : fallback;
}

void SetClipboard(IClipboard* clipboard) { g_clipboard = clipboard; }

}  // namespace platform
