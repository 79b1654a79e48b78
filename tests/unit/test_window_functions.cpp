// The display, window, mouse and screen functions of the language: the
// mouse mapped through zoomed and rotated views and back, the region and
// its scale, the cursor, and arguments no window could take. The tests
// without a device work on the window state alone; the Gfx tests have the
// real device on SDL's offscreen display (1024 x 768, one mode).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "lang_util.h"
#include "run/Input_State.h"
#include "run/Run_Main.h"

using namespace lang_test;

namespace {

// The functions of the display, the window, the mouse and the screen.
const char* const kWindowFunctions[] = {
    "display_get_width",       "display_get_height",       "display_get_colordepth",  "display_get_frequency",
    "display_set_size",        "display_set_colordepth",   "display_set_frequency",   "display_set_all",
    "display_test_all",        "display_reset",            "display_mouse_get_x",     "display_mouse_get_y",
    "display_mouse_set",       "window_set_visible",       "window_get_visible",      "window_set_fullscreen",
    "window_get_fullscreen",   "window_set_showborder",    "window_get_showborder",   "window_set_showicons",
    "window_get_showicons",    "window_set_stayontop",     "window_get_stayontop",    "window_set_sizeable",
    "window_get_sizeable",     "window_set_caption",       "window_get_caption",      "window_set_cursor",
    "window_get_cursor",       "window_set_color",         "window_get_color",        "window_set_position",
    "window_set_size",         "window_set_rectangle",     "window_center",           "window_default",
    "window_get_x",            "window_get_y",             "window_get_width",        "window_get_height",
    "window_set_region_size",  "window_get_region_width",  "window_get_region_height", "window_set_region_scale",
    "window_get_region_scale", "window_mouse_get_x",       "window_mouse_get_y",      "window_mouse_set",
    "window_view_mouse_get_x", "window_view_mouse_get_y",  "window_view_mouse_set",   "window_views_mouse_get_x",
    "window_views_mouse_get_y", "window_views_mouse_set",  "set_synchronization",     "set_automatic_draw",
    "screen_redraw",           "screen_refresh",           "screen_wait_vsync",
};

class WindowFunctions : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    LanguageTest::TearDown();
  }
  static void Reset() {
    g_Window = RWindowState{};
    ClearPortMappings();
    g_Input = CInputState{};
    g_AutomaticDraw = true;
    SetSynchronization(false);
  }
  double Real(const std::string& expression) { return Value("return " + expression + ";").real; }

  // Calls every function of the list with all its arguments set to `v`.
  static void CallAllWith(double v) {
    for (const char* name : kWindowFunctions) {
      const std::optional<int32_t> id = FindFunction(name);
      ASSERT_TRUE(id) << name;
      const int32_t count = FunctionArgCount(*id);
      std::vector<RValue> arguments(kMaxArguments);
      for (int32_t i = 0; i < count; ++i) arguments[static_cast<size_t>(i)] = RValue(v);
      RValue result;
      FunctionHandler(*id)(nullptr, nullptr, count, result, arguments.data());
    }
  }
};

// A 640 x 240 window showing two views side by side: view 0 shows the room
// rectangle (100, 50, 160, 120) twice as large in the port (0, 0, 320, 240);
// view 1 shows (1000, 1000, 120, 120) turned by 90 degrees, twice as large
// in the port (320, 0, 240, 240).
void TwoViews() {
  g_Window.clientWidth = g_Window.regionWidth = 640;
  g_Window.clientHeight = g_Window.regionHeight = 240;
  SetPortMapping(0, 100, 50, 160, 120, 0, 0, 320, 240, 0);
  SetPortMapping(1, 1000, 1000, 120, 120, 320, 0, 240, 240, 90);
}

