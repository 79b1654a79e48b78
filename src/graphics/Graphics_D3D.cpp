/*
 * Owns the single graphics device and the state drawn through it: the drawing size, the viewport
 * and view transform, and the view and projection matrices sent to the device as one product.
 * CreateDevice (or PrepareDisplay, which calls it and then sets up the window) must run first;
 * every other routine returns early or gives a fallback value while g_Device is null. ResetDevice
 * rebuilds surfaces, depth buffer and render state after a display change. PresentFrame shows the
 * drawing area, optionally as an 80-step transition whose rectangles come from TransitionStep.
 * Display mode queries, screen captures and step-based screenshots also go through the device.
 */
#include "graphics/Graphics_D3D.h"

#define GLM_FORCE_DEPTH_ZERO_TO_ONE
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "graphics3d/Graphics_3D.h"
#include "platform/Platform_UI.h"
#include "runner/Runner_Global.h"
#include "runner/Support_Number.h"

RRenderStateMemory g_RenderState;
double g_DrawDepth = 0.0;
bool g_Mode3D = false;

namespace {

std::unique_ptr<platform::IGraphicsDevice> g_Device;
int32_t g_DrawingWidth = 640;
int32_t g_DrawingHeight = 480;
bool g_Synchronization = false;
bool g_PresentsWait = true;
RViewState g_ViewState;
// The view and projection in force, as glm keeps them (column vectors).
glm::dmat4 g_View(1.0), g_Projection(1.0);

// The device gets one matrix, projection times view, narrowed to float, so every change to either
// matrix must go through here to take effect.
void SendViewAndProjection() {
  if (!g_Device) return;
  const glm::mat4 m(g_Projection * g_View);
  g_Device->SetTransform(glm::value_ptr(m));
}

constexpr const char* kBadColorMode =
    "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your display "
    "properties and run again.";
constexpr const char* kNoDirect3D =
    "Failed to initialize Direct3D. Old graphics cards do not support this. Also make sure version 8.0 or later of "
    "DirectX is installed on your machine.";
constexpr const char* kNoDisplayMode = "Failed to retrieve display mode.";
constexpr const char* kNoSurfaces =
    "Failed to initialize drawing surfaces. Please check that you graphics card meets the minimum requirements and "
    "that your drivers are up-to-date. If you graphics card has little memory, try switching your computer to a "
    "lower resolution.";

// Rounds a fraction times a size into pixel coordinates for PresentFractions.
int32_t Round(double v) { return RoundToInt32(v); }

}  // namespace

platform::IGraphicsDevice* Device() { return g_Device.get(); }

// Without a device, or when the mode cannot be read, the desktop size is used, starting from
// 1024x768 if that query leaves the values alone.
void ScreenSize(int32_t& width, int32_t& height) {
  platform::DisplayMode m;
  if (g_Device && g_Device->CurrentDisplayMode(m)) {
    width = m.width;
    height = m.height;
    return;
  }
  int w = 1024, h = 768;
  platform::UI().DesktopSize(w, h);
  width = w;
  height = h;
}

