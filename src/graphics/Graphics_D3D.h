// The drawing device as the engine sees it: the back buffer and its drawing
// size, the render state that survives device resets, the view transform of
// a room rectangle, the frame's begin and present steps with the room
// transitions, and capture of the back buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform_Graphics.h"
#include "resources/Graphics_Bitmap32.h"

// The render state kept across device creation and resets; the functions
// that change it apply it at once.
struct RRenderStateMemory {
  bool interpolation = true;
  bool textureBlending = true;
  bool textureRepeat = false;
  bool hiddenSurfaceRemoval = true;
  bool perspective = true;
  bool lighting = false;
  bool smoothShading = true;
  bool fogEnabled = false;
  int32_t fogColor = 0;
  double fogStart = 0.0;
  double fogEnd = 1.0;
  bool culling = false;
  int32_t sourceBlend = 5;
  int32_t destBlend = 6;
};
extern RRenderStateMemory g_RenderState;
// Depth of the vertices of image drawing (0 in 2D mode).
extern double g_DrawDepth;
// The 3D mode of the 3D drawing functions.
extern bool g_Mode3D;

// The device, or nothing before it is created and after it is released.
platform::IGraphicsDevice* Device();

// Creates the window and the device with a drawing size of width x height
// (clipped to the screen); shows the failure message and returns false
// when that is impossible.
bool CreateDevice(int32_t width, int32_t height, bool synchronization);
// Releases the device and the window, restoring the display mode.
void ReleaseDevice();
// Re-reads the display, frees the surfaces and re-applies the render state.
bool ResetDevice();

int32_t DrawingWidth();
int32_t DrawingHeight();
void SetDrawingSize(int32_t width, int32_t height);
// Screen size of the display the window is on (the desktop size headless).
void ScreenSize(int32_t& width, int32_t& height);

void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Maps the room rectangle, turned by `angle` degrees, onto the viewport:
// orthographic, or in 3D mode with perspective on, in perspective.
void SetViewTransform(double x, double y, double width, double height, double angle);
// The same construction with the kind of projection chosen, leaving the
// remembered view state alone (the 3D projection functions).
void SetViewTransformOf(double x, double y, double width, double height, double angle, bool perspective);
// The view and projection matrices in the classic form (row vectors,
// v' = v x M, 16 entries row by row); a null pointer keeps that matrix.
void SetViewAndProjection(const double* view, const double* projection);
void CurrentViewAndProjection(double* view, double* projection);
// The viewport and view transform last set, so that a render-target switch
// can put them back.
struct RViewState {
  int32_t viewport[4] = {0, 0, 640, 480};
  double view[5] = {0, 0, 640, 480, 0};
};
RViewState CurrentViewState();
void RestoreViewState(const RViewState& state);
// Sends the render-state memory to the device.
void ApplyRenderState();
// The device state for image drawing: the memory with clamped addressing.
platform::RenderState QuadRenderState();

bool BeginFrame();
// Shows the frame in the window's drawing rectangle, with transition kinds
// 1 to 13. False without a device.
bool PresentFrame(int32_t kind);
// Called after each present of a transition with its number (1 to 80), so
// that a test can look at the frames in between.
void SetTransitionWatcher(std::function<void(int32_t)> watcher);
// Shows the back buffer again without ending the frame.
bool RePresent();
// Blocks until the next vertical blank (an estimate from the refresh rate).
void WaitVerticalBlank();
// Whether every present waits for the vertical blank.
void SetSynchronization(bool synchronization);
bool Synchronization();
// Presents never wait: transitions run at once and vertical-blank waits
// return at once (fast headless runs).
void SetPresentsWait(bool wait);

// A copy of a rectangle of the back buffer, cut to the drawing size; an
// empty bitmap when nothing is left or it cannot be read.
CBitmap32 Capture(int32_t x, int32_t y, int32_t width, int32_t height);
// The colour (blue in the high byte, red in the low) of a back-buffer pixel;
// 0 when it cannot be read.
int32_t GetPixel(int32_t x, int32_t y);

// The room transition rectangles of step i (1 to 80) of kind 1 to 13, as
// fractions (left, top, right, bottom) of the drawing size and rectangle.
struct RTransitionStep {
  double source[4];
  double dest[4];
};
RTransitionStep TransitionStep(int32_t kind, int32_t i);

// Display modes: the current mode's width, height, colour depth and
// frequency; setting or testing a mode, where arguments of 0 or less keep
// that part; going back to the desktop's mode. Setting and going back
// reset the device, also when the mode was refused.
int32_t DisplayGetWidth();
int32_t DisplayGetHeight();
int32_t DisplayGetColorDepth();
int32_t DisplayGetFrequency();
bool DisplaySetMode(int32_t width, int32_t height, int32_t frequency, int32_t depth);
bool DisplayTestMode(int32_t width, int32_t height, int32_t frequency, int32_t depth);
void DisplayRestoreMode();

// The start-up preparation of the display from the game settings; false
// when start-up must stop.
bool PrepareDisplay();

// Screenshots of a run: after step `step` (0: once the first room has
// started, before any step) the window's picture is saved as a PNG file.
struct RScreenshot {
  int64_t step = 0;
  std::string file;
  bool reached = false;
  bool saved = false;
};
void SetScreenshots(std::vector<RScreenshot> shots);
void TakeScreenshots(int64_t step);
// The screenshots that were asked for and never saved, because their step
// was never reached or the file could not be written.
std::vector<RScreenshot> UnsavedScreenshots();
// What the window shows now; empty without a device.
CBitmap32 CaptureWindow();
