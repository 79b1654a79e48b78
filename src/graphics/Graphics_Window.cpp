/*
 * Keeps the game window's state in g_Window, pushes it to the graphics device, and converts mouse
 * positions between the display, the window's client area, the drawing region and the rooms seen
 * through the port mappings. Setters first take in whatever the window system changed
 * (RememberRectangle), then change the state and reapply it with ApplyStyle, which also paints the
 * bars around the drawing region. Between BeginWindowSetup and EndWindowSetup, styling, painting
 * and showing are held back and done once at the end. The region scale chooses the layout: zero
 * stretches the region over the client area, a negative scale fits it as large as it goes while
 * keeping its shape, and a positive scale is a fixed factor; non-zero scales centre the region. A
 * window position goes to a region position and then, through a port mapping, to a room position;
 * RoomToPort and RegionToWindow go the other way.
 */
#include "graphics/Graphics_Window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_UI.h"
#include "run/Input_State.h"
#include "runner/Runner_Global.h"
#include "runner/Support_Number.h"

RWindowState g_Window;
std::array<RPortMapping, kPortMappings> g_PortMappings;
// Counts the entries marked used; SetPortMapping and RemovePortMapping change it only when an
// entry's used flag changes.
int32_t g_PortMappingCount = 0;
int32_t g_ViewCurrent = 0;

namespace {

int32_t Round(double v) { return RoundToInt32(v); }

// Saturates a 64-bit result into int32 range; callers add int32 coordinates in 64 bits and pass
// the sum here so large values cannot wrap around.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Where a span of `size` starts when it is centred in `client` (halved with
// truncation toward zero; a span larger than the client starts before it).
int32_t CentredStart(int32_t client, int32_t size) { return static_cast<int32_t>((int64_t{client} - size) / 2); }

// Set by AttachGameWindow; until then the style, show and paint functions leave the device alone
// and RememberRectangle takes nothing from it.
bool g_Attached = false;
// The window was to be shown or hidden while it was being set up.
bool g_ShowPending = false;

// Shows or hides the attached window as the state says; while the window
// is set up, when the setting up ends.
void ShowOrHide() {
  // During setup a request is only noted; EndWindowSetup then shows or hides the window as
  // g_Window.visible stands at that time.
  if (g_Window.settingUp) {
    g_ShowPending = true;
    return;
  }
  if (Device() && g_Attached) Device()->ShowWindow(g_Window.visible);
}

// The client size of the full-screen window is whatever the window system
// gave it (normally the screen); the windowed size stays remembered for the
// way back.
int32_t ClientW() {
  if (!g_Window.fullScreen || !Device()) return g_Window.clientWidth;
  return Device()->ClientRect().w;
}
int32_t ClientH() {
  if (!g_Window.fullScreen || !Device()) return g_Window.clientHeight;
  return Device()->ClientRect().h;
}

// The factor of the region in the client area for a non-zero scale.
double FitScale() {
  // For a negative scale the factor is the largest that keeps the whole region in the client area:
  // client 1000x600 and region 320x240 give min(600/240, 1000/320) = min(2.5, 3.125) = 2.5. Zero
  // and positive scales come back unchanged; a zero-sized client gives 0.
  double s = g_Window.regionScale;
  if (s < 0 && g_Window.regionWidth > 0 && g_Window.regionHeight > 0)
    s = std::min(static_cast<double>(ClientH()) / g_Window.regionHeight,
                 static_cast<double>(ClientW()) / g_Window.regionWidth);
  return s;
}

void RememberRectangle() {
  platform::IGraphicsDevice* d = Device();
  // Nothing is taken while full screen, so the windowed rectangle survives for the way back, nor
  // while updating or settingUp are set, so the device's older rectangle does not overwrite the
  // state being applied.
  if (!d || !g_Attached || g_Window.fullScreen || g_Window.updating || g_Window.settingUp) return;
  const platform::GfxRect r = d->ClientRect();
  g_Window.clientLeft = r.x;
  g_Window.clientTop = r.y;
  g_Window.clientWidth = r.w;
  g_Window.clientHeight = r.h;
  // The border sizes are kept because ResizeLimit adds them to the region's minimum client size.
  int bw = g_Window.borderWidth, bh = g_Window.borderHeight;
  d->BorderSize(bw, bh);
  g_Window.borderWidth = bw;
  g_Window.borderHeight = bh;
}

void UpdateMinimumSize() {
  platform::IGraphicsDevice* d = Device();
  if (!d || !g_Attached) return;
  // With a positive scale the client area may not shrink below the scaled region (320x240 at scale
  // 2 gives 640x480); otherwise any size down to 1x1 is allowed.
  if (g_Window.regionScale > 0)
    d->SetMinimumClientSize(Round(g_Window.regionWidth * g_Window.regionScale),
                            Round(g_Window.regionHeight * g_Window.regionScale));
  else
    d->SetMinimumClientSize(1, 1);
}

// The style, size and place to the device's window; then the window is
// painted, unless `paint` is false.
void ApplyStyle(bool paint = true) {
  platform::IGraphicsDevice* d = Device();
  if (!d || !g_Attached || g_Window.settingUp) return;
  // While updating is set, RememberRectangle takes nothing from the device, so reports arriving
  // while the style is applied cannot replace the rectangle being applied.
  g_Window.updating = true;
  platform::WindowStyle style;
  style.fullScreen = g_Window.fullScreen;
  style.border = g_Window.showBorder;
  style.captionButtons = g_Window.showIcons;
  style.sizeable = g_Window.sizeable;
  style.stayOnTop = g_Window.stayOnTop;
  d->ApplyWindowStyle(style, {g_Window.clientLeft, g_Window.clientTop, g_Window.clientWidth, g_Window.clientHeight});
  UpdateMinimumSize();
  g_Window.updating = false;
  if (paint) PaintWindow();
}


}  // namespace