bool CreateDevice(int32_t width, int32_t height, bool synchronization) {
  g_Synchronization = synchronization;
  platform::DeviceFailure failure = platform::DeviceFailure::None;
  // The back buffer follows the window's client area, kept to at least 1x1, not the requested
  // drawing size.
  g_Device = platform::CreateGraphicsDevice(platform::UI().IsHeadless(), std::max(1, g_Window.clientWidth),
                                            std::max(1, g_Window.clientHeight), failure);
  if (!g_Device) {
    switch (failure) {
      case platform::DeviceFailure::NoDisplayMode: platform::UI().ShowMessage(kNoDisplayMode); break;
      case platform::DeviceFailure::NoSurfaces: platform::UI().ShowMessage(kNoSurfaces); break;
      default: platform::UI().ShowMessage(kNoDirect3D); break;
    }
    return false;
  }
  platform::DisplayMode mode;
  if (!g_Device->CurrentDisplayMode(mode)) {
    g_Device.reset();
    platform::UI().ShowMessage(kNoDisplayMode);
    return false;
  }
  // Only 16- and 32-bit display modes are accepted; the device is dropped before the message so
  // nothing else sees a half-usable device.
  if (mode.bitsPerPixel != 16 && mode.bitsPerPixel != 32) {
    g_Device.reset();
    platform::UI().ShowMessage(kBadColorMode);
    return false;
  }
  int32_t sw = 0, sh = 0;
  ScreenSize(sw, sh);
  // The drawing size is the request capped by the screen; for example, a 1280x1024 request on a
  // 1024x768 screen gives 1024x768.
  g_DrawingWidth = std::min(width, sw);
  g_DrawingHeight = std::min(height, sh);
  g_Device->SetSwapInterval(g_Synchronization && g_PresentsWait);
  g_Device->SetRenderTarget(0);
  // The viewport covers the whole back buffer before the clear, so the clear blacks out all of it,
  // not just the drawing area.
  g_Device->SetViewport({0, 0, g_Device->BackBufferWidth(), g_Device->BackBufferHeight()});
  g_Device->Clear(0xFF000000u);
  SetViewport(0, 0, g_DrawingWidth, g_DrawingHeight);
  SetViewTransform(0, 0, g_DrawingWidth, g_DrawingHeight, 0);
  // Texture handles from any earlier device are invalid on the new one.
  ClearTextureTable();
  // If no depth buffer can be had, 3D mode is switched off rather than failing creation.
  if (g_Mode3D && !g_Device->SetDepthBuffer(true)) g_Mode3D = false;
  Reset3DDeviceState();
  ApplyRenderState();
  return true;
}

void ReleaseDevice() {
  ClearTextureTable();
  g_Device.reset();
}

bool ResetDevice() {
  if (!g_Device) return false;
  platform::DisplayMode mode;
  if (!g_Device->CurrentDisplayMode(mode)) return false;
  // Surfaces do not survive a reset.
  FreeAllSurfaces();
  g_Device->SetRenderTarget(0);
  // The depth buffer follows the current 3D mode; failing to get one makes the reset fail.
  if (!g_Device->SetDepthBuffer(g_Mode3D)) return false;
  g_Device->SetViewport({0, 0, g_Device->BackBufferWidth(), g_Device->BackBufferHeight()});
  g_Device->Clear(0xFF000000u);
  Reset3DDeviceState();
  ApplyRenderState();
  return true;
}

int32_t DrawingWidth() { return g_DrawingWidth; }
int32_t DrawingHeight() { return g_DrawingHeight; }

void SetDrawingSize(int32_t width, int32_t height) {
  int32_t sw = 0, sh = 0;
  ScreenSize(sw, sh);
  width = std::min(width, sw);
  height = std::min(height, sh);
  // An unchanged size keeps the current viewport and view, so a view set by the program is not
  // overwritten.
  if (width == g_DrawingWidth && height == g_DrawingHeight) return;
  g_DrawingWidth = width;
  g_DrawingHeight = height;
  SetViewport(0, 0, width, height);
  SetViewTransform(0, 0, width, height, 0);
}

void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The stored state changes only while a device exists, so CurrentViewState reports what the
  // device last received.
  if (!g_Device) return;
  g_ViewState.viewport[0] = x;
  g_ViewState.viewport[1] = y;
  g_ViewState.viewport[2] = width;
  g_ViewState.viewport[3] = height;
  g_Device->SetViewport({x, y, width, height});
}

RViewState CurrentViewState() { return g_ViewState; }

void RestoreViewState(const RViewState& state) {
  SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
  SetViewTransform(state.view[0], state.view[1], state.view[2], state.view[3], state.view[4]);
}

void SetViewTransform(double x, double y, double width, double height, double angle) {
  if (!g_Device) return;
  g_ViewState.view[0] = x;
  g_ViewState.view[1] = y;
  g_ViewState.view[2] = width;
  g_ViewState.view[3] = height;
  g_ViewState.view[4] = angle;
  // Perspective is used only when 3D mode and the perspective setting are both on.
  SetViewTransformOf(x, y, width, height, angle, g_Mode3D && g_RenderState.perspective);
}

