/*
 * Checks the loading form against fixed numbers: where Prepare puts the progress bar, its label
 * and the window for a given loading image, how Progress turns a percentage into a bar width, and
 * what Compose paints. Each case fills a CGameSettings, hands it with a headless UI to a TLoadForm
 * and calls Prepare. It then calls Progress, Compose or Hide in that order. Any message the UI
 * would show fails the case in TearDown. Expected pixels come from building a second Picture of
 * the same size and comparing position by position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform_UI.h"
#include "runner/Runner_Form.h"
#include "runner/Runner_Global.h"

namespace {

// Opaque colours with 0xFF in the top byte, the byte Compose forces to 0xFF, as the check on pixel
// (5, 5) shows; each marks which image a composed pixel came from.
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// Returns a w by h bitmap with every pixel set to color, for bar images whose pixels must all
// match one constant.
std::unique_ptr<CBitmap32> Filled(int w, int h, uint32_t color) {
  auto img = std::make_unique<CBitmap32>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img->At(x, y) = color;
  return img;
}

// A loading image whose every pixel tells where it lies.
std::unique_ptr<CBitmap32> Picture(int w, int h) {
  // Each pixel depends on x and y only through their low eight bits, so a second Picture of the
  // same size reproduces the first exactly; pixels 256 apart look the same.
  auto img = std::make_unique<CBitmap32>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img->At(x, y) = MakePixel(255, static_cast<uint32_t>(x & 0xFF), static_cast<uint32_t>(y & 0xFF), 0x55);
  return img;
}

class LoadForm : public ::testing::Test {
protected:
  // Every message the headless UI would show is appended to messages_, and TearDown fails the case
  // if there is any.
  LoadForm() : ui_(platform::CreateHeadlessUI([this](std::string_view m) { messages_.emplace_back(m); })) {}
  void TearDown() override { EXPECT_TRUE(messages_.empty()) << "the loading form shows no messages"; }

  // Declared before ui_, so it is constructed first and destroyed last; the UI's sink writes into
  // it for the UI's whole lifetime.
  std::vector<std::string> messages_;
  std::unique_ptr<platform::IPlatformUI> ui_;
};

}  // namespace

TEST_F(LoadForm, BarOfA332PixelImage) {
  CGameSettings settings;
  settings.loadingImage = Picture(332, 120);
  TLoadForm form(*ui_, false);
  form.Prepare(settings, false);
  // With a 332 by 120 image, the back bar keeps a 24 pixel margin on each side, 332 - 48 = 284
  // wide, with its top 32 above the bottom edge. The front bar is inset 2 from the top and 2
  // shorter, and the label starts 8 further right.
  EXPECT_EQ(form.LoadEmptyShape().left, 24);
  EXPECT_EQ(form.LoadEmptyShape().width, 284);
  EXPECT_EQ(form.LoadEmptyShape().top, 120 - 32);
  EXPECT_EQ(form.LoadEmptyShape().height, 16);
  EXPECT_EQ(form.LoadFullShape().left, 24);
  EXPECT_EQ(form.LoadFullShape().top, 120 - 30);
  EXPECT_EQ(form.LoadFullShape().height, 14);
  EXPECT_EQ(form.LoadLabel().left, 32);
  EXPECT_EQ(form.LoadLabel().top, 120 - 32);
  EXPECT_EQ(form.LoadLabel().width, 273);
  EXPECT_EQ(form.LoadLabel().height, 17);
  // Prepare ends with progress 0.
  EXPECT_EQ(form.LoadFullShape().width, 0);
  EXPECT_EQ(form.Caption(), "Loading");

  form.Progress(5, "Loading sounds");
  // At 5 percent the front bar is 284 * 5 / 100 = 14.2 wide.
  EXPECT_EQ(form.LoadFullShape().width, 14);  // 14.2
  EXPECT_EQ(form.Caption(), "Loading sounds");
  form.Progress(100, "Ready");
  EXPECT_EQ(form.LoadFullShape().width, 284);
}

TEST_F(LoadForm, ProgressRoundsHalvesToEven) {
  CGameSettings settings;
  settings.loadingImage = Picture(98, 60);  // a back bar 50 pixels wide
  TLoadForm form(*ui_, false);
  form.Prepare(settings, false);
  ASSERT_EQ(form.LoadEmptyShape().width, 50);
  struct Case {
    int percent;
    int width;
  };
  // On a 50 pixel bar each odd percentage lands on an exact half, and halves go to the even
  // neighbour. 1% gives 0.5, rounded to 0; 3% gives 1.5, rounded to 2; 5% gives 2.5, also 2; 99%
  // gives 49.5, rounded to 50.
  const Case cases[] = {{1, 0}, {3, 2}, {5, 2}, {7, 4}, {9, 4}, {11, 6}, {49, 24}, {99, 50}, {100, 50}};
  for (const Case& c : cases) {
    form.Progress(c.percent, "");
    EXPECT_EQ(form.LoadFullShape().width, c.width) << c.percent << "%";
  }
}

TEST_F(LoadForm, VisibilityOfBarAndLabel) {
  struct Case {
    bool debug;
    bool showBar;
    bool barVisible;
    bool labelVisible;
  };
  // The bar follows showProgressBar alone; the label appears only when the bar is shown and
  // Prepare gets debug true.
  const Case cases[] = {
      {false, false, false, false},
      {true, false, false, false},  // the label needs the bar, even in debug mode
      {false, true, true, false},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    CGameSettings settings;
    settings.showProgressBar = c.showBar;
    TLoadForm form(*ui_, false);
    form.Prepare(settings, c.debug);
    EXPECT_EQ(form.BarVisible(), c.barVisible) << "debug " << c.debug << " bar " << c.showBar;
    EXPECT_EQ(form.LabelVisible(), c.labelVisible) << "debug " << c.debug << " bar " << c.showBar;
  }
}

TEST_F(LoadForm, WithoutALoadingImage) {
  CGameSettings settings;
  TLoadForm form(*ui_, false);
  form.Prepare(settings, false);
  // With no loading image the client area is 332 by 92, so the back bar top is 92 - 32 = 60. The
  // window is centred on a 1024 by 768 desktop at (346, 338).
  EXPECT_EQ(form.ClientWidth(), 332);
  EXPECT_EQ(form.ClientHeight(), 92);
  EXPECT_EQ(form.LoadEmptyShape().top, 60);
  EXPECT_EQ(form.LoadEmptyShape().width, 284);
  EXPECT_EQ(form.LoadFullShape().top, 62);
  EXPECT_EQ(form.Style().left, (1024 - 332) / 2);
  EXPECT_EQ(form.Style().top, (768 - 92) / 2);
  EXPECT_FALSE(form.Style().colorKeyed);

  // Nothing to show: the form colour everywhere.
  CBitmap32 frame = form.Compose();
  ASSERT_EQ(frame.Width(), 332);
  ASSERT_EQ(frame.Height(), 92);
  // (100, 65) lies inside the back bar's rectangle, x 24 to 307 and y 60 to 75, yet matches the
  // corner.
  EXPECT_EQ(frame.At(0, 0), frame.At(100, 65));
  EXPECT_EQ(frame.At(0, 0), frame.At(331, 91));
}

TEST_F(LoadForm, CentredOnTheDesktopTruncatingTowardZero) {
  struct Case {
    int w, h;
    int left, top;
  };
  // Left is (1024 - w) / 2 and top (768 - h) / 2, so forms larger than the desktop, like 2000 by
  // 1000, get negative positions of -488 and -116.
  const Case cases[] = {
      {333, 93, 345, 337},       // 345.5 and 337.5
      {1024, 768, 0, 0},
      {1501, 901, -238, -66},    // -238.5 and -66.5 truncate toward zero
      {2000, 1000, -488, -116},
  };
  for (const Case& c : cases) {
    CGameSettings settings;
    settings.loadingImage = Picture(c.w, c.h);
    TLoadForm form(*ui_, false);
    form.Prepare(settings, false);
    EXPECT_EQ(form.ClientWidth(), c.w);
    EXPECT_EQ(form.ClientHeight(), c.h);
    EXPECT_EQ(form.Style().width, c.w);
    EXPECT_EQ(form.Style().height, c.h);
    EXPECT_EQ(form.Style().left, c.left) << c.w << "x" << c.h;
    EXPECT_EQ(form.Style().top, c.top) << c.w << "x" << c.h;
  }
}

TEST_F(LoadForm, ComposeDrawsPictureAndBars) {
  const int h = 100;
  CGameSettings settings;
  settings.loadingImage = Picture(332, h);
  settings.loadingImage->At(5, 5) = 0x00123456u;  // alpha does not matter
  // The back image is split in two colours, the front one plain green.
  settings.barBackImage = std::make_unique<CBitmap32>(2, 1);
  settings.barBackImage->At(0, 0) = kRed;
  settings.barBackImage->At(1, 0) = kBlue;
  settings.barFrontImage = Filled(1, 1, kGreen);
  TLoadForm form(*ui_, false);
  form.Prepare(settings, false);
  // Prepare takes the loading image out of the settings and leaves the pointer null, so the
  // comparison picture must be rebuilt.
  EXPECT_EQ(settings.loadingImage, nullptr);

  const CBitmap32 picture = *Picture(332, h);
  CBitmap32 frame = form.Compose();
  ASSERT_EQ(frame.Width(), 332);
  ASSERT_EQ(frame.Height(), h);
  EXPECT_EQ(frame.At(0, 0), picture.At(0, 0));
  EXPECT_EQ(frame.At(331, h - 1), picture.At(331, h - 1));
  // The pixel stored with alpha 0 comes back with alpha 0xFF: Compose makes the picture opaque.
  EXPECT_EQ(frame.At(5, 5), 0xFF123456u);
  // The back bar: x 24 to 307, y h-32 to h-17, stretched from two pixels.
  EXPECT_EQ(frame.At(23, h - 32), picture.At(23, h - 32));
  // The two source pixels cover 142 columns each, so red spans x 24 to 165 and blue x 166 to 307.
  EXPECT_EQ(frame.At(24, h - 32), kRed);
  EXPECT_EQ(frame.At(165, h - 17), kRed);
  EXPECT_EQ(frame.At(166, h - 32), kBlue);
  EXPECT_EQ(frame.At(307, h - 17), kBlue);
  EXPECT_EQ(frame.At(308, h - 32), picture.At(308, h - 32));
  EXPECT_EQ(frame.At(100, h - 33), picture.At(100, h - 33));
  EXPECT_EQ(frame.At(100, h - 16), picture.At(100, h - 16));

  // Half way the front bar covers x 24 to 165, y h-30 to h-17.
  form.Progress(50, "half");
  frame = form.Compose();
  // Progress(50) gives a front bar 142 wide, matching the back image's split. Its 14 rows from
  // h-30 leave row h-31 showing the red back bar.
  EXPECT_EQ(frame.At(24, h - 30), kGreen);
  EXPECT_EQ(frame.At(165, h - 17), kGreen);
  EXPECT_EQ(frame.At(166, h - 30), kBlue);
  EXPECT_EQ(frame.At(24, h - 31), kRed);
  EXPECT_EQ(frame.At(24, h - 16), picture.At(24, h - 16));

  // Hiding releases the images.
  form.Hide();
  frame = form.Compose();
  EXPECT_NE(frame.At(24, h - 30), kGreen);
  EXPECT_NE(frame.At(0, 0), picture.At(0, 0));
}

TEST_F(LoadForm, UnscaledFrontImageIsClippedToTheBar) {
  const int h = 80;
  CGameSettings settings;
  settings.loadingImage = Picture(332, h);
  settings.scaleProgressBar = false;
  settings.barBackImage = Filled(1, 1, kRed);
  settings.barFrontImage = Filled(4, 14, kGreen);
  TLoadForm form(*ui_, false);
  form.Prepare(settings, false);

  form.Progress(1, "");  // 2.84: a bar 3 pixels wide cuts the image
  CBitmap32 frame = form.Compose();
  // The 3 pixel front bar shows green on x 24 to 26 and lets the red back bar through from x 27.
  EXPECT_EQ(frame.At(26, h - 30), kGreen);
  EXPECT_EQ(frame.At(27, h - 30), kRed);

  form.Progress(100, "");  // the image keeps its own size
  frame = form.Compose();
  // At 100% the bar is 284 wide, but the 4 by 14 image covers only x 24 to 27 and rows h-30 to
  // h-17; the rest shows the back bar.
  EXPECT_EQ(frame.At(27, h - 17), kGreen);
  EXPECT_EQ(frame.At(28, h - 30), kRed);
  EXPECT_EQ(frame.At(300, h - 20), kRed);
}

TEST_F(LoadForm, HiddenBarDrawsNothing) {
  const int h = 100;
  CGameSettings settings;
  settings.loadingImage = Picture(332, h);
  settings.showProgressBar = false;
  settings.barBackImage = Filled(1, 1, kRed);
  settings.barFrontImage = Filled(1, 1, kGreen);
  // The second argument true makes Progress write its caption to stderr, captured around Prepare
  // and Progress.
  TLoadForm form(*ui_, true);
  ::testing::internal::CaptureStderr();
  form.Prepare(settings, true);
  form.Progress(100, "Ready");
  std::string progressLog = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(progressLog.find("Ready"), std::string::npos) << "verbose mode reports progress";
  // With showProgressBar false neither bar image is painted: each sampled point in the bar
  // rectangles equals the plain picture.
  CBitmap32 frame = form.Compose();
  const CBitmap32 picture = *Picture(332, h);
  for (int x : {24, 100, 307})
    for (int y : {h - 32, h - 30, h - 17}) EXPECT_EQ(frame.At(x, y), picture.At(x, y)) << x << "," << y;
}

TEST_F(LoadForm, TransparentColourIsTheBottomLeftPixel) {
  for (bool transparent : {false, true}) {
    CGameSettings settings;
    settings.loadingImage = Picture(40, 30);
    // The colour key comes from the bottom-left pixel, (0, 29) here, with its alpha byte dropped:
    // 0x80ABCDEF gives 0xABCDEF.
    settings.loadingImage->At(0, 29) = 0x80ABCDEFu;
    settings.transparentLoadingImage = transparent;
    TLoadForm form(*ui_, false);
    form.Prepare(settings, false);
    EXPECT_EQ(form.Style().colorKeyed, transparent);
    if (transparent) {
      EXPECT_EQ(form.Style().colorKey, 0xABCDEFu);
    }
  }
}

TEST_F(LoadForm, Opacity) {
  struct Case {
    int stored;
    int opacity;
  };
  // Stored opacity is clamped to 0 to 255: -5 becomes 0, 300 becomes 255, and values inside pass
  // unchanged.
  const Case cases[] = {{255, 255}, {254, 254}, {128, 128}, {0, 0}, {-5, 0}, {300, 255}};
  for (const Case& c : cases) {
    CGameSettings settings;
    settings.loadingOpacity = c.stored;
    TLoadForm form(*ui_, false);
    form.Prepare(settings, false);
    EXPECT_EQ(form.Style().opacity, c.opacity) << "stored " << c.stored;
  }
}
