// The splash windows: where a picture goes, how pictures are composed, the
// video decoder on videos the test makes itself (whole and damaged), and
// the three functions played into a desktop whose windows record what they
// show and hand out the player's input when the test says.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "graphics/Graphics_Window.h"
#include "lang_util.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Video.h"
#include "resources/Graphics_Picture.h"
#include "runner/Runner_Splash.h"
#include "video_util.h"

namespace {

using lang_test::LanguageTest;

}  // namespace

// Rectangles in failure messages.
inline void PrintTo(const RSplashRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ")";
}

namespace {

using platform::WindowEvent;

// The expected rectangles follow one rule: scale = min(areaW / w, areaH / h), sizes rounded half
// to even, offsets (area - size) / 2 truncated. First case: min(3.125, 2.083) = 2.083, width 64 x
// 2.083 = 133.3 becomes 133, left (200 - 133) / 2 = 33.5 becomes 33.
TEST(SplashGeometry, FitCentredScalesByTheSmallerRatioAndRounds) {
  struct Case {
    int32_t areaW, areaH, w, h;
    RSplashRect expected;
  } cases[] = {
      {200, 100, 64, 48, {33, 0, 133, 100}},     // height limits: 64 x 100/48 = 133.3
      {100, 200, 64, 48, {0, 62, 100, 75}},      // width limits; 62.5 truncated
      {1024, 768, 2048, 1536, {0, 0, 1024, 768}},  // shrinks a larger picture
      {300, 300, 2, 3, {50, 0, 200, 300}},
      {100, 10, 5, 4, {44, 0, 12, 10}},          // 12.5 rounds half to even: 12
      {7, 100, 2, 1, {0, 48, 7, 4}},             // 3.5 rounds half to even: 4
  };
  // Each failure message names the area and picture sizes, since one test covers all six cases.
  for (const Case& c : cases)
    EXPECT_EQ(FitCentred(c.areaW, c.areaH, c.w, c.h), c.expected) << c.areaW << "x" << c.areaH << " " << c.w << "x" << c.h;
}

// Offsets are (area - size) / 2 truncated: 1024 - 64 = 960 gives 480, and 101 - 10 = 91 gives 45,
// as does 101 - 11 = 90.
TEST(SplashGeometry, CentredKeepsTheSize) {
  EXPECT_EQ(Centred(1024, 768, 64, 48), (RSplashRect{480, 360, 64, 48}));
  EXPECT_EQ(Centred(101, 101, 10, 11), (RSplashRect{45, 45, 10, 11}));
  // Larger than the desktop: it starts left of and above it.
  EXPECT_EQ(Centred(100, 100, 300, 120), (RSplashRect{-100, -10, 300, 120}));
}

// The rect 1,1,4,4 maps each picture pixel onto a 2 x 2 block: canvas columns 1-2 take picture
// column 0 and 3-4 column 1, rows likewise, so 1,4 is green, 4,4 the transparent pixel, and row
// and column 0 and 5 lie outside.
TEST(SplashCompose, ScalesByNearestPixelBlendsByAlphaAndClips) {
  // A 2 x 2 picture: red, half-transparent white / green, fully transparent.
  const uint32_t picture[4] = {0xFFFF0000u, 0x80FFFFFFu, 0xFF00FF00u, 0x00FFFFFFu};
  CBitmap32 canvas(6, 6);
  // Opaque black everywhere, so any blended or skipped pixel shows against a known colour.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) canvas.At(x, y) = 0xFF000000u;
  CanvasPixels(canvas, {1, 1, 4, 4}, picture, 2, 2, true);
  EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
  EXPECT_EQ(canvas.At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(2, 2), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(3, 1), 0xFF808080u);  // 128/255 of white over black
  EXPECT_EQ(canvas.At(1, 4), 0xFF00FF00u);
  EXPECT_EQ(canvas.At(4, 4), 0xFF000000u);  // transparent: the black shows
  EXPECT_EQ(canvas.At(5, 5), 0xFF000000u);
  // Partly outside the canvas: the rest is drawn, nothing outside touched.
  CBitmap32 small(3, 3);
  // Canvas 0,0 sits at offset 2,2 of the rect, which maps to the transparent picture pixel; 2,2
  // sits at offset 4,4, past the rect's last column and row, so both keep the 0 the bitmap started
  // with.
  CanvasPixels(small, {-2, -2, 4, 4}, picture, 2, 2, true);
  EXPECT_EQ(small.At(0, 0), 0u);  // the transparent corner leaves the canvas as it was
  EXPECT_EQ(small.At(2, 2), 0u);
}

// -- Videos the test makes ---------------------------------------------------

const std::vector<uint32_t> kColors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};