void SetPortMapping(int32_t index, double viewX, double viewY, double viewWidth, double viewHeight, double portX,
                    double portY, double portWidth, double portHeight, double angle) {
  if (index < 0 || index >= kPortMappings) return;
  RPortMapping& e = g_PortMappings[static_cast<size_t>(index)];
  // Only a previously unused entry is counted, so replacing a used entry keeps the count right.
  if (!e.used) ++g_PortMappingCount;
  e = {true, viewX, viewY, viewWidth, viewHeight, portX, portY, portWidth, portHeight, angle};
}

void RemovePortMapping(int32_t index) {
  if (index < 0 || index >= kPortMappings) return;
  RPortMapping& e = g_PortMappings[static_cast<size_t>(index)];
  if (e.used) --g_PortMappingCount;
  e = {};
}

void ClearPortMappings() {
  g_PortMappings = {};
  g_PortMappingCount = 0;
}

platform::GfxRect DrawingRectangle() {
  const int32_t cw = ClientW(), ch = ClientH();
  // A zero scale stretches the region over the whole client area, so the drawing rectangle is the
  // client area itself.
  if (g_Window.regionScale == 0) return {0, 0, cw, ch};
  const double s = FitScale();
  const int32_t w = Round(g_Window.regionWidth * s), h = Round(g_Window.regionHeight * s);
  // Example: client 1000x600, region 320x240, scale -1: s is 2.5, the rectangle is 800x600 and
  // starts at ((1000-800)/2, 0) = (100, 0).
  return {CentredStart(cw, w), CentredStart(ch, h), w, h};
}

void AttachGameWindow() {
  g_Attached = true;
  // The style goes to the device before ShowOrHide, so the window is already styled when it is
  // shown.
  ApplyStyle();
  ShowOrHide();
}

void BeginWindowSetup() {
  // From here the state is the window's: take what the window system may
  // have changed (the player moving the window) first.
  RememberRectangle();
  // From here ApplyStyle, PaintWindow and ShowOrHide hold back until EndWindowSetup; a show left
  // pending from before is dropped.
  g_Window.settingUp = true;
  g_ShowPending = false;
}

void EndWindowSetup(bool paint) {
  // Without a matching BeginWindowSetup this does nothing.
  if (!g_Window.settingUp) return;
  g_Window.settingUp = false;
  ApplyStyle(paint);
  if (g_ShowPending) ShowOrHide();
}

void WindowSetVisible(bool visible) {
  g_Window.visible = visible;
  ShowOrHide();
  RememberRectangle();
}

void WindowSetFullScreen(bool fullScreen) {
  if (fullScreen == g_Window.fullScreen) return;
  // The windowed rectangle is taken before leaving windowed mode, since RememberRectangle takes
  // nothing while full screen.
  RememberRectangle();
  g_Window.fullScreen = fullScreen;
  ApplyStyle();
}

void WindowSetShowBorder(bool show) {
  RememberRectangle();
  g_Window.showBorder = show;
  ApplyStyle();
}

