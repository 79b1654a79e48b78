// The splash windows: a picture, a video or a rich-text page shown in a
// border-less window above everything else while the game stands still.
// A key press or a mouse click closes the window, and so does its close
// timer (pictures and pages) or the end of the video (unless it loops).
//
// Each picture the window shows is composed in memory and handed to the
// desktop whole. A desktop that cannot open the window (the headless one)
// gets one line on standard error naming what would have been shown, and
// the call returns at once; the file is still read, so a file that cannot
// be shown fails the same way with or without a screen.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/Graphics_Canvas.h"
#include "resources/Graphics_Bitmap32.h"

// Where a picture goes inside an area, in the area's pixels.
struct RSplashRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const RSplashRect&) const = default;
  RCanvasRect Canvas() const { return {left, top, width, height}; }
};

// The picture scaled by the smaller of the two ratios area / picture, its
// sizes rounded, and centred in the area.
RSplashRect FitCentred(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height);
// The picture at its own size, centred in the area (a picture larger than
// the area starts left of or above it).
RSplashRect Centred(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height);


class TSplashForm {
public:
  enum class Result {
    Shown,       // shown and closed again
    NotFound,    // no such file (or, for a video, a name too long)
    Unreadable,  // the file exists but holds nothing that can be shown
  };

  // The picture file: `fullScreen` covers the desktop, scaling the picture
  // to fit; otherwise the window has the picture's size, centred. A delay
  // in milliseconds above 0 closes the window by itself.
  static Result ShowImage(const std::string& file, bool fullScreen, int32_t delay);
  // The video file at its own pace with its sound; `loop` starts it again
  // at its end, otherwise the window closes there. The name must be
  // shorter than kMaxVideoName characters.
  static Result ShowVideo(const std::string& file, bool fullScreen, bool loop);
  // The rich-text (or plain text) file, read-only, 20 pixels from the
  // edges, on `backColor` (0x00BBGGRR): over the desktop when
  // `fullScreen`, otherwise over the game window's client area.
  static Result ShowText(const std::string& file, bool fullScreen, int32_t backColor, int32_t delay);
};

constexpr size_t kMaxVideoName = 127;
constexpr int32_t kSplashTextMargin = 20;

// The text page as the text window shows it, `width` x `height` pixels.
CBitmap32 ComposeTextPage(const std::string& richText, int32_t width, int32_t height, int32_t backColor);

void RegisterSplashFunctions();