// Before each test a lossless clip is written into the scratch directory: one 64 x 48 frame per
// colour in kColors, left half that colour and right half its complement, with a sound track.
class SplashVideo : public ::testing::Test {
protected:
  void SetUp() override {
    file_ = (std::filesystem::path(scratch_.Path()) / "clip.nut").string();
    test_video::Recipe recipe;
    recipe.colors = kColors;
    recipe.sound = true;
    ASSERT_TRUE(test_video::WriteVideo(file_, recipe));
  }
  test_util::ScratchDir scratch_;
  std::string file_;
};

// kColors are bare RGB values and decoded pixels carry full alpha, so comparisons put 0xFF in the
// top byte.
uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

TEST_F(SplashVideo, DecodesEveryFrameAtItsTimeWithItsSound) {
  std::string error;
  std::unique_ptr<platform::IVideoFile> video = platform::OpenVideoFile(file_, error);
  ASSERT_TRUE(video) << error;
  EXPECT_EQ(video->Width(), 64);
  EXPECT_EQ(video->Height(), 48);
  EXPECT_DOUBLE_EQ(video->FrameRate(), 25.0);
  EXPECT_TRUE(video->HasAudio());
  platform::VideoFrame frame;
  std::vector<float> sound;
  for (size_t i = 0; i < kColors.size(); ++i) {
    ASSERT_TRUE(video->NextFrame(frame)) << i;
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 48);
    EXPECT_NEAR(frame.time, 0.04 * static_cast<double>(i), 1e-9);
    // Lossless: every pixel as it was made.
    for (int y = 0; y < 48; y += 47)
      for (int x : {0, 31, 32, 63})
        EXPECT_EQ(frame.pixels[static_cast<size_t>(y * 64 + x)],
                  Opaque(x < 32 ? kColors[i] : test_video::Complement(kColors[i])))
            << "frame " << i << " at " << x << "," << y;
    video->TakeAudio(sound);
  }
  // Past the last frame NextFrame keeps returning false rather than starting over.
  EXPECT_FALSE(video->NextFrame(frame));
  EXPECT_FALSE(video->NextFrame(frame));
  video->TakeAudio(sound);
  // 0.2 seconds of a tone at half volume, in stereo at the output rate.
  EXPECT_NEAR(static_cast<double>(sound.size() / 2), 0.2 * platform::kAudioRate, 0.01 * platform::kAudioRate);
  float peak = 0;
  for (float v : sound) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 16000.0f / 32768.0f, 0.02f);
  // Once everything has been taken, a further TakeAudio adds nothing.
  std::vector<float> none;
  video->TakeAudio(none);
  EXPECT_TRUE(none.empty());
}

// SetOutputSize refuses a zero width and a width of 20000 and accepts 133 x 100, the fit of 64 x
// 48 into 200 x 100 from the geometry test; frames then come out at that size.
TEST_F(SplashVideo, ScalesFramesToTheOutputSize) {
  std::string error;
  std::unique_ptr<platform::IVideoFile> video = platform::OpenVideoFile(file_, error);
  ASSERT_TRUE(video) << error;
  EXPECT_FALSE(video->SetOutputSize(0, 10));
  EXPECT_FALSE(video->SetOutputSize(20000, 10));
  ASSERT_TRUE(video->SetOutputSize(133, 100));
  platform::VideoFrame frame;
  ASSERT_TRUE(video->NextFrame(frame));
  ASSERT_EQ(frame.width, 133);
  ASSERT_EQ(frame.height, 100);
  // Column 10 lies well inside the scaled left half and column 120 inside the right half of the
  // 133-wide frame; row 50 is mid-height.
  EXPECT_EQ(frame.pixels[50 * 133 + 10], Opaque(kColors[0]));
  EXPECT_EQ(frame.pixels[50 * 133 + 120], Opaque(test_video::Complement(kColors[0])));
}