void WindowSetShowIcons(bool show) {
  RememberRectangle();
  g_Window.showIcons = show;
  ApplyStyle();
}

void WindowSetSizeable(bool sizeable) {
  RememberRectangle();
  g_Window.sizeable = sizeable;
  ApplyStyle();
}

void WindowSetStayOnTop(bool onTop) {
  g_Window.stayOnTop = onTop;
  ApplyStyle();
}

void WindowSetCaption(const std::string& caption) {
  g_Window.caption = caption;
  // The state keeps the caption as given; only the device gets it converted from ANSI to UTF-8.
  if (Device()) Device()->SetCaption(platform::AnsiToUtf8(caption));
}

namespace {

// The window system's shape for a cursor code of the game.
platform::CursorShape CursorShapeOf(int32_t cursor) {
  using platform::CursorShape;
  // Codes not listed, including every non-negative one, give the arrow.
  switch (cursor) {
    case kCursorNone: return CursorShape::None;
    case -3: return CursorShape::Cross;
    case -4: return CursorShape::Beam;
    case -6: return CursorShape::SizeNESW;
    case -7:
    case -15: return CursorShape::SizeNS;  // the size and the splitter cursors
    case -8: return CursorShape::SizeNWSE;
    case -9:
    case -14: return CursorShape::SizeWE;
    case -11: return CursorShape::Wait;
    case -13:
    case -18: return CursorShape::No;
    case -17:
    case -19: return CursorShape::WaitArrow;
    case -21: return CursorShape::Hand;
    case -22: return CursorShape::SizeAll;
    default: return CursorShape::Arrow;
  }
}

}  // namespace

void WindowSetCursor(int32_t cursor) {
  g_Window.cursor = cursor;
  // The splash and message windows show the cursor only while the window
  // has one.
  g_Settings.showCursor = cursor != kCursorNone;
  if (Device()) Device()->SetCursor(CursorShapeOf(cursor));
}

void WindowSetColor(int32_t color) {
  g_Window.color = color;
  // Only the bars outside the drawing rectangle show the window colour, so a repaint is all that
  // is needed.
  PaintWindow();
}

void WindowSetPosition(int32_t left, int32_t top) {
  RememberRectangle();
  g_Window.clientLeft = left;
  g_Window.clientTop = top;
  ApplyStyle();
}

void WindowSetSize(int32_t width, int32_t height) {
  RememberRectangle();
  // A window has no negative size.
  width = std::max(width, 0);
  height = std::max(height, 0);
  g_Window.clientWidth = width;
  g_Window.clientHeight = height;
  // With a positive scale the size is raised to the scaled region: region 320x240 at scale 2 turns
  // a request of 500x400 into 640x480, and 800x400 into 800x480.
  if (g_Window.regionScale > 0) {
    g_Window.clientWidth = std::max(width, Round(g_Window.regionWidth * g_Window.regionScale));
    g_Window.clientHeight = std::max(height, Round(g_Window.regionHeight * g_Window.regionScale));
  }
  ApplyStyle();
}

void WindowSetRectangle(int32_t left, int32_t top, int32_t width, int32_t height) {
  RememberRectangle();
  width = std::max(width, 0);
  height = std::max(height, 0);
  g_Window.clientLeft = left;
  g_Window.clientTop = top;
  g_Window.clientWidth = width;
  g_Window.clientHeight = height;
  if (g_Window.regionScale > 0) {
    g_Window.clientWidth = std::max(width, Round(g_Window.regionWidth * g_Window.regionScale));
    g_Window.clientHeight = std::max(height, Round(g_Window.regionHeight * g_Window.regionScale));
  }
  ApplyStyle();
}

void WindowCenter() {
  int32_t sw = 0, sh = 0;
  ScreenSize(sw, sh);
  // Uses the stored windowed client size: a 640x480 client on a 1920x1080 screen goes to (640,
  // 300).
  WindowSetPosition(CentredStart(sw, g_Window.clientWidth), CentredStart(sh, g_Window.clientHeight));
}

void WindowDefault() {
  // The default is the region at its positive scale, or the region's own size for a zero or
  // negative scale, centred on the screen.
  int32_t w = g_Window.regionWidth, h = g_Window.regionHeight;
  if (g_Window.regionScale > 0) {
    w = Round(w * g_Window.regionScale);
    h = Round(h * g_Window.regionScale);
  }
  int32_t sw = 0, sh = 0;
  ScreenSize(sw, sh);
  WindowSetRectangle(CentredStart(sw, w), CentredStart(sh, h), w, h);
}

