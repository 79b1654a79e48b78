#include "runner/Runner_Splash.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "graphics/Graphics_PagePainter.h"
#include "graphics/Graphics_RichPage.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_File.h"
#include "platform/Platform_UI.h"
#include "platform/Platform_Video.h"
#include "resources/Graphics_Picture.h"
#include "run/Input_State.h"
#include "runner/Help_RichText.h"
#include "runner/Support_Number.h"
#include "sound/Sound_System.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the window waits for the player at a time, so that the sound
// keeps flowing while it waits.
constexpr int kWaitSlice = 20;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Whole milliseconds from now until `t`, rounded up; 0 once it has passed.
int MillisecondsUntil(Clock::time_point t) {
  const int64_t ms = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(ms, 0, 60000));
}

// A picture of the size filled with the pixel.
CBitmap32 Filled(int32_t width, int32_t height, uint32_t pixel) {
  CBitmap32 canvas = CBitmap32::Uninitialized(width, height);
  CanvasFill(canvas, {0, 0, width, height}, pixel);
  return canvas;
}

platform::ImageView View(const CBitmap32& image) { return {image.Width(), image.Height(), image.Pixels()}; }

// What a desktop without the window learns of it.
void NoteShown(const char* what, const std::string& file) {
  const std::string line = std::string("splash ") + what + ": " + platform::AnsiToTerminal(file) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

platform::SplashStyle StyleAt(int32_t left, int32_t top, int32_t width, int32_t height) {
  platform::SplashStyle style;
  style.left = left;
  style.top = top;
  style.width = std::max(width, 1);
  style.height = std::max(height, 1);
  style.busyCursor = false;
  style.hideCursor = g_Window.cursor == kCursorNone;
  style.topmost = true;
  return style;
}

// The sound of the game goes on while its window waits: the mixer is fed
// as the time passes, as the steps would have fed it.
class CSoundPump {
public:
  void Pump() {
    const auto due = static_cast<int64_t>(Seconds(Clock::now() - start_) * platform::kAudioRate);
    if (due > rendered_) sound::RenderFrames(static_cast<size_t>(due - rendered_));
    rendered_ = std::max(rendered_, due);
  }

private:
  Clock::time_point start_ = Clock::now();
  int64_t rendered_ = 0;
};

// An open splash window waiting for the player.
class CSplashSession {
public:
  // `delay` milliseconds above 0 close the window by themselves.
  CSplashSession(platform::ISplashWindow& window, int32_t delay) : window_(window) {
    if (delay > 0) closeAt_ = Clock::now() + std::chrono::milliseconds(delay);
  }

  bool Closed() const { return closed_; }

  // Waits up to `milliseconds` while the window is open; false once it is
  // to close (a key press, a click, a close request or its timer).
  bool Wait(int64_t milliseconds) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max<int64_t>(milliseconds, 0));
    do {
      Clock::time_point now = Clock::now();
      if (closeAt_ && now >= *closeAt_) closed_ = true;
      if (closed_) break;
      Clock::time_point next = std::min(until, now + std::chrono::milliseconds(kWaitSlice));
      if (closeAt_) next = std::min(next, *closeAt_);
      // Once the time is up, what has come in meanwhile is still looked at.
      platform::WindowEvent e;
      while (window_.WaitEvent(e, MillisecondsUntil(next))) {
        using Kind = platform::WindowEvent::Kind;
        if (e.kind == Kind::KeyDown || e.kind == Kind::MouseDown || e.kind == Kind::CloseRequest) {
          closed_ = true;
          break;
        }
      }
      sound_.Pump();
    } while (!closed_ && Clock::now() < until);
    if (closeAt_ && Clock::now() >= *closeAt_) closed_ = true;
    return !closed_;
  }

  // Waits until the window closes.
  void WaitForClose() {
    while (Wait(1000)) {
    }
  }

private:
  platform::ISplashWindow& window_;
  std::optional<Clock::time_point> closeAt_;
  bool closed_ = false;
  CSoundPump sound_;
};

// The window of a picture of `width` x `height`: the desktop when full,
// else the picture's size centred on it. `rect` receives where the picture
// goes in the window.
platform::SplashStyle PictureWindow(int32_t width, int32_t height, bool fullScreen, RSplashRect& rect) {
  int dw = 0, dh = 0;
  platform::UI().DesktopSize(dw, dh);
  if (fullScreen) {
    rect = FitCentred(dw, dh, width, height);
    return StyleAt(0, 0, dw, dh);
  }
  rect = {0, 0, width, height};
  const RSplashRect at = Centred(dw, dh, width, height);
  return StyleAt(at.left, at.top, width, height);
}