// Every damaged copy must either fail to open with a non-empty error or play as a shorter clip:
// times never go back, each frame's pixel count is width x height, and at most five frames come
// out.
TEST_F(SplashVideo, DamagedFilesFailOrEndEarly) {
  std::vector<uint8_t> whole;
  ASSERT_TRUE(platform::ReadWholeFile(file_, whole));
  ASSERT_GT(whole.size(), 200u);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"garbage", test_util::Pattern(4096, 7)});
  cases.push_back({"header only", std::vector<uint8_t>(whole.begin(), whole.begin() + 64)});
  cases.push_back({"cut in half", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))});
  cases.push_back({"cut before the end", std::vector<uint8_t>(whole.begin(), whole.end() - 7)});
  std::vector<uint8_t> scrambled = whole;
  const std::vector<uint8_t> noise = test_util::Pattern(scrambled.size(), 3);
  // Every fifth byte from a third of the way on is swapped for noise, leaving the start of the
  // file whole.
  for (size_t i = scrambled.size() / 3; i < scrambled.size(); i += 5) scrambled[i] = noise[i];
  cases.push_back({"scrambled after the headers", scrambled});
  std::vector<uint8_t> zeroed = whole;
  // The second quarter of the file is zeroed.
  std::fill(zeroed.begin() + static_cast<long>(zeroed.size() / 4), zeroed.begin() + static_cast<long>(zeroed.size() / 2), 0);
  cases.push_back({"zeroed in the middle", zeroed});
  for (const Case& c : cases) {
    // Each case reuses one path; trunc drops the tail a longer earlier case left behind.
    const std::string path = (std::filesystem::path(scratch_.Path()) / "damaged.nut").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    std::string error;
    std::unique_ptr<platform::IVideoFile> video = platform::OpenVideoFile(path, error);
    if (!video) {
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    platform::VideoFrame frame;
    std::vector<float> sound;
    size_t frames = 0;
    double last = 0;
    // The cap of 100 ends the loop even if a decoder never reports the end.
    while (video->NextFrame(frame) && frames < 100) {
      ++frames;
      EXPECT_GE(frame.time, last) << c.name;
      EXPECT_EQ(frame.pixels.size(), static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) << c.name;
      last = frame.time;
      video->TakeAudio(sound);
    }
    EXPECT_LE(frames, kColors.size()) << c.name;
  }
  std::string error;
  // A path that does not exist also fails with an error text.
  EXPECT_FALSE(platform::OpenVideoFile((std::filesystem::path(scratch_.Path()) / "none.nut").string(), error));
  EXPECT_FALSE(error.empty());
}

// -- The windows -------------------------------------------------------------

// What the splash windows of a test showed and were told.
struct SplashLog {
  // One entry per window opened, in order.
  std::vector<platform::SplashStyle> styles;
  // A copy of every picture presented, across all windows.
  std::vector<CBitmap32> pictures;
  // Counts WaitEvent calls; the players below key their events to this count.
  int waits = 0;
  // Decides, at each wait, whether the player does something now.
  std::function<std::optional<WindowEvent>(const SplashLog&)> player;
};