void SetRegionSize(int32_t width, int32_t height, bool adapt) {
  // A non-positive width or height keeps the current one; SetRegionScale passes 0, 0 to reapply
  // the scale alone.
  if (width > 0) g_Window.regionWidth = width;
  if (height > 0) g_Window.regionHeight = height;
  if (g_Window.regionScale > 0) {
    const int32_t sw = Round(g_Window.regionWidth * g_Window.regionScale);
    const int32_t sh = Round(g_Window.regionHeight * g_Window.regionScale);
    // With adapt the client area becomes the scaled region exactly; without, it only grows, each
    // side separately, to hold the scaled region.
    if (adapt)
      WindowSetSize(sw, sh);
    else if (g_Window.clientWidth < sw || g_Window.clientHeight < sh)
      WindowSetSize(std::max(sw, g_Window.clientWidth), std::max(sh, g_Window.clientHeight));
  }
  // Needed here as well because a zero or negative scale makes no WindowSetSize call, yet the
  // minimum must still follow the scale.
  UpdateMinimumSize();
  PaintWindow();
}

void SetRegionScale(double scale, bool adapt) {
  g_Window.regionScale = scale;
  SetRegionSize(0, 0, adapt);
}

void ResizeLimit(int32_t& outerWidth, int32_t& outerHeight) {
  // For a positive scale the proposed outer size is raised to the scaled region plus the border
  // sizes taken by RememberRectangle; other scales leave it as proposed.
  if (g_Window.regionScale <= 0) return;
  outerWidth = std::max(outerWidth, Clamp32(int64_t{Round(g_Window.regionWidth * g_Window.regionScale)} +
                                            g_Window.borderWidth));
  outerHeight = std::max(outerHeight, Clamp32(int64_t{Round(g_Window.regionHeight * g_Window.regionScale)} +
                                              g_Window.borderHeight));
}

void WindowResized() {
  RememberRectangle();
  PaintWindow();
}

void PaintWindow() {
  platform::IGraphicsDevice* d = Device();
  if (!d || !g_Attached || g_Window.settingUp) return;
  const platform::GfxRect client = d->ClientRect();
  const platform::GfxRect r = DrawingRectangle();
  // The fill colour is the window colour's bytes in vertex order with a zero alpha byte.
  const uint32_t rgb = VertexColor(g_Window.color, 0);
  const int64_t right = int64_t{r.x} + r.w, bottom = int64_t{r.y} + r.h;
  // The left and right strips take the full height, then the top and bottom strips lie between
  // them; in DrawingRectangle's example the side strips are 100 wide and the top and bottom ones
  // are empty.
  d->FillWindow({0, 0, r.x, client.h}, rgb);
  d->FillWindow({Clamp32(right), 0, Clamp32(client.w - right), client.h}, rgb);
  d->FillWindow({r.x, 0, r.w, r.y}, rgb);
  d->FillWindow({r.x, Clamp32(bottom), r.w, Clamp32(client.h - bottom)}, rgb);
  RePresent();
}

void ProcessWindowNews() {
  platform::IGraphicsDevice* d = Device();
  if (!d) return;
  const platform::WindowNews news = d->TakeWindowNews();
  // A resize repaints through WindowResized, so exposure needs no separate paint in that case.
  if (news.resized)
    WindowResized();
  else if (news.exposed)
    PaintWindow();
}

bool WindowIsActive() {
  platform::IGraphicsDevice* d = Device();
  // Without a device the window counts as active.
  return !d || d->HasFocus();
}

void WindowToRegion(int32_t windowX, int32_t windowY, int32_t& regionX, int32_t& regionY) {
  const double s0 = g_Window.regionScale;
  const int32_t cw = ClientW(), ch = ClientH();
  // Stretched, each axis scales on its own: x 400 in an 800-wide client with a 320-wide region
  // gives 160; a zero-sized client gives 0.
  if (s0 == 0) {
    regionX = cw > 0 ? Round(static_cast<double>(windowX) * g_Window.regionWidth / cw) : 0;
    regionY = ch > 0 ? Round(static_cast<double>(windowY) * g_Window.regionHeight / ch) : 0;
    return;
  }
  const double s = FitScale();
  // A fit scale is 0 when the client has no width or height; every position then maps to the
  // origin.
  if (s == 0) {
    regionX = regionY = 0;
    return;
  }
  const int32_t ox = CentredStart(cw, Round(g_Window.regionWidth * s));
  const int32_t oy = CentredStart(ch, Round(g_Window.regionHeight * s));
  // Example: client 1000x600, region 320x240, scale -1: s 2.5, ox 100, oy 0, so window (600, 300)
  // gives region (200, 120).
  regionX = Round((static_cast<double>(windowX) - ox) / s);
  regionY = Round((static_cast<double>(windowY) - oy) / s);
}