TEST_F(WindowFunctions, MouseThroughAZoomedAndARotatedView) {
  TwoViews();
  struct Case {
    int wx, wy;
    double view0x, view0y, view1x, view1y;  // through each view
    double roomX, roomY;                    // over the views
  } cases[] = {
      // In the left port: view 1 maps it outside its rectangle.
      {64, 48, 132, 74, 1096, 872, 132, 74},
      {65, 49, 132, 74, 1096, 872, 132, 74},  // 132.5 and 74.5 round to even
      // In the right port: the turned view. A step right in the window is a
      // step down in the room, a step down one to the left.
      {440, 180, 320, 140, 1030, 1060, 1030, 1060},
      {400, 40, 300, 70, 1100, 1040, 1100, 1040},
      // Beyond both ports: mapped through the lowest-numbered view.
      {630, 230, 415, 165, 1005, 1155, 415, 165},
  };
  for (const Case& c : cases) {
    Value("window_mouse_set(" + std::to_string(c.wx) + ", " + std::to_string(c.wy) + ");");
    const std::string at = std::to_string(c.wx) + "," + std::to_string(c.wy);
    EXPECT_EQ(Real("window_mouse_get_x()"), c.wx) << at;
    EXPECT_EQ(Real("window_mouse_get_y()"), c.wy) << at;
    EXPECT_EQ(Real("window_view_mouse_get_x(0)"), c.view0x) << at;
    EXPECT_EQ(Real("window_view_mouse_get_y(0)"), c.view0y) << at;
    EXPECT_EQ(Real("window_view_mouse_get_x(1)"), c.view1x) << at;
    EXPECT_EQ(Real("window_view_mouse_get_y(1)"), c.view1y) << at;
    EXPECT_EQ(Real("window_views_mouse_get_x()"), c.roomX) << at;
    EXPECT_EQ(Real("window_views_mouse_get_y()"), c.roomY) << at;
    // mouse_x and mouse_y are the same room position.
    EXPECT_EQ(Real("mouse_x"), c.roomX) << at;
    EXPECT_EQ(Real("mouse_y"), c.roomY) << at;
  }
}

TEST_F(WindowFunctions, PlacingTheMouseAtARoomPositionThroughTheViews) {
  TwoViews();
  SetPortMapping(3, 0, 0, 0, 0, 0, 0, 10, 10, 0);  // a view of no size
  struct Case {
    const char* call;
    int wx, wy;  // where the mouse is afterwards; it starts at (7, 9)
  } cases[] = {
      {"window_view_mouse_set(0, 132, 74)", 64, 48},
      {"window_view_mouse_set(1, 1030, 1060)", 440, 180},
      {"window_view_mouse_set(1, 1100, 1040)", 400, 40},
      // Through the first view in use, whichever view shows the point.
      {"window_views_mouse_set(320, 140)", 440, 180},
      // Views not in use or of no size leave the mouse where it is.
      {"window_view_mouse_set(2, 132, 74)", 7, 9},
      {"window_view_mouse_set(3, 132, 74)", 7, 9},
      {"window_view_mouse_set(-1, 132, 74)", 7, 9},
      {"window_view_mouse_set(100, 132, 74)", 7, 9},
  };
  for (const Case& c : cases) {
    Value("window_mouse_set(7, 9);");
    Value(std::string(c.call) + ";");
    EXPECT_EQ(Real("window_mouse_get_x()"), c.wx) << c.call;
    EXPECT_EQ(Real("window_mouse_get_y()"), c.wy) << c.call;
  }
  // Through a view the placed point reads back as itself.
  Value("window_view_mouse_set(1, 1030, 1060);");
  EXPECT_EQ(Real("window_view_mouse_get_x(1)"), 1030);
  EXPECT_EQ(Real("window_view_mouse_get_y(1)"), 1060);
}

TEST_F(WindowFunctions, RegionSizeAndScale) {
  // A width of 0 leaves the width: only the height changes.
  Value("window_set_region_size(0, 300, false);");
  EXPECT_EQ(Real("window_get_region_width()"), 640);
  EXPECT_EQ(Real("window_get_region_height()"), 300);
  Value("window_set_region_size(320, -5, false);");
  EXPECT_EQ(Real("window_get_region_width()"), 320);
  EXPECT_EQ(Real("window_get_region_height()"), 300);
  // Scale 2 with adaptation: the client area is twice the region.
  Value("window_set_region_size(320, 120, false); window_set_region_scale(2, true);");
  EXPECT_EQ(Real("window_get_region_scale()"), 2);
  EXPECT_EQ(Real("window_get_width()"), 640);
  EXPECT_EQ(Real("window_get_height()"), 240);
  // The window mouse is in window pixels whatever the scale; the room
  // position (no views: the region) is halved.
  Value("window_mouse_set(101, 60);");
  EXPECT_EQ(Real("window_mouse_get_x()"), 101);
  EXPECT_EQ(Real("window_views_mouse_get_x()"), 50);  // 50.5 to even
  EXPECT_EQ(Real("window_views_mouse_get_y()"), 30);
  Value("window_set_region_scale(1, false);");
  EXPECT_EQ(Real("window_mouse_get_x()"), 101);
  // Scale 1 in a larger client area: the region sits in the middle.
  EXPECT_EQ(Real("window_views_mouse_get_x()"), 101 - 160);
  // Without views a room position is a region position.
  Value("window_views_mouse_set(10, 20);");
  EXPECT_EQ(Real("window_mouse_get_x()"), 170);
  EXPECT_EQ(Real("window_mouse_get_y()"), 80);
  // A fractional scale is kept as given; a smaller size is raised to the
  // scaled region.
  Value("window_set_region_scale(0.5, false); window_set_size(100, 10);");
  EXPECT_EQ(Real("window_get_region_scale()"), 0.5);
  EXPECT_EQ(Real("window_get_width()"), 160);
  EXPECT_EQ(Real("window_get_height()"), 60);
}

