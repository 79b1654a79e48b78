// The display, window, mouse and screen functions of the language. Each
// converts its arguments, makes one call into the display (Graphics_D3D),
// the game window (Graphics_Window) or the room drawing, and returns what
// that call answers. None of them reports an error: a display mode that
// cannot be set shows only in the result.
#include "graphics/Function_Window.h"

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "run/Input_State.h"
#include "run/Run_Main.h"

namespace {

using args::Flag;
using args::Int;
using args::Real;
using args::Return;
using args::ReturnFlag;

// -- display ------------------------------------------------------------------

void F_DisplayGetWidth(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { Return(result, DisplayGetWidth()); }
// The display getters return the DisplayGet* values unchanged.
void F_DisplayGetHeight(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  Return(result, DisplayGetHeight());
}
void F_DisplayGetColorDepth(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  Return(result, DisplayGetColorDepth());
}
void F_DisplayGetFrequency(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  Return(result, DisplayGetFrequency());
}
void F_DisplaySetSize(CInstance*, CInstance*, int32_t, RValue& result, RValue* a) {
  // DisplaySetMode takes width, height, frequency and colour depth in that order. Each
  // single-setting function passes 0 in the slots it does not set, and hands back whether the call
  // succeeded as a flag.
  ReturnFlag(result, DisplaySetMode(Int(a[0]), Int(a[1]), 0, 0));
}
void F_DisplaySetColorDepth(CInstance*, CInstance*, int32_t, RValue& result, RValue* a) {
  // Colour depth is the fourth DisplaySetMode slot.
  ReturnFlag(result, DisplaySetMode(0, 0, 0, Int(a[0])));
}
void F_DisplaySetFrequency(CInstance*, CInstance*, int32_t, RValue& result, RValue* a) {
  // Frequency is the third DisplaySetMode slot.
  ReturnFlag(result, DisplaySetMode(0, 0, Int(a[0]), 0));
}
void F_DisplaySetAll(CInstance*, CInstance*, int32_t, RValue& result, RValue* a) {
  ReturnFlag(result, DisplaySetMode(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3])));
}
void F_DisplayTestAll(CInstance*, CInstance*, int32_t, RValue& result, RValue* a) {
  // Takes the same four values in the same order as display_set_all, but passes them to
  // DisplayTestMode, and hands back its answer as a flag.
  ReturnFlag(result, DisplayTestMode(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3])));
}
// Hands back no result.
void F_DisplayReset(CInstance*, CInstance*, int32_t, RValue&, RValue*) { DisplayRestoreMode(); }

