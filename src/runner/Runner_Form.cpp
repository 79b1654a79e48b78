/*
 * Draws the loading splash. Prepare takes the images out of the settings, sizes the client area to
 * the loading picture (or keeps the default size when there is none), anchors the bar and label
 * near the bottom and opens the window. Each Progress call recomputes the front bar's width and
 * composes a fresh frame: face colour, then picture, then the back and front bars, then the label.
 * It presents that frame and pumps messages. Hide releases the window, font and images, so later
 * frames show only the face colour.
 */
#include "runner/Runner_Form.h"

#include <algorithm>
#include <cstdio>

#include "platform/Platform_Font.h"
#include "runner/Runner_Global.h"
#include "runner/Support_Number.h"

namespace {

// The face colour of dialog windows, which shows wherever no image lies.
constexpr uint32_t kFormColor = 0xFFF0F0F0u;
// The label's font: "MS Sans Serif" at 8 points on a 96 dpi screen.
constexpr int kLabelPixelHeight = 11;

// Copies `src` into `dst` at (x, y), clipped to `clip`, ignoring alpha: the
// form shows its images as plain pictures.
void Blit(CBitmap32& dst, const CBitmap32& src, int x, int y, const TLoadForm::Rect& clip) {
  // The drawn area is where the placed source, the clip rectangle and the destination all overlap.
  // For example, x=24, a source 300 wide, a clip from 24 that is 150 wide and a destination 332
  // wide give x0=24 and x1=174. An empty overlap skips the loops.
  int x0 = std::max({x, clip.left, 0});
  int y0 = std::max({y, clip.top, 0});
  int x1 = std::min({x + src.Width(), clip.left + clip.width, dst.Width()});
  int y1 = std::min({y + src.Height(), clip.top + clip.height, dst.Height()});
  for (int yy = y0; yy < y1; ++yy) {
    const uint32_t* s = src.Row(yy - y);
    uint32_t* d = dst.Row(yy);
    // Setting the top byte makes every copied pixel opaque.
    for (int xx = x0; xx < x1; ++xx) d[xx] = s[xx - x] | 0xFF000000u;
  }
}

// Draws `src` stretched over `r` (nearest pixel), clipped to the canvas.
void StretchBlit(CBitmap32& dst, const CBitmap32& src, const TLoadForm::Rect& r) {
  if (r.width <= 0 || r.height <= 0 || !src.Exists()) return;
  int x0 = std::max(r.left, 0), y0 = std::max(r.top, 0);
  int x1 = std::min(r.left + r.width, dst.Width()), y1 = std::min(r.top + r.height, dst.Height());
  for (int yy = y0; yy < y1; ++yy) {
    // Nearest-pixel mapping by integer floor, with the product widened to 64 bits. For example, 16
    // target rows over an 8-row source map row 15 to 15*8/16=7.
    int sy = static_cast<int>(static_cast<int64_t>(yy - r.top) * src.Height() / r.height);
    const uint32_t* s = src.Row(sy);
    uint32_t* d = dst.Row(yy);
    for (int xx = x0; xx < x1; ++xx) {
      int sx = static_cast<int>(static_cast<int64_t>(xx - r.left) * src.Width() / r.width);
      d[xx] = s[sx] | 0xFF000000u;
    }
  }
}

}  // namespace

TLoadForm::TLoadForm(platform::IPlatformUI& ui, bool verbose) : ui_(ui), verbose_(verbose) {
  // Until Prepare finds a picture, the picture rectangle covers the default client size.
  loadImage_ = Rect{0, 0, clientWidth_, clientHeight_};
}

TLoadForm::~TLoadForm() = default;