void SetViewTransformOf(double x, double y, double width, double height, double angle, bool perspective) {
  if (!g_Device) return;
  const double cx = x + width / 2, cy = y + height / 2;
  // The angle is in degrees and negated before the up vector is rotated, so angle 0 gives up = (0,
  // 1, 0).
  const double t = -angle * std::numbers::pi / 180.0;
  const glm::dvec3 up(std::sin(t), std::cos(t), 0.0);
  if (perspective) {
    // The camera sits one view width in front of the view centre, looking along +z.
    g_View = glm::lookAtLH(glm::dvec3(cx, cy, -width), glm::dvec3(cx, cy, 0.0), up);
    // The classic perspective of a view volume 1 wide and h/w high at the
    // near plane 1.
    const double w = 1.0, h = height / width, zn = 1.0, zf = 32000.0;
    g_Projection = glm::dmat4(0.0);
    g_Projection[0][0] = 2 * zn / w;
    g_Projection[1][1] = 2 * zn / h;
    g_Projection[2][2] = zf / (zf - zn);
    g_Projection[2][3] = 1.0;
    g_Projection[3][2] = -zn * zf / (zf - zn);
  } else {
    // The eye sits at z = -16000 with near 1 and far 32000, so world depths from -15999 to 16000
    // are inside the view.
    g_View = glm::lookAtLH(glm::dvec3(cx, cy, -16000.0), glm::dvec3(cx, cy, 0.0), up);
    // A negative height makes y grow downward.
    g_Projection = glm::orthoLH(-width / 2, width / 2, height / 2, -height / 2, 1.0, 32000.0);
  }
  SendViewAndProjection();
}

// A row-vector matrix stored row by row is, entry for entry, the
// column-vector matrix stored column by column.
void SetViewAndProjection(const double* view, const double* projection) {
  // A null pointer leaves that matrix as it was, so one of the two can be replaced alone.
  if (view) g_View = glm::make_mat4(view);
  if (projection) g_Projection = glm::make_mat4(projection);
  SendViewAndProjection();
}

void CurrentViewAndProjection(double* view, double* projection) {
  // Each array receives 16 doubles in glm's column-by-column order, the same layout
  // SetViewAndProjection reads back.
  const double* v = glm::value_ptr(g_View);
  const double* p = glm::value_ptr(g_Projection);
  std::copy(v, v + 16, view);
  std::copy(p, p + 16, projection);
}

platform::RenderState QuadRenderState() {
  platform::RenderState s;
  s.linearFilter = g_RenderState.interpolation;
  s.modulate = g_RenderState.textureBlending;
  // Quads never wrap their texture and are always alpha blended; ApplyRenderState replaces the
  // wrap with the program's repeat setting for everything else.
  s.wrap = false;
  s.alphaBlend = true;
  s.srcBlend = g_RenderState.sourceBlend;
  s.dstBlend = g_RenderState.destBlend;
  // Depth testing needs both 3D mode and hidden-surface removal.
  s.depthTest = g_Mode3D && g_RenderState.hiddenSurfaceRemoval;
  s.lighting = g_RenderState.lighting;
  s.smoothShading = g_RenderState.smoothShading;
  s.cullCounterClockwise = g_RenderState.culling;
  s.fog = g_RenderState.fogEnabled;
  // The fog colour made opaque; red sits in the low byte of a language colour.
  s.fogColor = 0xFF000000u | SwapRedBlue(static_cast<uint32_t>(g_RenderState.fogColor));
  s.fogStart = static_cast<float>(g_RenderState.fogStart);
  s.fogEnd = static_cast<float>(g_RenderState.fogEnd);
  return s;
}

void ApplyRenderState() {
  if (!g_Device) return;
  platform::RenderState s = QuadRenderState();
  s.wrap = g_RenderState.textureRepeat;
  g_Device->SetState(s);
  Apply3DDeviceState();
}

bool BeginFrame() { return g_Device != nullptr; }

void SetSynchronization(bool synchronization) {
  g_Synchronization = synchronization;
  // The swap waits for the blank only while synchronization and waiting presents are both on.
  if (g_Device) g_Device->SetSwapInterval(g_Synchronization && g_PresentsWait);
}

bool Synchronization() { return g_Synchronization; }