// Stands in for the platform splash window: it records each presented picture in a SplashLog and
// hands out events only from WaitEvent, as the log's player decides.
class RecordingSplash final : public platform::ISplashWindow {
public:
  explicit RecordingSplash(SplashLog& log) : log_(log) {}
  void Present(const platform::ImageView& picture) override {
    CBitmap32 copy(picture.width, picture.height);
    // The pixels are copied out of the view so the log holds each picture after Present returns.
    std::copy_n(picture.pixels, static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), copy.Pixels());
    log_.pictures.push_back(std::move(copy));
  }
  void Hide() override {}
  // Polling never yields an event; tests drive input only through WaitEvent.
  bool TakeEvent(WindowEvent&) override { return false; }
  // An event from the player returns at once; otherwise the call sleeps the full timeout, so
  // delays the code waits out take real time, as the elapsed-time checks need.
  bool WaitEvent(WindowEvent& out, int milliseconds) override {
    ++log_.waits;
    if (log_.player) {
      if (std::optional<WindowEvent> e = log_.player(log_)) {
        out = *e;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return false;
  }

private:
  SplashLog& log_;
};

// Events here carry only a kind; other fields keep their defaults.
WindowEvent Event(WindowEvent::Kind kind) {
  WindowEvent e;
  e.kind = kind;
  return e;
}

class SplashWindows : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // Each splash window opened is logged by its style and backed by a RecordingSplash that writes
    // to log_.
    ui_.splashWindows = [this](const platform::SplashStyle& style) {
      log_.styles.push_back(style);
      return std::make_unique<RecordingSplash>(log_);
    };
    // g_Window is reset before and after each test so cursor and client offsets set by one test do
    // not reach the next.
    g_Window = RWindowState{};
    // Errors are displayed, and the tests read them back from ui_.dialogs through Errors().
    g_Settings.DisplayErrors = true;
  }
  void TearDown() override {
    g_Window = RWindowState{};
    LanguageTest::TearDown();
  }
  void WritePicture(const std::string& name, int32_t w, int32_t h, uint32_t pixel) {
    CBitmap32 image(w, h);
    // A single-colour PNG, so any pixel of the shown picture can be checked against one value.
    std::fill_n(image.Pixels(), static_cast<size_t>(w) * static_cast<size_t>(h), pixel);
    const std::vector<uint8_t> png = EncodePNG(image);
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    // Keeps the text after the last newline; with no newline rfind gives npos and npos + 1 wraps
    // to 0, keeping the whole text.
    for (const auto& d : ui_.dialogs) out.push_back(d.text.substr(d.text.rfind('\n') + 1));
    return out;
  }
  SplashLog log_;
};

TEST_F(SplashWindows, MissingFilesGiveTheirErrorsAndOpenNoWindow) {
  std::ofstream("garbage.png") << "not a picture";
  std::ofstream("garbage.avi") << "not a video";
  // This 127-character file exists, yet show_video reports it with the same not-found message as a
  // missing one.
  const std::string longName(127, 'v');
  std::ofstream(longName) << "x";
  Run("show_image('none.png', 0, 0); show_image('garbage.png', 1, 0);"
      "show_video('none.avi', 0, 0); show_video('" + longName + "', 0, 0); show_video('garbage.avi', 0, 0);"
      "show_text('none.rtf', 0, 0, 0);");
  // One message per failed call, in call order, and no window opened for any of them.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Image file not found.", "Image file cannot be read.",
                                                "Video file not found (or name too long).",
                                                "Video file not found (or name too long).",
                                                "Video file cannot be played.", "Text file not found."}));
  EXPECT_TRUE(log_.styles.empty());
}

TEST_F(SplashWindows, ImageWaitsForAKeyOrAClickWhenItHasNoDelay) {
  WritePicture("pic.png", 40, 30, 0xFF336699u);
  // Both closing kinds run the same steps; log_ is reset on each pass so waits and pictures start
  // from zero.
  for (WindowEvent::Kind closing : {WindowEvent::Kind::KeyDown, WindowEvent::Kind::MouseDown}) {
    log_ = SplashLog{};
    // The mouse moves and a key is let go first: neither closes it.
    log_.player = [closing](const SplashLog& log) -> std::optional<WindowEvent> {
      if (log.waits == 3) return Event(WindowEvent::Kind::MouseMove);
      if (log.waits == 5) return Event(WindowEvent::Kind::KeyUp);
      if (log.waits == 30) return Event(closing);
      return std::nullopt;
    };
    // ShowImage is called directly rather than through a script, with false and a delay of 0.
    TSplashForm::ShowImage("pic.png", false, 0);
    // Wait 30 is the first to close it, so the move at 3 and the key release at 5 were ignored.
    EXPECT_EQ(log_.waits, 30);
    ASSERT_EQ(log_.styles.size(), 1u);
    const platform::SplashStyle& s = log_.styles[0];
    // Not full screen, the picture keeps its size and is centred on the 1024 x 768 desktop: (1024
    // - 40) / 2 = 492, (768 - 30) / 2 = 369.
    EXPECT_EQ((RSplashRect{s.left, s.top, s.width, s.height}), (RSplashRect{492, 369, 40, 30}));
    EXPECT_TRUE(s.topmost);
    EXPECT_FALSE(s.captioned);
    EXPECT_FALSE(s.hideCursor);
    ASSERT_EQ(log_.pictures.size(), 1u);
    EXPECT_EQ(log_.pictures[0].Width(), 40);
    EXPECT_EQ(log_.pictures[0].At(20, 15), 0xFF336699u);
  }
}