void RegionToWindow(int32_t regionX, int32_t regionY, int32_t& windowX, int32_t& windowY) {
  const int32_t cw = ClientW(), ch = ClientH();
  if (g_Window.regionScale == 0) {
    windowX = g_Window.regionWidth > 0 ? Round(static_cast<double>(regionX) * cw / g_Window.regionWidth) : 0;
    windowY = g_Window.regionHeight > 0 ? Round(static_cast<double>(regionY) * ch / g_Window.regionHeight) : 0;
    return;
  }
  const double s = FitScale();
  // Client centre plus the scaled offset from the region's centre: region (200, 120) in the
  // example above returns to 500 + 500 - 400 = 600 and 300 + 300 - 300 = 300.
  windowX = Clamp32(int64_t{cw / 2} + Round(regionX * s) - Round(g_Window.regionWidth * s) / 2);
  windowY = Clamp32(int64_t{ch / 2} + Round(regionY * s) - Round(g_Window.regionHeight * s) / 2);
}

void RoomToPort(int32_t entry, double x, double y, int32_t& portX, int32_t& portY) {
  // An invalid or unused entry, or a view with no size, gives the room position itself, rounded.
  if (entry < 0 || entry >= kPortMappings || !g_PortMappings[static_cast<size_t>(entry)].used ||
      g_PortMappings[static_cast<size_t>(entry)].viewWidth == 0 ||
      g_PortMappings[static_cast<size_t>(entry)].viewHeight == 0) {
    portX = Round(x);
    portY = Round(y);
    return;
  }
  const RPortMapping& e = g_PortMappings[static_cast<size_t>(entry)];
  double dx = (x - e.viewX) * e.portWidth / e.viewWidth;
  double dy = (y - e.viewY) * e.portHeight / e.viewHeight;
  // Below 0.01 degrees the mapping is a plain scale and shift.
  if (std::fabs(e.angle) < 0.01) {
    portX = Round(dx + e.portX);
    portY = Round(dy + e.portY);
    return;
  }
  // The angle is in degrees; the offset is rotated about the port's centre, so the view's centre
  // lands on the port's centre.
  const double r = e.angle * std::numbers::pi / 180.0;
  dx -= e.portWidth / 2;
  dy -= e.portHeight / 2;
  portX = Round(std::cos(r) * dx + e.portWidth / 2 + e.portX + std::sin(r) * dy);
  portY = Round(e.portHeight / 2 + e.portY - dx * std::sin(r) + dy * std::cos(r));
}

void WindowToRoomThrough(int32_t entry, int32_t windowX, int32_t windowY, int32_t& roomX, int32_t& roomY) {
  int32_t px = 0, py = 0;
  WindowToRegion(windowX, windowY, px, py);
  // Without a usable entry the region position is the room position.
  if (entry < 0 || entry >= kPortMappings || !g_PortMappings[static_cast<size_t>(entry)].used ||
      g_PortMappings[static_cast<size_t>(entry)].portWidth == 0 ||
      g_PortMappings[static_cast<size_t>(entry)].portHeight == 0) {
    roomX = px;
    roomY = py;
    return;
  }
  const RPortMapping& e = g_PortMappings[static_cast<size_t>(entry)];
  double dx = (px - e.portX) * e.viewWidth / e.portWidth;
  double dy = (py - e.portY) * e.viewHeight / e.portHeight;
  if (std::fabs(e.angle) < 0.01) {
    roomX = Round(dx + e.viewX);
    roomY = Round(dy + e.viewY);
    return;
  }
  // Rotates by the negated angle about the view's centre, after the port offset has been scaled to
  // view units.
  const double r = -e.angle * std::numbers::pi / 180.0;
  dx -= e.viewWidth / 2;
  dy -= e.viewHeight / 2;
  roomX = Round(std::cos(r) * dx + e.viewWidth / 2 + e.viewX + std::sin(r) * dy);
  roomY = Round(e.viewHeight / 2 + e.viewY - dx * std::sin(r) + dy * std::cos(r));
}