void SetPresentsWait(bool wait) {
  g_PresentsWait = wait;
  if (g_Device) g_Device->SetSwapInterval(g_Synchronization && wait);
}

void WaitVerticalBlank() {
  if (!g_Device || !g_PresentsWait) return;
  // No portable way to wait for the blank itself: wait until the next
  // multiple of the refresh period.
  using namespace std::chrono;
  // Example: at 60 Hz the period is about 16.67 ms, and the sleep ends at the next whole multiple
  // of it on the steady clock.
  const auto period = duration_cast<nanoseconds>(duration<double>(1.0 / g_Device->RefreshRate()));
  const auto now = steady_clock::now().time_since_epoch();
  std::this_thread::sleep_for(period - now % period);
}

RTransitionStep TransitionStep(int32_t kind, int32_t i) {
  // i runs 1 to 80; a is the share shown so far, v the share still hidden. Example: i = 20 gives a
  // = 0.25 and v = 0.75.
  const double a = i / 80.0, v = (80 - i) / 80.0;
  // Each rectangle is left, top, right, bottom as fractions of the whole; kinds outside 1..13 keep
  // both rectangles whole.
  RTransitionStep s{{0, 0, 1, 1}, {0, 0, 1, 1}};
  auto set = [](double* r, double l, double t, double rr, double b) {
    r[0] = l;
    r[1] = t;
    r[2] = rr;
    r[3] = b;
  };
  bool same = true;
  switch (kind) {
    case 1: set(s.source, 0, 0, a, 1); break;
    case 2: set(s.source, v, 0, 1, 1); break;
    case 3: set(s.source, 0, 0, 1, a); break;
    case 4: set(s.source, 0, v, 1, 1); break;
    case 5: set(s.source, 0.5 - i / 160.0, 0.5 - i / 160.0, 0.5 + i / 160.0, 0.5 + i / 160.0); break;
    // Kinds 6 to 9 give the destination its own rectangle, so the image slides in instead of being
    // uncovered in place.
    case 6: set(s.source, v, 0, 1, 1), set(s.dest, 0, 0, a, 1), same = false; break;
    case 7: set(s.source, 0, 0, a, 1), set(s.dest, v, 0, 1, 1), same = false; break;
    case 8: set(s.source, 0, v, 1, 1), set(s.dest, 0, 0, 1, a), same = false; break;
    case 9: set(s.source, 0, 0, 1, a), set(s.dest, 0, v, 1, 1), same = false; break;
    case 10:
      // For i up to 39 a strip of width 1/80 sits at (2i - 1)/80; for example, i = 10 gives 19/80
      // to 20/80. From i = 40 on, the shown part grows from the left edge, reaching the full width
      // at i = 80.
      if (i <= 39) set(s.source, (2 * i - 1) / 80.0, 0, 2 * i / 80.0, 1);
      else set(s.source, 0, 0, (2 * i - 80) / 80.0, 1);
      break;
    case 11:
      if (i <= 39) set(s.source, (81 - 2 * i) / 80.0, 0, (82 - 2 * i) / 80.0, 1);
      else set(s.source, (160 - 2 * i) / 80.0, 0, 1, 1);
      break;
    case 12:
      if (i <= 39) set(s.source, 0, (2 * i - 1) / 80.0, 1, 2 * i / 80.0);
      else set(s.source, 0, 0, 1, (2 * i - 80) / 80.0);
      break;
    case 13:
      if (i <= 39) set(s.source, 0, (81 - 2 * i) / 80.0, 1, (82 - 2 * i) / 80.0);
      else set(s.source, 0, (160 - 2 * i) / 80.0, 1, 1);
      break;
    default: break;
  }
  // For the in-place kinds the image is shown where it is uncovered, so the destination matches
  // the source.
  if (same) std::copy(s.source, s.source + 4, s.dest);
  return s;
}