TEST_F(SplashWindows, ImageClosesAfterItsDelayFullScreenAndFollowsTheCursorFlag) {
  WritePicture("pic.png", 64, 48, 0xFF00FF00u);
  // No cursor in the game window, so the splash must hide it too.
  g_Window.cursor = kCursorNone;
  const auto start = std::chrono::steady_clock::now();
  Run("show_image('pic.png', 1, 60);");
  // No player is set, so only the 60 ms delay can close the window.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
  EXPECT_TRUE(ui_.dialogs.empty());
  ASSERT_EQ(log_.styles.size(), 1u);
  const platform::SplashStyle& s = log_.styles[0];
  EXPECT_EQ((RSplashRect{s.left, s.top, s.width, s.height}), (RSplashRect{0, 0, 1024, 768}));
  EXPECT_TRUE(s.hideCursor);
  ASSERT_EQ(log_.pictures.size(), 1u);
  // 64 x 48 fills the height of 1024 x 768 at 1024 x 768: the whole desktop.
  const CBitmap32& p = log_.pictures[0];
  EXPECT_EQ(p.At(0, 0), 0xFF00FF00u);
  EXPECT_EQ(p.At(1023, 767), 0xFF00FF00u);
}

TEST_F(SplashWindows, TextCoversTheGameWindowWithItsMarginsOnTheBackColour) {
  std::ofstream("page.rtf") << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\fs40 Hello world, this is a page of "
                               "text that wraps over more than one line.\\par}";
  // The client area is moved off the origin so the check below shows the text window follows it.
  g_Window.clientLeft = 50;
  g_Window.clientTop = 60;
  // The key at the second wait closes the page.
  log_.player = [](const SplashLog& log) -> std::optional<WindowEvent> {
    return log.waits == 2 ? std::optional(Event(WindowEvent::Kind::KeyDown)) : std::nullopt;
  };
  Run("show_text('page.rtf', 0, c_yellow, 0);");
  EXPECT_TRUE(ui_.dialogs.empty());
  ASSERT_EQ(log_.styles.size(), 1u);
  const platform::SplashStyle& s = log_.styles[0];
  const platform::GfxRect client = WindowClientRect();
  EXPECT_EQ((RSplashRect{s.left, s.top, s.width, s.height}), (RSplashRect{client.x, client.y, client.w, client.h}));
  ASSERT_EQ(log_.pictures.size(), 1u);
  const CBitmap32& p = log_.pictures[0];
  const uint32_t yellow = 0xFFFFFF00u;
  // Counts pixels not in the back colour, split into those inside the margins and those outside,
  // and the lowest row any of them reach.
  int inked = 0, outside = 0, lowest = 0;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      if (p.At(x, y) == yellow) continue;
      const bool inside = x >= kSplashTextMargin && y >= kSplashTextMargin && x < p.Width() - kSplashTextMargin &&
                          y < p.Height() - kSplashTextMargin;
      (inside ? inked : outside) += 1;
      lowest = std::max(lowest, y);
    }
  EXPECT_GT(inked, 200);
  EXPECT_EQ(outside, 0);
  // The text is black, and wraps onto a second line of 20-point text.
  EXPECT_GT(lowest, kSplashTextMargin + 40);
  // Somewhere the ink must be exactly opaque black.
  bool black = false;
  for (int y = 0; y < p.Height() && !black; ++y)
    for (int x = 0; x < p.Width() && !black; ++x) black = p.At(x, y) == 0xFF000000u;
  EXPECT_TRUE(black);
}

// Words too long for any line must still stay inside the 120 x 90 page's margins.
TEST_F(SplashWindows, TextPageKeepsTheMarginsWhenTheTextIsTooLong) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Overlong_words_that_do_not_fit_anywhere ";
  const CBitmap32 page = ComposeTextPage(text, 120, 90, 0xFFFFFF);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x)
      if (x < kSplashTextMargin || y < kSplashTextMargin || x >= 100 || y >= 70) {
        ASSERT_EQ(page.At(x, y), 0xFFFFFFFFu) << x << "," << y;
      }
  // Too small for any text: only the colour.
  const CBitmap32 tiny = ComposeTextPage(text, 30, 30, 0x0000FF);
  // The colour 0x0000FF comes out as 0xFFFF0000: full alpha, with its low byte now the top colour
  // byte.
  EXPECT_EQ(tiny.At(15, 15), 0xFFFF0000u);
}