void F_DisplayMouseGetX(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  // The position is read in full but only x is handed back, so reading x and then y takes two
  // separate calls.
  int32_t x = 0, y = 0;
  DisplayMousePosition(x, y);
  Return(result, x);
}
void F_DisplayMouseGetY(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  int32_t x = 0, y = 0;
  DisplayMousePosition(x, y);
  Return(result, y);
}
// Passes integer display coordinates, converted with Int.
void F_DisplayMouseSet(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { DisplayMouseSet(Int(a[0]), Int(a[1])); }

// -- the window -----------------------------------------------------------------

void F_WindowSetVisible(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetVisible(Flag(a[0])); }
void F_WindowGetVisible(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  // The window getters read the fields stored in g_Window rather than querying the window.
  ReturnFlag(result, g_Window.visible);
}
void F_WindowSetFullScreen(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetFullScreen(Flag(a[0])); }
void F_WindowGetFullScreen(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  ReturnFlag(result, g_Window.fullScreen);
}
void F_WindowSetShowBorder(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetShowBorder(Flag(a[0])); }
void F_WindowGetShowBorder(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  ReturnFlag(result, g_Window.showBorder);
}
void F_WindowSetShowIcons(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetShowIcons(Flag(a[0])); }
void F_WindowGetShowIcons(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  ReturnFlag(result, g_Window.showIcons);
}
void F_WindowSetStayOnTop(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetStayOnTop(Flag(a[0])); }
void F_WindowGetStayOnTop(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  ReturnFlag(result, g_Window.stayOnTop);
}
void F_WindowSetSizeable(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetSizeable(Flag(a[0])); }
void F_WindowGetSizeable(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  ReturnFlag(result, g_Window.sizeable);
}
// The caption is taken with args::Text and handed back with ReturnText.
void F_WindowSetCaption(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetCaption(args::Text(a[0])); }
void F_WindowGetCaption(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  args::ReturnText(result, g_Window.caption);
}
void F_WindowSetCursor(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetCursor(Int(a[0])); }
// The cursor and colour getters hand back the stored g_Window fields as numbers.
void F_WindowGetCursor(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { Return(result, g_Window.cursor); }
void F_WindowSetColor(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetColor(Int(a[0])); }
void F_WindowGetColor(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { Return(result, g_Window.color); }
void F_WindowSetPosition(CInstance*, CInstance*, int32_t, RValue&, RValue* a) {
  WindowSetPosition(Int(a[0]), Int(a[1]));
}
void F_WindowSetSize(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowSetSize(Int(a[0]), Int(a[1])); }
void F_WindowSetRectangle(CInstance*, CInstance*, int32_t, RValue&, RValue* a) {
  WindowSetRectangle(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]));
}
void F_WindowCenter(CInstance*, CInstance*, int32_t, RValue&, RValue*) { WindowCenter(); }
void F_WindowDefault(CInstance*, CInstance*, int32_t, RValue&, RValue*) { WindowDefault(); }
// Each position and size getter calls WindowClientRect again and keeps one field of it.
void F_WindowGetX(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { Return(result, WindowClientRect().x); }
void F_WindowGetY(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { Return(result, WindowClientRect().y); }
void F_WindowGetWidth(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  Return(result, WindowClientRect().w);
}
void F_WindowGetHeight(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  Return(result, WindowClientRect().h);
}
void F_WindowSetRegionSize(CInstance*, CInstance*, int32_t, RValue&, RValue* a) {
  // The first two arguments are integer sizes and the third is converted with Flag; the region
  // scale setter pairs a real scale with a flag in the same way.
  SetRegionSize(Int(a[0]), Int(a[1]), Flag(a[2]));
}
void F_WindowGetRegionWidth(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  Return(result, g_Window.regionWidth);
}
void F_WindowGetRegionHeight(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  Return(result, g_Window.regionHeight);
}
void F_WindowSetRegionScale(CInstance*, CInstance*, int32_t, RValue&, RValue* a) {
  SetRegionScale(Real(a[0]), Flag(a[1]));
}
void F_WindowGetRegionScale(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  Return(result, g_Window.regionScale);
}

// -- the mouse in window and room coordinates -----------------------------------

void F_WindowMouseGetX(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  int32_t x = 0, y = 0;
  // Window coordinates arrive as integers, and, like the display mouse, x and y come from separate
  // calls.
  WindowMousePosition(x, y);
  Return(result, x);
}
void F_WindowMouseGetY(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  int32_t x = 0, y = 0;
  WindowMousePosition(x, y);
  Return(result, y);
}
void F_WindowMouseSet(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { WindowMouseSet(Int(a[0]), Int(a[1])); }

void F_WindowViewMouseGetX(CInstance*, CInstance*, int32_t, RValue& result, RValue* a) {
  // a[0] selects the view whose coordinates are wanted.
  int32_t x = 0, y = 0;
  ViewMousePosition(Int(a[0]), x, y);
  Return(result, x);
}
void F_WindowViewMouseGetY(CInstance*, CInstance*, int32_t, RValue& result, RValue* a) {
  int32_t x = 0, y = 0;
  ViewMousePosition(Int(a[0]), x, y);
  Return(result, y);
}
void F_WindowViewMouseSet(CInstance*, CInstance*, int32_t, RValue&, RValue* a) {
  // Takes a view index and a room position as reals.
  PlaceMouseAtViewRoom(Int(a[0]), Real(a[1]), Real(a[2]));
}

void F_WindowViewsMouseGetX(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  // Room coordinates across the views arrive as reals, not integers.
  double x = 0, y = 0;
  MouseRoomPosition(x, y);
  Return(result, x);
}
void F_WindowViewsMouseGetY(CInstance*, CInstance*, int32_t, RValue& result, RValue*) {
  double x = 0, y = 0;
  MouseRoomPosition(x, y);
  Return(result, y);
}
void F_WindowViewsMouseSet(CInstance*, CInstance*, int32_t, RValue&, RValue* a) {
  // Places the mouse at a room position without naming a view.
  PlaceMouseAtRoom(Real(a[0]), Real(a[1]));
}

// -- drawing control and the screen ---------------------------------------------

void F_SetSynchronization(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { SetSynchronization(Flag(a[0])); }
// Writes g_AutomaticDraw directly, with no call into the window or display.
void F_SetAutomaticDraw(CInstance*, CInstance*, int32_t, RValue&, RValue* a) { g_AutomaticDraw = Flag(a[0]); }
void F_ScreenRedraw(CInstance*, CInstance*, int32_t, RValue&, RValue*) { ScreenRedraw(); }
// screen_refresh calls RePresent, whereas screen_redraw calls ScreenRedraw.
void F_ScreenRefresh(CInstance*, CInstance*, int32_t, RValue&, RValue*) { RePresent(); }
void F_ScreenWaitVsync(CInstance*, CInstance*, int32_t, RValue&, RValue*) { WaitVerticalBlank(); }

}  // namespace

// Each count is the highest argument index the handler reads plus one; window_view_mouse_set, for
// example, reads a[0] to a[2] and is registered with 3.
void RegisterWindowFunctions() {
  RegisterFunction("display_get_width", F_DisplayGetWidth, 0);
  RegisterFunction("display_get_height", F_DisplayGetHeight, 0);
  RegisterFunction("display_get_colordepth", F_DisplayGetColorDepth, 0);
  RegisterFunction("display_get_frequency", F_DisplayGetFrequency, 0);
  RegisterFunction("display_set_size", F_DisplaySetSize, 2);
  RegisterFunction("display_set_colordepth", F_DisplaySetColorDepth, 1);
  RegisterFunction("display_set_frequency", F_DisplaySetFrequency, 1);
  RegisterFunction("display_set_all", F_DisplaySetAll, 4);
  RegisterFunction("display_test_all", F_DisplayTestAll, 4);
  RegisterFunction("display_reset", F_DisplayReset, 0);
  RegisterFunction("display_mouse_get_x", F_DisplayMouseGetX, 0);
  RegisterFunction("display_mouse_get_y", F_DisplayMouseGetY, 0);
  RegisterFunction("display_mouse_set", F_DisplayMouseSet, 2);
  RegisterFunction("window_set_visible", F_WindowSetVisible, 1);
  RegisterFunction("window_get_visible", F_WindowGetVisible, 0);
  RegisterFunction("window_set_fullscreen", F_WindowSetFullScreen, 1);
  RegisterFunction("window_get_fullscreen", F_WindowGetFullScreen, 0);
  RegisterFunction("window_set_showborder", F_WindowSetShowBorder, 1);
  RegisterFunction("window_get_showborder", F_WindowGetShowBorder, 0);
  RegisterFunction("window_set_showicons", F_WindowSetShowIcons, 1);
  RegisterFunction("window_get_showicons", F_WindowGetShowIcons, 0);
  RegisterFunction("window_set_stayontop", F_WindowSetStayOnTop, 1);
  RegisterFunction("window_get_stayontop", F_WindowGetStayOnTop, 0);
  RegisterFunction("window_set_sizeable", F_WindowSetSizeable, 1);
  RegisterFunction("window_get_sizeable", F_WindowGetSizeable, 0);
  RegisterFunction("window_set_caption", F_WindowSetCaption, 1);
  RegisterFunction("window_get_caption", F_WindowGetCaption, 0);
  RegisterFunction("window_set_cursor", F_WindowSetCursor, 1);
  RegisterFunction("window_get_cursor", F_WindowGetCursor, 0);
  RegisterFunction("window_set_color", F_WindowSetColor, 1);
  RegisterFunction("window_get_color", F_WindowGetColor, 0);
  RegisterFunction("window_set_position", F_WindowSetPosition, 2);
  RegisterFunction("window_set_size", F_WindowSetSize, 2);
  RegisterFunction("window_set_rectangle", F_WindowSetRectangle, 4);
  RegisterFunction("window_center", F_WindowCenter, 0);
  RegisterFunction("window_default", F_WindowDefault, 0);
  RegisterFunction("window_get_x", F_WindowGetX, 0);
  RegisterFunction("window_get_y", F_WindowGetY, 0);
  RegisterFunction("window_get_width", F_WindowGetWidth, 0);
  RegisterFunction("window_get_height", F_WindowGetHeight, 0);
  RegisterFunction("window_set_region_size", F_WindowSetRegionSize, 3);
  RegisterFunction("window_get_region_width", F_WindowGetRegionWidth, 0);
  RegisterFunction("window_get_region_height", F_WindowGetRegionHeight, 0);
  RegisterFunction("window_set_region_scale", F_WindowSetRegionScale, 2);
  RegisterFunction("window_get_region_scale", F_WindowGetRegionScale, 0);
  RegisterFunction("window_mouse_get_x", F_WindowMouseGetX, 0);
  RegisterFunction("window_mouse_get_y", F_WindowMouseGetY, 0);
  RegisterFunction("window_mouse_set", F_WindowMouseSet, 2);
  RegisterFunction("window_view_mouse_get_x", F_WindowViewMouseGetX, 1);
  RegisterFunction("window_view_mouse_get_y", F_WindowViewMouseGetY, 1);
  RegisterFunction("window_view_mouse_set", F_WindowViewMouseSet, 3);
  RegisterFunction("window_views_mouse_get_x", F_WindowViewsMouseGetX, 0);
  RegisterFunction("window_views_mouse_get_y", F_WindowViewsMouseGetY, 0);
  RegisterFunction("window_views_mouse_set", F_WindowViewsMouseSet, 2);
  RegisterFunction("set_synchronization", F_SetSynchronization, 1);
  RegisterFunction("set_automatic_draw", F_SetAutomaticDraw, 1);
  RegisterFunction("screen_redraw", F_ScreenRedraw, 0);
  RegisterFunction("screen_refresh", F_ScreenRefresh, 0);
  RegisterFunction("screen_wait_vsync", F_ScreenWaitVsync, 0);
}
