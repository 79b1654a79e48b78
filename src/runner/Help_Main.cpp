#include "runner/Help_Main.h"

#include <algorithm>
#include <vector>

#include "graphics/Graphics_Canvas.h"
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
  for (const RRichPiece& piece : page.pieces) {
    const int32_t x = kInfoMargin + piece.x, y = kInfoMargin + piece.y - scroll;
    if (y + piece.height < 0 || y >= height || !piece.font) continue;
    const uint32_t pixel = CanvasColor(piece.color);
    CanvasText(canvas, *piece.font, x, y, piece.text, pixel, all);
    if (piece.underline) CanvasFill(canvas, {x, y + piece.height - 2, piece.width, 1}, pixel);
  }
  return canvas;
}

// The page, formatted, in a window of our own until the player closes it
// (Escape or the window's close box); the arrow, page and Home/End keys and
// the wheel scroll it. False when no such window can be opened.
bool ShowInfoPage(platform::IPlatformUI& ui, const platform::InfoWindowStyle& style) {
  if (style.width <= 0 || style.height <= 0) return false;
  platform::SplashStyle s;
  s.left = style.left;
  s.top = style.top;
  s.width = style.width;
  s.height = style.height;
  s.busyCursor = false;
  s.topmost = true;
  s.captioned = style.border != platform::InfoBorder::None;
  s.caption = style.caption;
  std::unique_ptr<platform::ISplashWindow> window = ui.OpenSplashWindow(s);
  if (!window) return false;
  CRichPageFonts fonts;
  const RRichPage page =
      LayoutRichPage(ParseRichText(g_GameInformation.text), style.width - 2 * kInfoMargin, fonts.Source(), 0);
  const int32_t maxScroll = std::max(0, page.height + 2 * kInfoMargin - style.height);
  int32_t scroll = 0;
  CBitmap32 picture = PaintInfoPage(page, style.width, style.height, scroll, style.background);
  window->Present({picture.Width(), picture.Height(), picture.Pixels()});
  using K = platform::WindowEvent::Kind;
  while (platform::InterruptSignal() == 0) {
    platform::WindowEvent e;
    if (!window->WaitEvent(e, 100)) continue;
    int32_t to = scroll;
    if (e.kind == K::CloseRequest || (e.kind == K::KeyDown && e.key == 27)) break;
    if (e.kind == K::Wheel) to -= e.wheel * 3 * kInfoLine;
    if (e.kind == K::KeyDown) {
      switch (e.key) {
        case 38: to -= kInfoLine; break;                  // up
        case 40: to += kInfoLine; break;                  // down
        case 33: to -= style.height - kInfoLine; break;   // page up
        case 34: to += style.height - kInfoLine; break;   // page down
        case 36: to = 0; break;                           // home
        case 35: to = maxScroll; break;                   // end
        default: break;
      }
    }
    to = std::clamp(to, 0, maxScroll);
    if (to != scroll) {
      scroll = to;
      picture = PaintInfoPage(page, style.width, style.height, scroll, style.background);
      window->Present({picture.Width(), picture.Height(), picture.Pixels()});
    }
  }
  return true;
}

}  // namespace

void ShowGameInformation() {
  platform::IPlatformUI& ui = platform::UI();
  int screenWidth = 0, screenHeight = 0;
  ui.DesktopSize(screenWidth, screenHeight);
  const platform::InfoWindowStyle style =
      PlaceGameInformation(g_GameInformation, screenWidth, screenHeight, WindowClientRect());
  if (ShowInfoPage(ui, style)) return;
  ui.ShowInfoWindow(style, RichTextToPlain(ParseRichText(g_GameInformation.text)));
}

bool LoadGameInformation(const std::string& name) {
  const std::string file = platform::ResolveGamePath(name);
  std::vector<uint8_t> bytes;
  if (!platform::FileExists(file) || !platform::ReadWholeFile(file, bytes)) return false;
  g_GameInformation.text.assign(bytes.begin(), bytes.end());
  return true;
}
