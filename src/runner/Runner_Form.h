// The loading form: a small border-less window with the game's loading
// image, a progress bar made of two images and a progress text, shown while
// the game loads, compiles and prepares.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Platform_UI.h"
#include "resources/Graphics_Bitmap32.h"
#include "runner/Runner_Global.h"

namespace platform {
class CFont;
}

class TLoadForm {
public:
  struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };

  // `verbose` writes every progress step to standard error as well.
  TLoadForm(platform::IPlatformUI& ui, bool verbose);
  ~TLoadForm();

  // Takes the loading images out of the settings, lays the form out, shows
  // progress 0 "Loading" and shows the form.
  void Prepare(CGameSettings& settings, bool debugMode);
  // Sets the front bar to `percent` of the back bar and the text, then lets
  // pending window messages run so that the form repaints.
  void Progress(int percent, std::string_view text);
  // Hides the form and releases its images.
  void Hide();

  // The form as it would be drawn now: client size, the controls' places
  // and the picture itself.
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  const Rect& LoadImage() const { return loadImage_; }
  const Rect& LoadEmptyShape() const { return emptyShape_; }
  const Rect& LoadFullShape() const { return fullShape_; }
  const Rect& LoadLabel() const { return label_; }
  bool BarVisible() const { return barVisible_; }
  bool LabelVisible() const { return labelVisible_; }
  const std::string& Caption() const { return caption_; }
  const platform::SplashStyle& Style() const { return style_; }
  CBitmap32 Compose() const;

private:
  void DrawLabel(CBitmap32& canvas) const;

  platform::IPlatformUI& ui_;
  bool verbose_;
  std::unique_ptr<platform::ISplashWindow> window_;
  std::unique_ptr<platform::CFont> font_;
  std::unique_ptr<CBitmap32> picture_;
  std::unique_ptr<CBitmap32> barBack_;
  std::unique_ptr<CBitmap32> barFront_;
  bool stretchFront_ = true;
  int clientWidth_ = 332;
  int clientHeight_ = 92;
  Rect loadImage_;
  Rect emptyShape_{24, 0, 0, 16};
  Rect fullShape_{24, 0, 0, 14};
  Rect label_{32, 0, 273, 17};
  bool barVisible_ = false;
  bool labelVisible_ = false;
  std::string caption_;
  platform::SplashStyle style_;
};