// Adds clip.nut in the working directory, where the scripts' relative names find it.
class SplashVideoWindows : public SplashWindows {
protected:
  void SetUp() override {
    SplashWindows::SetUp();
    test_video::Recipe recipe;
    recipe.colors = kColors;
    recipe.sound = true;
    ASSERT_TRUE(test_video::WriteVideo("clip.nut", recipe));
  }
  // The colour of the left half of each picture shown after the first
  // (which is the black window before the video starts).
  std::vector<uint32_t> LeftColors(int x, int y) const {
    std::vector<uint32_t> out;
    // The mask drops the alpha byte so the values compare with kColors directly.
    for (size_t i = 1; i < log_.pictures.size(); ++i) out.push_back(log_.pictures[i].At(x, y) & 0xFFFFFF);
    return out;
  }
};

// Nobody presses anything, so the clip plays to its end.
TEST_F(SplashVideoWindows, PlaysEveryFrameInOrderAtItsOwnSizeThenCloses) {
  const auto start = std::chrono::steady_clock::now();
  Run("show_video('clip.nut', 0, 0);");
  // Five frames of 40 ms each.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_TRUE(ui_.dialogs.empty());
  ASSERT_EQ(log_.styles.size(), 1u);
  const platform::SplashStyle& s = log_.styles[0];
  // 64 x 48 centred on the desktop: (1024 - 64) / 2 = 480, (768 - 48) / 2 = 360.
  EXPECT_EQ((RSplashRect{s.left, s.top, s.width, s.height}), (RSplashRect{480, 360, 64, 48}));
  // The black window first, then one picture per frame.
  ASSERT_EQ(log_.pictures.size(), kColors.size() + 1);
  EXPECT_EQ(log_.pictures[0].At(10, 10), 0xFF000000u);
  EXPECT_EQ(LeftColors(10, 10), kColors);
  // pictures[3] is frame 2; column 50 is in its right half, so the complement shows.
  EXPECT_EQ(log_.pictures[3].At(50, 40), Opaque(test_video::Complement(kColors[2])));
}

TEST_F(SplashVideoWindows, FullScreenScalesToFitAndCentres) {
  // The click comes once three pictures are logged: the black one and two frames.
  log_.player = [](const SplashLog& log) -> std::optional<WindowEvent> {
    return log.pictures.size() == 3 ? std::optional(Event(WindowEvent::Kind::MouseDown)) : std::nullopt;
  };
  Run("show_video('clip.nut', 1, 0);");
  ASSERT_EQ(log_.styles.size(), 1u);
  EXPECT_EQ(log_.styles[0].width, 1024);
  EXPECT_EQ(log_.styles[0].height, 768);
  // The click after the second frame closes it.
  ASSERT_EQ(log_.pictures.size(), 3u);
  const CBitmap32& p = log_.pictures[2];
  // 64 x 48 scaled by 16 fills the desktop exactly.
  EXPECT_EQ(p.At(5, 5), Opaque(kColors[1]));
  // At scale 16 the split at column 32 lands at 512: columns 5 and 500 lie left of it, 530 and
  // 1023 right.
  EXPECT_EQ(p.At(500, 700), Opaque(kColors[1]));
  EXPECT_EQ(p.At(530, 300), Opaque(test_video::Complement(kColors[1])));
  EXPECT_EQ(p.At(1023, 767), Opaque(test_video::Complement(kColors[1])));
}

TEST_F(SplashVideoWindows, LoopingStartsAgainUntilAKey) {
  // 2 x 5 + 2 = 12 pictures: the black one, two whole passes and the first frame of a third, so
  // LeftColors gives kColors twice and then kColors[0].
  const size_t wanted = 2 * kColors.size() + 2;
  log_.player = [wanted](const SplashLog& log) -> std::optional<WindowEvent> {
    return log.pictures.size() == wanted ? std::optional(Event(WindowEvent::Kind::KeyDown)) : std::nullopt;
  };
  Run("show_video('clip.nut', 0, 1);");
  std::vector<uint32_t> expected = kColors;
  expected.insert(expected.end(), kColors.begin(), kColors.end());
  expected.push_back(kColors[0]);
  EXPECT_EQ(LeftColors(10, 10), expected);
}