TEST_F(WindowFunctions, WindowStateReadsBackAsSet) {
  struct Case {
    const char* set;
    const char* get;
    double expected;
  } cases[] = {
      {"window_set_visible(0)", "window_get_visible()", 0},
      {"window_set_showborder(0.4)", "window_get_showborder()", 0},
      {"window_set_showicons(0)", "window_get_showicons()", 0},
      {"window_set_stayontop(0.5)", "window_get_stayontop()", 1},
      {"window_set_sizeable(0)", "window_get_sizeable()", 0},
      {"window_set_fullscreen(7)", "window_get_fullscreen()", 1},
      {"window_set_color(c_red)", "window_get_color()", 255},
      {"window_set_color(2.5)", "window_get_color()", 2},
      {"window_set_position(12.5, 3)", "window_get_x()", 12},
  };
  for (const Case& c : cases) {
    Value(std::string(c.set) + ";");
    EXPECT_EQ(Real(c.get), c.expected) << c.set;
  }
  Value("window_set_caption('Level ' + string(3));");
  EXPECT_VALUE("return window_get_caption();", Str("Level 3"));
}

TEST_F(WindowFunctions, TheCursorAndTheShowCursorFlag) {
  Value("window_set_cursor(cr_none);");
  EXPECT_EQ(Real("window_get_cursor()"), -1);
  EXPECT_FALSE(g_Settings.showCursor);  // the splash windows hide it too
  Value("window_set_cursor(cr_handpoint);");
  EXPECT_EQ(Real("window_get_cursor()"), -21);
  EXPECT_TRUE(g_Settings.showCursor);
  Value("window_set_cursor(12345);");  // no shape of its own: the arrow
  EXPECT_EQ(Real("window_get_cursor()"), 12345);
  EXPECT_TRUE(g_Settings.showCursor);
}

TEST_F(WindowFunctions, ArgumentsNoWindowCouldTakeChangeNothingBadly) {
  TwoViews();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (double v : {kNaN, 1e300, -1e300, 3e9, -3e9, -1.0, 100.0, 0.0}) CallAllWith(v);
  // The window works as before afterwards.
  Reset();
  TwoViews();
  Value("window_mouse_set(440, 180);");
  EXPECT_EQ(Real("window_view_mouse_get_x(1)"), 1030);
}

// -- with the device ----------------------------------------------------------------

class GfxWindowFunctions : public WindowFunctions {
protected:
  void SetUp() override {
    WindowFunctions::SetUp();
    ASSERT_TRUE(CreateDevice(64, 48, false));
    AttachGameWindow();
    SetPresentsWait(false);
  }
  void TearDown() override {
    SetPresentsWait(true);
    ReleaseDevice();
    WindowFunctions::TearDown();
  }
};

