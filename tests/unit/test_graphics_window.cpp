// The game window's drawing rectangle and the mappings between window
// pixels, region and room coordinates (pure arithmetic, no device).
#include <gtest/gtest.h>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"

namespace {

class WindowMapping : public ::testing::Test {
protected:
  void SetUp() override {
    g_Window = RWindowState{};
    ClearPortMappings();
  }
  void TearDown() override {
    g_Window = RWindowState{};
    ClearPortMappings();
  }
  static void Window(int cw, int ch, int rw, int rh, double scale) {
    g_Window.clientWidth = cw;
    g_Window.clientHeight = ch;
    g_Window.regionWidth = rw;
    g_Window.regionHeight = rh;
    g_Window.regionScale = scale;
  }
};

TEST_F(WindowMapping, DrawingRectangle) {
  struct Case {
    int cw, ch, rw, rh;
    double scale;
    platform::GfxRect expected;
  } cases[] = {
      {1000, 500, 400, 400, -1, {250, 0, 500, 500}},  // fit, aspect kept, centred
      {1000, 500, 400, 400, 0, {0, 0, 1000, 500}},    // stretched over the client area
      {640, 480, 320, 240, 2, {0, 0, 640, 480}},
      {700, 500, 320, 240, 2, {30, 10, 640, 480}},
      {641, 480, 320, 240, 1.5, {80, 60, 480, 360}},  // (641 - 480) / 2 truncates
      {100, 100, 0, 0, -1, {50, 50, 0, 0}},           // an empty region never divides by zero
  };
  for (const Case& c : cases) {
    Window(c.cw, c.ch, c.rw, c.rh, c.scale);
    const platform::GfxRect r = DrawingRectangle();
    EXPECT_EQ(r, c.expected) << c.cw << "x" << c.ch << " scale " << c.scale << ": " << r.x << "," << r.y << ","
                             << r.w << "," << r.h;
  }
}

TEST_F(WindowMapping, WindowToRegionAndBack) {
  struct Case {
    int cw, ch, rw, rh;
    double scale;
    int wx, wy, rx, ry;
  } cases[] = {
      {640, 480, 640, 480, 1, 100, 50, 100, 50},
      {1000, 500, 400, 400, -1, 250, 0, 0, 0},      // the corner of the centred region
      {1000, 500, 400, 400, -1, 750, 500, 400, 400},
      {1000, 500, 400, 400, -1, 0, 0, -200, 0},     // left of the region: negative
      {800, 600, 400, 300, 0, 400, 300, 200, 150},  // stretched
      {900, 600, 400, 300, 0, 1, 1, 0, 0},          // 0.44 and 0.5 round to 0
      {640, 480, 320, 240, 2, 3, 5, 2, 2},          // 1.5 and 2.5 round to even
  };
  for (const Case& c : cases) {
    Window(c.cw, c.ch, c.rw, c.rh, c.scale);
    int32_t rx = 0, ry = 0;
    WindowToRegion(c.wx, c.wy, rx, ry);
    EXPECT_EQ(rx, c.rx) << c.wx << "," << c.wy;
    EXPECT_EQ(ry, c.ry) << c.wx << "," << c.wy;
  }
  // Region to window inverts whole pixels of an integer scale.
  Window(700, 500, 320, 240, 2);
  int32_t wx = 0, wy = 0;
  RegionToWindow(10, 20, wx, wy);
  EXPECT_EQ(wx, 30 + 20);
  EXPECT_EQ(wy, 10 + 40);
  int32_t rx = 0, ry = 0;
  WindowToRegion(wx, wy, rx, ry);
  EXPECT_EQ(rx, 10);
  EXPECT_EQ(ry, 20);
  Window(800, 600, 400, 300, 0);
  RegionToWindow(100, 75, wx, wy);
  EXPECT_EQ(wx, 200);
  EXPECT_EQ(wy, 150);
}

TEST_F(WindowMapping, PortMappingTable) {
  SetPortMapping(3, 0, 0, 10, 10, 0, 0, 10, 10, 0);
  SetPortMapping(3, 0, 0, 20, 20, 0, 0, 10, 10, 0);
  EXPECT_EQ(g_PortMappingCount, 1);
  SetPortMapping(0, 0, 0, 10, 10, 0, 0, 10, 10, 0);
  SetPortMapping(32, 0, 0, 10, 10, 0, 0, 10, 10, 0);  // ignored
  SetPortMapping(-1, 0, 0, 10, 10, 0, 0, 10, 10, 0);
  EXPECT_EQ(g_PortMappingCount, 2);
  RemovePortMapping(3);
  RemovePortMapping(3);
  RemovePortMapping(40);
  EXPECT_EQ(g_PortMappingCount, 1);
  ClearPortMappings();
  EXPECT_EQ(g_PortMappingCount, 0);
}

TEST_F(WindowMapping, ScaledAndRotatedViews) {
  Window(640, 480, 640, 480, 1);
  // View 0: room (100, 50, 320, 240) shown twice as large in the port (0, 0, 640, 480).
  SetPortMapping(0, 100, 50, 320, 240, 0, 0, 640, 480, 0);
  int32_t x = 0, y = 0;
  WindowToRoomThrough(0, 64, 48, x, y);
  EXPECT_EQ(x, 132);
  EXPECT_EQ(y, 74);
  RoomToPort(0, 132, 74, x, y);
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 48);
  // Turned a quarter: the centre stays put, and a point right of it in the
  // port lies above the centre in the room (the view is turned
  // counter-clockwise, so the picture turns clockwise).
  SetPortMapping(1, 0, 0, 100, 100, 0, 0, 100, 100, 90);
  WindowToRoomThrough(1, 50, 50, x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
  WindowToRoomThrough(1, 70, 50, x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 70);
  // Room to port is the inverse.
  RoomToPort(1, 50, 70, x, y);
  EXPECT_EQ(x, 70);
  EXPECT_EQ(y, 50);
  // Unused entries and zero sizes fall back without dividing by zero.
  WindowToRoomThrough(5, 12, 13, x, y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 13);
  SetPortMapping(6, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  WindowToRoomThrough(6, 12, 13, x, y);
  EXPECT_EQ(x, 12);
  RoomToPort(6, 12.6, 13.4, x, y);
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 13);
}

TEST_F(WindowMapping, MouseOverSeveralViews) {
  Window(640, 240, 640, 240, 1);
  // Two views side by side: left shows room (0, 0), right shows room (1000, 0).
  SetPortMapping(0, 0, 0, 320, 240, 0, 0, 320, 240, 0);
  SetPortMapping(1, 1000, 0, 320, 240, 320, 0, 320, 240, 0);
  struct Case {
    int wx, wy;
    double rx, ry;
  } cases[] = {
      {10, 10, 10, 10},
      {330, 10, 1010, 10},
      {700, 10, 700, 10},  // outside both views: through the lowest-numbered one
  };
  for (const Case& c : cases) {
    double rx = 0, ry = 0;
    EXPECT_TRUE(MapWindowToRoom(c.wx, c.wy, rx, ry));
    EXPECT_EQ(rx, c.rx) << c.wx;
    EXPECT_EQ(ry, c.ry) << c.wx;
  }
  // Without views, the region position.
  ClearPortMappings();
  Window(1280, 480, 640, 240, 2);
  double rx = 0, ry = 0;
  MapWindowToRoom(300, 100, rx, ry);
  EXPECT_EQ(rx, 150);
  EXPECT_EQ(ry, 50);
}

TEST_F(WindowMapping, RegionSizeAdaptsTheWindow) {
  Window(100, 100, 8, 8, 2);
  SetRegionSize(320, 240, true);
  EXPECT_EQ(g_Window.clientWidth, 640);
  EXPECT_EQ(g_Window.clientHeight, 480);
  // Without adaptation it only grows when smaller.
  g_Window.clientWidth = 1000;
  g_Window.clientHeight = 300;
  SetRegionSize(320, 240, false);
  EXPECT_EQ(g_Window.clientWidth, 1000);
  EXPECT_EQ(g_Window.clientHeight, 480);
  // A user resize cannot make the client area smaller than the scaled region.
  g_Window.borderWidth = 8;
  g_Window.borderHeight = 32;
  int32_t w = 100, h = 100;
  ResizeLimit(w, h);
  EXPECT_EQ(w, 648);
  EXPECT_EQ(h, 512);
  g_Window.regionScale = -1;
  w = h = 100;
  ResizeLimit(w, h);
  EXPECT_EQ(w, 100);
  // Full screen set to what it is changes nothing.
  const RWindowState before = g_Window;
  WindowSetFullScreen(false);
  EXPECT_EQ(g_Window.clientWidth, before.clientWidth);
}

TEST_F(WindowMapping, TransitionRectangles) {
  struct Case {
    int kind, step;
    double src[4], dst[4];
  } cases[] = {
      {1, 40, {0, 0, 0.5, 1}, {0, 0, 0.5, 1}},
      {2, 20, {0.75, 0, 1, 1}, {0.75, 0, 1, 1}},
      {5, 40, {0.25, 0.25, 0.75, 0.75}, {0.25, 0.25, 0.75, 0.75}},
      {6, 20, {0.75, 0, 1, 1}, {0, 0, 0.25, 1}},
      {9, 80, {0, 0, 1, 1}, {0, 0, 1, 1}},
      {10, 1, {1 / 80.0, 0, 2 / 80.0, 1}, {1 / 80.0, 0, 2 / 80.0, 1}},
      {10, 40, {0, 0, 0, 1}, {0, 0, 0, 1}},
      {11, 1, {79 / 80.0, 0, 1, 1}, {79 / 80.0, 0, 1, 1}},
      {13, 60, {0, 40 / 80.0, 1, 1}, {0, 40 / 80.0, 1, 1}},
  };
  for (const Case& c : cases) {
    const RTransitionStep s = TransitionStep(c.kind, c.step);
    for (int i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(s.source[i], c.src[i]) << "kind " << c.kind << " step " << c.step << " [" << i << "]";
      EXPECT_DOUBLE_EQ(s.dest[i], c.dst[i]) << "kind " << c.kind << " step " << c.step << " [" << i << "]";
    }
  }
}

}  // namespace