namespace {

// Presents the fractions of a transition step.
void PresentFractions(const double* src, const double* dst, const platform::GfxRect& rect) {
  const double w = g_DrawingWidth, h = g_DrawingHeight;
  // Source fractions are of the drawing area; destination fractions are of the on-window rectangle
  // and are offset by its corner.
  const int32_t sl = Round(src[0] * w), st = Round(src[1] * h), sr = Round(src[2] * w), sb = Round(src[3] * h);
  const int32_t dl = Round(dst[0] * rect.w) + rect.x, dt = Round(dst[1] * rect.h) + rect.y;
  const int32_t dr = Round(dst[2] * rect.w) + rect.x, db = Round(dst[3] * rect.h) + rect.y;
  g_Device->Present({sl, st, sr - sl, sb - st}, {dl, dt, dr - dl, db - dt});
}

}  // namespace

namespace {
std::function<void(int32_t)> g_TransitionWatcher;
}  // namespace

void SetTransitionWatcher(std::function<void(int32_t)> watcher) { g_TransitionWatcher = std::move(watcher); }

bool PresentFrame(int32_t kind) {
  if (!g_Device) return false;
  ProcessWindowNews();
  const platform::GfxRect dest = DrawingRectangle();
  if (kind < 1 || kind > 13) {
    // Without a transition, a failed present triggers a device reset, and the frame still counts
    // as presented.
    if (!g_Device->Present({0, 0, g_DrawingWidth, g_DrawingHeight}, dest)) ResetDevice();
    return true;
  }
  for (int32_t i = 1; i <= 80; ++i) {
    // With synchronization on, every swap already waits for the blank.
    if (!g_Synchronization) WaitVerticalBlank();
    const RTransitionStep s = TransitionStep(kind, i);
    PresentFractions(s.source, s.dest, dest);
    // The watcher hears each step number, 1 to 80, after that step is presented.
    if (g_TransitionWatcher) g_TransitionWatcher(i);
  }
  const double full[4] = {0, 0, 1, 1};
  // A last whole present makes sure the full image ends up on screen whatever the kind.
  PresentFractions(full, full, dest);
  return true;
}

bool RePresent() {
  if (!g_Device) return false;
  return g_Device->Present({0, 0, g_DrawingWidth, g_DrawingHeight}, DrawingRectangle());
}

CBitmap32 Capture(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!g_Device) return {};
  x = std::max(0, x);
  y = std::max(0, y);
  // The start is clamped to 0 and the size trimmed to the drawing area; for example, x = 600 and
  // width = 100 on a 640-wide area give width 40. Nothing left gives an empty bitmap.
  width = std::min<int64_t>(width, static_cast<int64_t>(g_DrawingWidth) - x);
  height = std::min<int64_t>(height, static_cast<int64_t>(g_DrawingHeight) - y);
  if (width <= 0 || height <= 0) return {};
  std::vector<uint32_t> pixels;
  if (!g_Device->ReadPixels(0, {x, y, width, height}, pixels)) return {};
  CBitmap32 out = CBitmap32::Uninitialized(width, height);
  std::copy(pixels.begin(), pixels.end(), out.Pixels());
  return out;
}

int32_t GetPixel(int32_t x, int32_t y) {
  CBitmap32 b = Capture(x, y, 1, 1);
  if (!b.Exists()) return 0;
  // An unreadable pixel gives 0; otherwise the pixel word is turned back into a language colour.
  return LanguageColor(b.At(0, 0));
}

namespace {

void SetRequestedMode(bool requested, int32_t depth) {
  if (!requested || !g_Device) return;
  static constexpr int32_t kWidths[] = {0, 320, 640, 800, 1024, 1280, 1600};
  static constexpr int32_t kHeights[] = {0, 240, 480, 600, 768, 1024, 1200};
  static constexpr int32_t kRates[] = {0, 60, 70, 85, 100, 120};
  platform::DisplayMode m;
  // Codes index the tables only when the settings ask for a mode change; 0 or an out-of-range code
  // leaves that field of the mode at its default.
  const int32_t r = g_Settings.changeDisplayMode ? g_Settings.resolutionCode : 0;
  const int32_t f = g_Settings.changeDisplayMode ? g_Settings.frequencyCode : 0;
  if (r >= 1 && r <= 6) m.width = kWidths[r], m.height = kHeights[r];
  if (f >= 1 && f <= 5) m.frequency = kRates[f];
  m.bitsPerPixel = depth;
  g_Device->SetDisplayMode(m, false);
}

}  // namespace