TEST_F(GfxWindowFunctions, DisplayModesAnswerAndAlwaysResetTheDevice) {
  const double w = Real("display_get_width()"), h = Real("display_get_height()");
  EXPECT_EQ(w, DisplayGetWidth());
  EXPECT_EQ(h, DisplayGetHeight());
  EXPECT_EQ(Real("display_get_colordepth()"), DisplayGetColorDepth());
  EXPECT_EQ(Real("display_get_frequency()"), DisplayGetFrequency());
  const std::string size = std::to_string(static_cast<int>(w)) + ", " + std::to_string(static_cast<int>(h));
  struct Case {
    std::string call;
    double expected;
  } cases[] = {
      {"display_test_all(" + size + ", 0, 0)", 1},
      {"display_test_all(" + size + ", 0, 8)", 0},
      {"display_set_size(" + size + ")", 1},
      {"display_set_size(" + std::to_string(static_cast<int>(w) + 1) + ", 10)", 0},
      {"display_set_colordepth(8)", 0},
      {"display_set_frequency(1000)", 0},
      {"display_set_all(" + size + ", 0, 0)", 1},
      {"display_set_all(10000000000, 10000000000, -1, 10000000000)", 0},
      {"display_reset()", 0},
  };
  for (const Case& c : cases) {
    // A surface lives until the device is reset.
    const double surface = Real("surface_create(4, 4)");
    EXPECT_EQ(Real(c.call), c.expected) << c.call;
    const bool reset = c.call.rfind("display_test_all", 0) != 0;
    EXPECT_EQ(Real("surface_exists(" + std::to_string(static_cast<int>(surface)) + ")"), reset ? 0 : 1) << c.call;
    const std::string id = std::to_string(static_cast<int>(surface));
    Value("if (surface_exists(" + id + ")) surface_free(" + id + ");");
  }
  EXPECT_EQ(Real("display_get_width()"), w);
}

TEST_F(GfxWindowFunctions, TheWindowOnTheScreenAndTheMouseOnIt) {
  Value("window_set_region_size(64, 48, false); window_set_rectangle(30, 40, 200, 100);");
  EXPECT_EQ(Real("window_get_x()"), 30);
  EXPECT_EQ(Real("window_get_y()"), 40);
  EXPECT_EQ(Real("window_get_width()"), 200);
  EXPECT_EQ(Real("window_get_height()"), 100);
  // Headless the screen's mouse is the window's moved by the client area.
  Value("display_mouse_set(50, 45);");
  EXPECT_EQ(Real("window_mouse_get_x()"), 20);
  EXPECT_EQ(Real("window_mouse_get_y()"), 5);
  EXPECT_EQ(Real("display_mouse_get_x()"), 50);
  EXPECT_EQ(Real("display_mouse_get_y()"), 45);
  // Full screen covers the screen; back in a window the rectangle returns.
  Value("window_set_fullscreen(true);");
  EXPECT_EQ(Real("window_get_x()"), 0);
  EXPECT_EQ(Real("window_get_width()"), DisplayGetWidth());
  EXPECT_EQ(Real("window_get_height()"), DisplayGetHeight());
  Value("window_set_fullscreen(false);");
  EXPECT_EQ(Real("window_get_x()"), 30);
  EXPECT_EQ(Real("window_get_width()"), 200);
  // Centred on the screen.
  Value("window_center();");
  EXPECT_EQ(Real("window_get_x()"), (DisplayGetWidth() - 200) / 2);
  EXPECT_EQ(Real("window_get_y()"), (DisplayGetHeight() - 100) / 2);
}

TEST_F(GfxWindowFunctions, SynchronizationAndTheScreen) {
  Value("set_synchronization(true);");
  EXPECT_TRUE(Synchronization());
  Value("set_synchronization(0.4);");
  EXPECT_FALSE(Synchronization());
  // Without a room the redraw only presents; the refresh shows the back
  // buffer again in the drawing rectangle.
  SetRegionSize(64, 48, true);
  Device()->SetViewport({0, 0, 64, 48});
  Device()->Clear(0xFF00FF00u);
  Value("screen_redraw(); screen_refresh(); screen_wait_vsync();");
  EXPECT_EQ(CaptureWindow().At(10, 10), 0xFF00FF00u);
}

TEST_F(GfxWindowFunctions, ArgumentsNoWindowCouldTake) {
  TwoViews();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (double v : {kNaN, 1e300, -1e300, -1.0, 100.0, 0.0}) CallAllWith(v);
  // The device still draws and presents afterwards.
  Value("window_set_fullscreen(false); window_set_region_scale(1, false); window_set_region_size(64, 48, false);");
  Value("window_set_rectangle(0, 0, 64, 48); window_set_visible(true);");
  Device()->SetViewport({0, 0, 64, 48});
  Device()->Clear(0xFFFF0000u);
  EXPECT_TRUE(PresentFrame(0));
  EXPECT_EQ(CaptureWindow().At(5, 5), 0xFFFF0000u);
}

}  // namespace
