// The game window: border, caption buttons, full screen, stay on top,
// size and position; the region (the logical size of the drawing) and how
// it is scaled into the client area; the port-mapping table of the views;
// and the mappings between window pixels, region and room coordinates.
//
// Window coordinates here are pixels of the client area (0, 0 at its
// top-left corner), as the input layer keeps the mouse.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Platform_Graphics.h"

// The cursor code of no cursor; 0 is the default arrow, the other negative
// codes are the shapes of the cursor constants.
constexpr int32_t kCursorNone = -1;

struct RWindowState {
  bool showBorder = true;
  bool showIcons = true;
  bool fullScreen = false;
  bool sizeable = true;
  bool stayOnTop = false;
  bool visible = true;
  int32_t clientLeft = 100;
  int32_t clientTop = 100;
  int32_t clientWidth = 640;
  int32_t clientHeight = 480;
  int32_t regionWidth = 640;
  int32_t regionHeight = 480;
  double regionScale = 1.0;  // > 0 fixed, 0 stretch, < 0 fit keeping the aspect
  int32_t borderWidth = 8;
  int32_t borderHeight = 32;
  bool updating = false;
  // The window is being set up: changes collect in this state and go to
  // the device's window together when the setting up ends.
  bool settingUp = false;
  int32_t color = 0;        // the colour around the drawing rectangle (BGR)
  int32_t cursor = 0;       // the game's cursor code (kCursorNone, 0 the arrow, ...)
  std::string caption;
};
extern RWindowState g_Window;

struct RPortMapping {
  bool used = false;
  double viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
  double portX = 0, portY = 0, portWidth = 0, portHeight = 0;
  double angle = 0;
};
constexpr int32_t kPortMappings = 32;
extern std::array<RPortMapping, kPortMappings> g_PortMappings;
extern int32_t g_PortMappingCount;

void SetPortMapping(int32_t index, double viewX, double viewY, double viewWidth, double viewHeight, double portX,
                    double portY, double portWidth, double portHeight, double angle);
void RemovePortMapping(int32_t index);
void ClearPortMappings();

// The rectangle of the client area that shows the region.
platform::GfxRect DrawingRectangle();

// The window functions. Each applies the style to the device's window
// when there is one; without a device only the state changes.
void AttachGameWindow();
// Setting up the attached window: the style, size, place and visibility
// set in between reach the device's window once, at the end (one resize
// and, when `paint`, one picture) instead of after each change.
void BeginWindowSetup();
void EndWindowSetup(bool paint);
void WindowSetVisible(bool visible);
void WindowSetFullScreen(bool fullScreen);
void WindowSetShowBorder(bool show);
void WindowSetShowIcons(bool show);
void WindowSetStayOnTop(bool onTop);
void WindowSetSizeable(bool sizeable);
// The caption (Windows-1252 text).
void WindowSetCaption(const std::string& caption);
// The cursor over the window, by the game's cursor code; also whether the
// splash and message windows show the cursor (all but kCursorNone do).
void WindowSetCursor(int32_t cursor);
void WindowSetColor(int32_t color);
void WindowSetPosition(int32_t left, int32_t top);
void WindowSetSize(int32_t width, int32_t height);
void WindowSetRectangle(int32_t left, int32_t top, int32_t width, int32_t height);
void WindowCenter();
void WindowDefault();
// The client area's position on the screen and its size, as the window
// system has it (full screen: the screen).
platform::GfxRect WindowClientRect();
void SetRegionSize(int32_t width, int32_t height, bool adapt);
void SetRegionScale(double scale, bool adapt);
// The smallest outer size a user resize may give (the resize limit).
void ResizeLimit(int32_t& outerWidth, int32_t& outerHeight);
// The window system resized the window: remember it and repaint.
void WindowResized();
// Fills the client area around the drawing rectangle and re-presents.
void PaintWindow();
// Handles the window news (resize, expose) gathered by the device.
void ProcessWindowNews();
bool WindowIsActive();

// Window pixel to region point.
void WindowToRegion(int32_t windowX, int32_t windowY, int32_t& regionX, int32_t& regionY);
// Region point to window pixel (where the mouse is placed).
void RegionToWindow(int32_t regionX, int32_t regionY, int32_t& windowX, int32_t& windowY);
// Room point to region point through mapping entry `entry`.
void RoomToPort(int32_t entry, double x, double y, int32_t& portX, int32_t& portY);
// Window pixel to room point through mapping entry `entry`.
void WindowToRoomThrough(int32_t entry, int32_t windowX, int32_t windowY, int32_t& roomX, int32_t& roomY);
// The room position of a window pixel over the views (mouse_x, mouse_y).
// Always true: a position outside every view is mapped through the
// lowest-numbered view in use.
bool MapWindowToRoom(int32_t windowX, int32_t windowY, double& roomX, double& roomY);

// The mouse: in window pixels, as the input messages left it; on the
// screen (the client area's position added, unless the window system
// knows better). Setting moves the system mouse and takes the new
// position at once.
void WindowMousePosition(int32_t& x, int32_t& y);
void WindowMouseSet(int32_t x, int32_t y);
void DisplayMousePosition(int32_t& x, int32_t& y);
void DisplayMouseSet(int32_t x, int32_t y);
// The room position of the mouse through mapping entry `entry` (the region
// position when the entry is not in use or its port has no size).
void ViewMousePosition(int32_t entry, int32_t& roomX, int32_t& roomY);
// Places the mouse at a room point as seen through entry `entry`; nothing
// when the entry is not in use or its view has no size.
void PlaceMouseAtViewRoom(int32_t entry, double x, double y);
// Places the mouse at a room point through the first entry in use, or at
// that region point when no entry is in use.
void PlaceMouseAtRoom(double x, double y);

// The view being drawn (view_current); 0 outside the drawing of a view.
extern int32_t g_ViewCurrent;