// -- The video -----------------------------------------------------------

class CVideoPlayer {
public:
  CVideoPlayer(const std::string& file, bool fullScreen, bool loop) : file_(file), fullScreen_(fullScreen), loop_(loop) {}

  TSplashForm::Result Play() {
    std::string error;
    std::unique_ptr<platform::IVideoFile> video = platform::OpenVideoFile(file_, error);
    if (!video) return TSplashForm::Result::Unreadable;
    const platform::SplashStyle style = PictureWindow(video->Width(), video->Height(), fullScreen_, rect_);
    std::unique_ptr<platform::ISplashWindow> window = platform::UI().OpenSplashWindow(style);
    if (!window) {
      NoteShown("video", file_);
      return TSplashForm::Result::Shown;
    }
    canvas_ = Filled(style.width, style.height, MakePixel(255, 0, 0, 0));
    window->Present(View(canvas_));
    CSplashSession session(*window, 0);
    sound::ClearStream();
    for (;;) {
      const int64_t shown = PlayOnce(*video, *window, session);
      if (session.Closed() || !loop_ || shown == 0) break;
      // Starting again from a fresh reading of the file.
      video = platform::OpenVideoFile(file_, error);
      if (!video) break;
    }
    sound::ClearStream();
    return TSplashForm::Result::Shown;
  }

private:
  // Plays the video from its start until it ends or the window closes;
  // returns the number of frames shown.
  int64_t PlayOnce(platform::IVideoFile& video, platform::ISplashWindow& window, CSplashSession& session) {
    if (rect_.width != video.Width() || rect_.height != video.Height()) video.SetOutputSize(rect_.width, rect_.height);
    const Clock::time_point start = Clock::now();
    platform::VideoFrame frame;
    std::vector<float> sound;
    int64_t shown = 0;
    double last = 0;
    while (video.NextFrame(frame)) {
      video.TakeAudio(sound);
      sound::QueueStream(sound.data(), sound.size() / 2);
      sound.clear();
      // Wait for the frame's time.
      for (;;) {
        const double early = frame.time - Seconds(Clock::now() - start);
        if (early <= 0) break;
        if (!session.Wait(static_cast<int64_t>(early * 1000.0 + 0.999))) return shown;
      }
      CanvasPixels(canvas_, rect_.Canvas(), frame.pixels.data(), frame.width, frame.height, true);
      window.Present(View(canvas_));
      ++shown;
      last = frame.time;
      if (!session.Wait(0)) return shown;
    }
    video.TakeAudio(sound);
    sound::QueueStream(sound.data(), sound.size() / 2);
    // The last frame stays up for its own time before the video counts as
    // played.
    const double period = video.FrameRate() > 0 ? 1.0 / video.FrameRate() : 0.04;
    const double end = last + period - Seconds(Clock::now() - start);
    if (shown > 0 && end > 0) session.Wait(static_cast<int64_t>(end * 1000.0 + 0.999));
    return shown;
  }

  std::string file_;
  bool fullScreen_, loop_;
  RSplashRect rect_;
  CBitmap32 canvas_;
};

}  // namespace

RSplashRect FitCentred(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {areaWidth / 2, areaHeight / 2, 0, 0};
  const double scale = std::min(static_cast<double>(areaHeight) / height, static_cast<double>(areaWidth) / width);
  const int32_t w = RoundToInt32(width * scale), h = RoundToInt32(height * scale);
  return {(areaWidth - w) / 2, (areaHeight - h) / 2, w, h};
}

