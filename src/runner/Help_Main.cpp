#include "runner/Help_Main.h"

#include <algorithm>
#include <vector>

#include "graphics/Graphics_Window.h"
#include "platform/Platform_File.h"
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

void ShowGameInformation() {
  platform::IPlatformUI& ui = platform::UI();
  int screenWidth = 0, screenHeight = 0;
  ui.DesktopSize(screenWidth, screenHeight);
  const platform::InfoWindowStyle style =
      PlaceGameInformation(g_GameInformation, screenWidth, screenHeight, WindowClientRect());
  ui.ShowInfoWindow(style, RichTextToPlain(ParseRichText(g_GameInformation.text)));
}

bool LoadGameInformation(const std::string& file) {
  std::vector<uint8_t> bytes;
  if (!platform::FileExists(file) || !platform::ReadWholeFile(file, bytes)) return false;
  g_GameInformation.text.assign(bytes.begin(), bytes.end());
  return true;
}
