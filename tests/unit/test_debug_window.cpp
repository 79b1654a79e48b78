// The debug window's look: its menu bar, tool bar, watch grid with values,
// an information pane and the status bar, drawn offscreen and compared
// with a golden picture.
#include <gtest/gtest.h>

#include <vector>

#include "debug/Debug_Main.h"
#include "lang_util.h"
#include "platform/Platform_DebugWindow.h"
#include "run/Run_Main.h"
#include "test_util.h"

namespace {

class GfxDebugWindow : public lang_test::LanguageTest {
protected:
  void TearDown() override {
    g_DebugForm.Reset();
    g_Running = g_Paused = false;
    LanguageTest::TearDown();
  }
};

TEST_F(GfxDebugWindow, APausedSessionMatchesItsGoldenPicture) {
  g_Running = g_Paused = true;
  for (const char* w : {"1/3", "2.5", "7", "'text'", "1 +"}) g_DebugForm.Perform(DebugCommand::WatchAdd, w);
  g_DebugForm.Select(2);
  g_DebugForm.Perform(DebugCommand::ShowMessages);
  platform::DebugView view = g_DebugForm.View();
  for (size_t i = 0; i < view.watches.size(); ++i) view.watches[i].second = g_DebugForm.WatchValue(i);
  view.panes[0].text = "hello\r\n\r\nworld\r\n\r\n";

  std::vector<uint32_t> pixels;
  ASSERT_TRUE(platform::RenderDebugPicture(view, 320, 480, pixels));
  CBitmap32 shot(320, 480);
  std::copy(pixels.begin(), pixels.end(), shot.Pixels());
  test_util::ExpectGoldenImage(shot, "debug_window.png");
}

}  // namespace