RSplashRect Centred(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height) {
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

CBitmap32 ComposeTextPage(const std::string& richText, int32_t width, int32_t height, int32_t backColor) {
  CBitmap32 canvas = Filled(std::max(width, 1), std::max(height, 1), CanvasColor(backColor));
  const int32_t inner = canvas.Width() - 2 * kSplashTextMargin;
  if (inner <= 0 || canvas.Height() <= 2 * kSplashTextMargin) return canvas;
  CRichPageFonts fonts(false);
  const RRichPage page = LayoutRichPage(ParseRichText(richText), inner, fonts.Source(), 0);
  PaintRichPage(canvas, page, kSplashTextMargin, kSplashTextMargin,
                {kSplashTextMargin, kSplashTextMargin, inner, canvas.Height() - 2 * kSplashTextMargin});
  return canvas;
}

TSplashForm::Result TSplashForm::ShowImage(const std::string& name, bool fullScreen, int32_t delay) {
  const std::string file = platform::ResolveGamePath(name);
  if (!platform::FileExists(file)) return Result::NotFound;
  std::optional<Picture> picture = LoadPicture(file);
  if (!picture) return Result::Unreadable;
  const CBitmap32& image = picture->image;
  RSplashRect rect;
  const platform::SplashStyle style = PictureWindow(image.Width(), image.Height(), fullScreen, rect);
  std::unique_ptr<platform::ISplashWindow> window = platform::UI().OpenSplashWindow(style);
  if (!window) {
    NoteShown("image", name);
    return Result::Shown;
  }
  CBitmap32 canvas = Filled(style.width, style.height, MakePixel(255, 0, 0, 0));
  CanvasPixels(canvas, rect.Canvas(), image.Pixels(), image.Width(), image.Height(), true);
  window->Present(View(canvas));
  CSplashSession(*window, delay).WaitForClose();
  return Result::Shown;
}

TSplashForm::Result TSplashForm::ShowVideo(const std::string& name, bool fullScreen, bool loop) {
  const std::string file = platform::ResolveGamePath(name);
  if (name.size() >= kMaxVideoName || !platform::FileExists(file)) return Result::NotFound;
  return CVideoPlayer(file, fullScreen, loop).Play();
}

TSplashForm::Result TSplashForm::ShowText(const std::string& name, bool fullScreen, int32_t backColor, int32_t delay) {
  const std::string file = platform::ResolveGamePath(name);
  std::vector<uint8_t> bytes;
  if (!platform::FileExists(file) || !platform::ReadWholeFile(file, bytes)) return Result::NotFound;
  platform::SplashStyle style;
  if (fullScreen) {
    int dw = 0, dh = 0;
    platform::UI().DesktopSize(dw, dh);
    style = StyleAt(0, 0, dw, dh);
  } else {
    const platform::GfxRect client = WindowClientRect();
    style = StyleAt(client.x, client.y, client.w, client.h);
  }
  std::unique_ptr<platform::ISplashWindow> window = platform::UI().OpenSplashWindow(style);
  if (!window) {
    NoteShown("text", name);
    return Result::Shown;
  }
  const CBitmap32 page = ComposeTextPage(std::string(bytes.begin(), bytes.end()), style.width, style.height, backColor);
  window->Present(View(page));
  CSplashSession(*window, delay).WaitForClose();
  return Result::Shown;
}

namespace {

using args::Flag;
using args::Int;

// A file that exists but cannot be shown gets its own message: the file
// is there, so "not found" would send the player looking in vain.
void Report(TSplashForm::Result result, const char* notFound, const char* unreadable) {
  if (result == TSplashForm::Result::NotFound) ShowRuntimeError(notFound, false);
  if (result == TSplashForm::Result::Unreadable) ShowRuntimeError(unreadable, false);
}

// The splash windows stop the game: what the player pressed meanwhile is
// not the game's.
KV_BUILTIN(F_ShowImage) {
  Report(TSplashForm::ShowImage(args::Text(a[0]), Flag(a[1]), Int(a[2])), "Image file not found.",
         "Image file cannot be read.");
  ClearInputState();
}

KV_BUILTIN(F_ShowVideo) {
  Report(TSplashForm::ShowVideo(args::Text(a[0]), Flag(a[1]), Flag(a[2])), "Video file not found (or name too long).",
         "Video file cannot be played.");
  ClearInputState();
}

KV_BUILTIN(F_ShowText) {
  Report(TSplashForm::ShowText(args::Text(a[0]), Flag(a[1]), Int(a[2]), Int(a[3])), "Text file not found.",
         "Text file not found.");
  ClearInputState();
}

}  // namespace

void RegisterSplashFunctions() {
  RegisterFunction("show_image", F_ShowImage, 3);
  RegisterFunction("show_video", F_ShowVideo, 3);
  RegisterFunction("show_text", F_ShowText, 4);
}