bool PrepareDisplay() {
  // The window exists with the device here, so it is made first and the
  // settings are applied to it right after.
  g_RenderState.interpolation = g_Settings.interpolate;
  // The device starts at 640x480; the window and room setup resize it later.
  if (!CreateDevice(640, 480, g_Settings.vsync)) return false;
  int32_t depth = 0;
  if (g_Settings.changeDisplayMode) {
    // Colour depth codes other than 1 or 2 leave the depth at 0.
    if (g_Settings.colorDepthCode == 1) depth = 16;
    if (g_Settings.colorDepthCode == 2) depth = 32;
    SetRequestedMode(true, depth);
  }
  BeginWindowSetup();
  AttachGameWindow();
  // The two region calls run with g_Window.updating set.
  g_Window.updating = true;
  SetRegionSize(8, 8, true);
  SetRegionScale(g_Settings.scaling / 100.0, true);
  g_Window.updating = false;
  WindowSetSizeable(g_Settings.sizeable);
  WindowSetStayOnTop(g_Settings.stayOnTop);
  WindowSetColor(g_Settings.windowColor);
  WindowSetShowBorder(!g_Settings.noBorder);
  WindowSetShowIcons(!g_Settings.noCaptionButtons);
  WindowSetFullScreen(g_Settings.fullScreen);
  if (g_Device) g_Device->SetCursor(g_Settings.showCursor ? platform::CursorShape::Arrow : platform::CursorShape::None);
  // Nothing is drawn yet: the first room paints the window as it adapts it.
  EndWindowSetup(false);
  ApplyRenderState();
  BeginFrame();
  return true;
}

namespace {
std::vector<RScreenshot> g_Screenshots;
}  // namespace

void SetScreenshots(std::vector<RScreenshot> shots) { g_Screenshots = std::move(shots); }

CBitmap32 CaptureWindow() {
  if (!g_Device) return {};
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!g_Device->ReadWindow(pixels, w, h) || w <= 0 || h <= 0) return {};
  CBitmap32 out = CBitmap32::Uninitialized(w, h);
  std::copy(pixels.begin(), pixels.end(), out.Pixels());
  return out;
}

void TakeScreenshots(int64_t step) {
  for (RScreenshot& s : g_Screenshots)
    if (s.step == step && !s.saved) {
      s.reached = true;
      // A shot is tried only for its own step and only while unsaved; a failed save leaves it
      // unsaved, so it is tried again if that step comes round once more.
      s.saved = SaveImageFile(CaptureWindow(), s.file);
    }
}

std::vector<RScreenshot> UnsavedScreenshots() {
  std::vector<RScreenshot> out;
  for (const RScreenshot& s : g_Screenshots)
    if (!s.saved) out.push_back(s);
  return out;
}

namespace {

platform::DisplayMode CurrentMode() {
  platform::DisplayMode m;
  if (g_Device && g_Device->CurrentDisplayMode(m)) return m;
  int w = 1024, h = 768;
  platform::UI().DesktopSize(w, h);
  // Without a device the desktop size is reported with 32 bits and 60 Hz.
  return {w, h, 32, 60};
}

}  // namespace

int32_t DisplayGetWidth() { return CurrentMode().width; }
int32_t DisplayGetHeight() { return CurrentMode().height; }
int32_t DisplayGetColorDepth() { return CurrentMode().bitsPerPixel; }
int32_t DisplayGetFrequency() { return CurrentMode().frequency; }

bool DisplaySetMode(int32_t width, int32_t height, int32_t frequency, int32_t depth) {
  if (!g_Device) return false;
  const bool ok = g_Device->SetDisplayMode({width, height, depth, frequency}, false);
  // Refused or not, the device starts afresh on the display as it is now.
  ResetDevice();
  return ok;
}

bool DisplayTestMode(int32_t width, int32_t height, int32_t frequency, int32_t depth) {
  // Test mode only asks the device whether the mode would work, so no reset follows.
  return g_Device && g_Device->SetDisplayMode({width, height, depth, frequency}, true);
}

void DisplayRestoreMode() {
  if (!g_Device) return;
  g_Device->RestoreDisplayMode();
  ResetDevice();
}