void TLoadForm::Prepare(CGameSettings& settings, bool debugMode) {
  picture_ = std::move(settings.loadingImage);
  // An empty picture counts as none, so the default size stays.
  if (picture_ && !picture_->Exists()) picture_.reset();
  if (picture_) loadImage_ = Rect{0, 0, picture_->Width(), picture_->Height()};

  style_ = platform::CentredStyle(ui_, loadImage_.width, loadImage_.height);
  if (settings.transparentLoadingImage && picture_) {
    style_.colorKeyed = true;
    // The colour key is the bottom-left pixel with its alpha masked off.
    style_.colorKey = picture_->At(0, picture_->Height() - 1) & 0xFFFFFFu;
  }
  // Opacity changes only below 255, and a negative value is clamped to 0.
  if (settings.loadingOpacity < 255) style_.opacity = std::max(0, settings.loadingOpacity);

  if (settings.showProgressBar) {
    barBack_ = std::move(settings.barBackImage);
    barFront_ = std::move(settings.barFrontImage);
  }
  // The settings never keep the bar images, even when the bar is hidden.
  settings.barBackImage.reset();
  settings.barFrontImage.reset();
  barVisible_ = settings.showProgressBar;
  stretchFront_ = settings.scaleProgressBar;
  labelVisible_ = debugMode && settings.showProgressBar;

  clientWidth_ = loadImage_.width;
  clientHeight_ = loadImage_.height;

  // With the default height of 92, the back bar starts at 60 and is 332-48=284 wide. The 14-high
  // front bar starts two rows lower, at 62.
  emptyShape_.top = clientHeight_ - 32;
  emptyShape_.width = clientWidth_ - 2 * emptyShape_.left;
  fullShape_.top = clientHeight_ - 30;
  label_.top = clientHeight_ - 32;

  // Without a font, DrawLabel draws nothing, so a headless run never has a label.
  if (labelVisible_ && !ui_.IsHeadless())
    font_ = platform::OpenFont("MS Sans Serif", kLabelPixelHeight, false, false);
  // No window opens for a zero size, but Progress still composes nothing and pumps messages.
  if (clientWidth_ > 0 && clientHeight_ > 0) window_ = ui_.OpenSplashWindow(style_);
  Progress(0, "Loading");
}

void TLoadForm::Progress(int percent, std::string_view text) {
  // For example, 5% of a 284-wide back bar rounds 14.2 down to a front width of 14.
  fullShape_.width = static_cast<int>(RoundToInt(static_cast<double>(percent) * emptyShape_.width / 100.0));
  caption_ = std::string(text);
  if (verbose_) std::fprintf(stderr, "Progress %d%%: %s\n", percent, caption_.c_str());
  if (window_) {
    CBitmap32 frame = Compose();
    window_->Present(platform::ImageView{frame.Width(), frame.Height(), frame.Pixels()});
  }
  ui_.ProcessMessages();
}

void TLoadForm::Hide() {
  if (window_) window_->Hide();
  window_.reset();
  font_.reset();
  picture_.reset();
  barBack_.reset();
  barFront_.reset();
}

CBitmap32 TLoadForm::Compose() const {
  CBitmap32 canvas(clientWidth_, clientHeight_);
  if (!canvas.Exists()) return canvas;
  std::fill(canvas.Pixels(), canvas.Pixels() + static_cast<size_t>(clientWidth_) * clientHeight_, kFormColor);
  if (picture_) Blit(canvas, *picture_, 0, 0, loadImage_);
  if (barVisible_) {
    if (barBack_) StretchBlit(canvas, *barBack_, emptyShape_);
    // A zero width skips the front image. Without stretching, the image is cropped to the filled
    // width.
    if (barFront_ && fullShape_.width > 0) {
      if (stretchFront_)
        StretchBlit(canvas, *barFront_, fullShape_);
      else
        Blit(canvas, *barFront_, fullShape_.left, fullShape_.top, fullShape_);
    }
  }
  if (labelVisible_) DrawLabel(canvas);
  return canvas;
}

void TLoadForm::DrawLabel(CBitmap32& canvas) const {
  if (!font_ || caption_.empty()) return;
  int ascent = font_->Ascent(), descent = font_->Descent();
  // Centres the text's height in the label. For example, height 17, ascent 9 and descent 2 put the
  // baseline at top+12.
  int baseline = label_.top + (label_.height - (ascent + descent)) / 2 + ascent;
  int penX = label_.left;
  int clipRight = std::min(label_.left + label_.width, canvas.Width());
  int clipBottom = std::min(label_.top + label_.height, canvas.Height());
  platform::GlyphImage g;
  for (char ch : caption_) {
    // Each byte is one glyph, taken as an ANSI code point.
    font_->RenderGlyph(platform::AnsiToCodepoint(static_cast<uint8_t>(ch)), g);
    for (int y = 0; y < g.height; ++y) {
      int cy = baseline - g.top + y;
      if (cy < std::max(label_.top, 0) || cy >= clipBottom) continue;
      for (int x = 0; x < g.width; ++x) {
        int cx = penX + g.left + x;
        if (cx < std::max(label_.left, 0) || cx >= clipRight) continue;
        uint32_t cover = g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)];
        if (cover == 0) continue;
        // Black text blended over what lies below.
        uint32_t& p = canvas.At(cx, cy);
        uint32_t keep = 255 - cover;
        // Darkens each channel by the coverage. For example, 240 with coverage 128 becomes
        // 240*127/255=119, and full coverage gives 0.
        uint32_t r = ((p >> 16) & 0xFF) * keep / 255, gr = ((p >> 8) & 0xFF) * keep / 255, b = (p & 0xFF) * keep / 255;
        p = MakePixel(255, r, gr, b);
      }
    }
    penX += g.advance;
    // Glyphs past the right edge can never show.
    if (penX >= clipRight) break;
  }
}