bool MapWindowToRoom(int32_t windowX, int32_t windowY, double& roomX, double& roomY) {
  int32_t x = 0, y = 0;
  if (g_PortMappingCount <= 0) {
    WindowToRegion(windowX, windowY, x, y);
  } else {
    bool found = false;
    int32_t lowestX = 0, lowestY = 0;
    // From the highest index down, the first entry whose view holds the result (left and top
    // inclusive, right and bottom exclusive) wins; if none does, the result through the last entry
    // tried, the lowest used one, is kept.
    for (int32_t i = kPortMappings - 1; i >= 0; --i) {
      const RPortMapping& e = g_PortMappings[static_cast<size_t>(i)];
      if (!e.used) continue;
      WindowToRoomThrough(i, windowX, windowY, x, y);
      lowestX = x;
      lowestY = y;
      if (e.viewX <= x && x < e.viewX + e.viewWidth && e.viewY <= y && y < e.viewY + e.viewHeight) {
        found = true;
        break;
      }
    }
    if (!found) {
      x = lowestX;
      y = lowestY;
    }
  }
  // The outputs are doubles but always hold whole numbers; the function returns true in every
  // case.
  roomX = x;
  roomY = y;
  return true;
}

platform::GfxRect WindowClientRect() {
  // Attached, the device's live rectangle; otherwise the stored position with ClientW and ClientH
  // as the size.
  if (Device() && g_Attached) return Device()->ClientRect();
  return {g_Window.clientLeft, g_Window.clientTop, ClientW(), ClientH()};
}

void WindowMousePosition(int32_t& x, int32_t& y) {
  x = g_Input.windowX;
  y = g_Input.windowY;
}

void WindowMouseSet(int32_t x, int32_t y) {
  if (Device()) Device()->WarpMouse(x, y);
  // The position is the mouse's at once, as the system's would be, without
  // waiting for the window system to report the move.
  g_Input.MouseMove(x, y);
}

void DisplayMousePosition(int32_t& x, int32_t& y) {
  int dx = 0, dy = 0;
  // The device's desktop position is preferred; otherwise the last window position in g_Input is
  // offset by the client area's origin.
  if (Device() && Device()->DesktopMousePosition(dx, dy)) {
    x = dx;
    y = dy;
    return;
  }
  const platform::GfxRect r = WindowClientRect();
  x = Clamp32(int64_t{r.x} + g_Input.windowX);
  y = Clamp32(int64_t{r.y} + g_Input.windowY);
}

void DisplayMouseSet(int32_t x, int32_t y) {
  const platform::GfxRect r = WindowClientRect();
  // Display coordinates become window ones by subtracting the client area's origin.
  WindowMouseSet(Clamp32(int64_t{x} - r.x), Clamp32(int64_t{y} - r.y));
}

void ViewMousePosition(int32_t entry, int32_t& roomX, int32_t& roomY) {
  // An invalid or unused entry gives region coordinates.
  WindowToRoomThrough(entry, g_Input.windowX, g_Input.windowY, roomX, roomY);
}

namespace {

void PlaceMouseAtRegion(int32_t regionX, int32_t regionY) {
  int32_t wx = 0, wy = 0;
  RegionToWindow(regionX, regionY, wx, wy);
  WindowMouseSet(wx, wy);
}

}  // namespace

void PlaceMouseAtViewRoom(int32_t entry, double x, double y) {
  if (entry < 0 || entry >= kPortMappings) return;
  const RPortMapping& e = g_PortMappings[static_cast<size_t>(entry)];
  // Unlike RoomToPort, an unusable entry moves nothing here.
  if (!e.used || e.viewWidth == 0 || e.viewHeight == 0) return;
  int32_t px = 0, py = 0;
  // The port position is in region coordinates, so RegionToWindow completes the way to the window.
  RoomToPort(entry, x, y, px, py);
  PlaceMouseAtRegion(px, py);
}

void PlaceMouseAtRoom(double x, double y) {
  // The lowest-indexed used entry is the one taken.
  for (int32_t i = 0; i < kPortMappings; ++i)
    if (g_PortMappings[static_cast<size_t>(i)].used) {
      PlaceMouseAtViewRoom(i, x, y);
      return;
    }
  // Without views the room is the region.
  PlaceMouseAtRegion(Round(x), Round(y));
}
