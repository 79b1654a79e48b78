#include "runner/Help_Main.h"

#include <algorithm>
#include <vector>

#include "graphics/Graphics_Canvas.h"
#include "graphics/Graphics_PagePainter.h"
#include "graphics/Graphics_RichPage.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_File.h"
#include "platform/Platform_System.h"
#include "resources/Font_Main.h"
#include "runner/Help_RichText.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Record.h"

CGameInformation g_GameInformation;

bool ReadGameInformation(CStream& s) {
  if (ReadInt(s) != format::kGameInformationVersion) return false;
  CGameInformation info;
  CRecordReader reader(s);
  VisitGameInformation(info, reader);
  g_GameInformation = std::move(info);
  return true;
}

platform::InfoWindowStyle PlaceGameInformation(const CGameInformation& info, int screenWidth, int screenHeight,
                                               const platform::GfxRect& gameClient) {
  platform::InfoWindowStyle style;
  style.caption = info.caption;
  style.border = !info.showBorder ? platform::InfoBorder::None
                 : info.sizeable  ? platform::InfoBorder::Sizeable
                                  : platform::InfoBorder::Single;
  style.stayOnTop = info.stayOnTop;
  style.modal = info.pauseGame;
  style.background = static_cast<uint32_t>(info.backgroundColor) & 0xFFFFFFu;
  style.width = std::min(info.width, screenWidth);
  style.height = std::min(info.height, screenHeight);
  // Integer division truncates toward zero, also for a window wider than
  // the screen would be.
  style.left = info.left < 0 ? (screenWidth - style.width) / 2 : info.left;
  style.top = info.top < 0 ? (screenHeight - style.height) / 2 : info.top;
  if (info.showInGameWindow) {
    style.border = platform::InfoBorder::None;
    style.left = gameClient.x;
    style.top = gameClient.y;
    style.width = gameClient.w;
    style.height = gameClient.h;
  }
  return style;
}

namespace {

// The page keeps this far from the window's edges.
constexpr int32_t kInfoMargin = 6;
// How far one notch of the wheel or an arrow key scrolls.
constexpr int32_t kInfoLine = 16;

// What the window shows with the page scrolled down by `scroll` pixels.
CBitmap32 PaintInfoPage(const RRichPage& page, int32_t width, int32_t height, int32_t scroll, uint32_t background) {
  CBitmap32 canvas(width, height);
  const RCanvasRect all{0, 0, width, height};
  CanvasFill(canvas, all, CanvasColor(background));
  PaintRichPage(canvas, page, kInfoMargin, kInfoMargin - scroll, all);
  return canvas;
}

// The page, formatted, in a window of our own. The arrow, page and
// Home/End keys and the wheel scroll it; Escape and the window's close box
// close it.
class CInfoWindow {
public:
  // Nothing when no such window can be opened.
  static std::unique_ptr<CInfoWindow> Open(platform::IPlatformUI& ui, const platform::InfoWindowStyle& style) {
    if (style.width <= 0 || style.height <= 0) return nullptr;
    platform::SplashStyle s;
    s.left = style.left;
    s.top = style.top;
    s.width = style.width;
    s.height = style.height;
    s.busyCursor = false;
    // A window the game waits for comes to the front; one beside the game
    // stays on top only when the game asks.
    s.topmost = style.modal || style.stayOnTop;
    s.captioned = style.border != platform::InfoBorder::None;
    s.caption = style.caption;
    std::unique_ptr<platform::ISplashWindow> window = ui.OpenSplashWindow(s);
    if (!window) return nullptr;
    return std::unique_ptr<CInfoWindow>(new CInfoWindow(std::move(window), style));
  }

  platform::ISplashWindow& Window() { return *window_; }

  // Reacts to one event; false once the window is to close.
  bool Handle(const platform::WindowEvent& e) {
    using K = platform::WindowEvent::Kind;
    if (e.kind == K::CloseRequest || (e.kind == K::KeyDown && e.key == 27)) return false;
    int32_t to = scroll_;
    if (e.kind == K::Wheel) to -= e.wheel * 3 * kInfoLine;
    if (e.kind == K::KeyDown) {
      switch (e.key) {
        case 38: to -= kInfoLine; break;                    // up
        case 40: to += kInfoLine; break;                    // down
        case 33: to -= style_.height - kInfoLine; break;    // page up
        case 34: to += style_.height - kInfoLine; break;    // page down
        case 36: to = 0; break;                             // home
        case 35: to = maxScroll_; break;                    // end
        default: break;
      }
    }
    to = std::clamp(to, 0, maxScroll_);
    if (to != scroll_) {
      scroll_ = to;
      Present();
    }
    return true;
  }

private:
  CInfoWindow(std::unique_ptr<platform::ISplashWindow> window, const platform::InfoWindowStyle& style)
      : window_(std::move(window)), style_(style), fonts_(false) {
    page_ = LayoutRichPage(ParseRichText(g_GameInformation.text), style.width - 2 * kInfoMargin, fonts_.Source(), 0);
    maxScroll_ = std::max(0, page_.height + 2 * kInfoMargin - style.height);
    Present();
  }

  void Present() {
    const CBitmap32 picture = PaintInfoPage(page_, style_.width, style_.height, scroll_, style_.background);
    window_->Present({picture.Width(), picture.Height(), picture.Pixels()});
  }

  std::unique_ptr<platform::ISplashWindow> window_;
  platform::InfoWindowStyle style_;
  CRichPageFonts fonts_;
  RRichPage page_;
  int32_t scroll_ = 0, maxScroll_ = 0;
};

// The window left open beside the running game, when the game information
// does not pause the game.
std::unique_ptr<CInfoWindow> g_openInfo;

}  // namespace

void ShowGameInformation() {
  platform::IPlatformUI& ui = platform::UI();
  int screenWidth = 0, screenHeight = 0;
  ui.DesktopSize(screenWidth, screenHeight);
  const platform::InfoWindowStyle style =
      PlaceGameInformation(g_GameInformation, screenWidth, screenHeight, WindowClientRect());
  // A new page replaces a window still open.
  g_openInfo.reset();
  std::unique_ptr<CInfoWindow> window = CInfoWindow::Open(ui, style);
  if (!window) {
    ui.ShowInfoWindow(style, RichTextToPlain(ParseRichText(g_GameInformation.text)));
    return;
  }
  if (!style.modal) {
    g_openInfo = std::move(window);
    return;
  }
  while (platform::InterruptSignal() == 0) {
    platform::WindowEvent e;
    if (window->Window().WaitEvent(e, 100) && !window->Handle(e)) break;
  }
}

void ServiceGameInformation() {
  platform::WindowEvent e;
  while (g_openInfo && g_openInfo->Window().TakeEvent(e))
    if (!g_openInfo->Handle(e)) g_openInfo.reset();
}

void CloseGameInformation() { g_openInfo.reset(); }

bool LoadGameInformation(const std::string& name) {
  const std::string file = platform::ResolveGamePath(name);
  std::vector<uint8_t> bytes;
  if (!platform::FileExists(file) || !platform::ReadWholeFile(file, bytes)) return false;
  g_GameInformation.text.assign(bytes.begin(), bytes.end());
  return true;
}