TEST_F(SplashVideoWindows, DamagedVideoShowsWhatItCanAndNeverLoopsForEver) {
  std::vector<uint8_t> whole;
  ASSERT_TRUE(platform::ReadWholeFile("clip.nut", whole));
  std::vector<uint8_t> scrambled = whole;
  const std::vector<uint8_t> noise = test_util::Pattern(scrambled.size(), 11);
  // Everything from halfway on is noise.
  for (size_t i = scrambled.size() / 2; i < scrambled.size(); ++i) scrambled[i] = noise[i];
  std::ofstream("scrambled.nut", std::ios::binary)
      .write(reinterpret_cast<const char*>(scrambled.data()), static_cast<std::streamsize>(scrambled.size()));
  // Looping, and nobody presses a key: after the first pass the damage
  // must not make it spin.
  log_.player = [](const SplashLog& log) -> std::optional<WindowEvent> {
    // A key comes only once more than 40 pictures are shown; the run must end by that or by the
    // clip giving out.
    return log.pictures.size() > 40 ? std::optional(Event(WindowEvent::Kind::KeyDown)) : std::nullopt;
  };
  Run("show_video('scrambled.nut', 1, 1);");
  // At most one error dialog, and being full screen every picture is 1024 wide.
  EXPECT_LE(ui_.dialogs.size(), 1u);
  for (const CBitmap32& p : log_.pictures) EXPECT_EQ(p.Width(), 1024);
}

TEST_F(SplashVideoWindows, AVideoWithoutAFrameEndsEvenWhenLooping) {
  // The headers whole and everything after them noise: the cut that still
  // opens but gives no frame depends on the container's layout, so it is
  // looked for.
  std::vector<uint8_t> whole;
  ASSERT_TRUE(platform::ReadWholeFile("clip.nut", whole));
  bool found = false;
  // Cuts are tried from byte 16 in steps of 8; the first whose noise-filled copy opens but yields
  // no frame is kept.
  for (size_t cut = 16; cut < whole.size() && !found; cut += 8) {
    std::vector<uint8_t> bytes = whole;
    // Filler computed from each byte's index, so every run writes the same noise.
    for (size_t i = cut; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    std::ofstream("noise.nut", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string error;
    std::unique_ptr<platform::IVideoFile> video = platform::OpenVideoFile("noise.nut", error);
    platform::VideoFrame frame;
    found = video && !video->NextFrame(frame);
  }
  if (!found) GTEST_SKIP() << "no cut of this container opens without frames";
  Run("show_video('noise.nut', 0, 1);");
  // Even with looping on, a clip with no frame ends without an error.
  EXPECT_TRUE(ui_.dialogs.empty());
  ASSERT_EQ(log_.pictures.size(), 1u);  // the black window, and no frame
}

TEST_F(SplashVideoWindows, AnEmptyVideoCannotBePlayed) {
  test_video::Recipe recipe;
  // A recipe with nothing set gives a video that fails with the cannot-be-played error and opens
  // no window, unlike the frameless clip above.
  ASSERT_TRUE(test_video::WriteVideo("empty.nut", recipe));
  Run("show_video('empty.nut', 0, 1);");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Video file cannot be played."});
  EXPECT_TRUE(log_.styles.empty());
}

TEST_F(SplashWindows, HeadlessNamesWhatIsShownAndGoesOn) {
  // With no window factory, each show call writes a line naming its file to stderr and the script
  // goes on to x = 1.
  ui_.splashWindows = nullptr;
  WritePicture("pic.png", 4, 4, 0xFFFFFFFFu);
  std::ofstream("page.txt") << "plain";
  ::testing::internal::CaptureStderr();
  const auto outcome = Run("show_image('pic.png', 0, 0); show_text('page.txt', 1, 0, 0); x = 1;");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(err, "splash image: pic.png\nsplash text: page.txt\n");
  EXPECT_TRUE(ui_.dialogs.empty());
}

}  // namespace
