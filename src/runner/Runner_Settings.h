// The settings block of a game, and the one list of its fields in stored
// order. Everything that reads, writes, lists or edits the block walks that
// list, so the order and the names exist once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The block, field by field. `Bitmap` is how a picture is held: decoded by
// the runner, as the stored BMP file by the game builder. The initial values
// are the defaults that hold before a block has been read.
template <class Bitmap>
struct BasicGameSettings {
  bool fullScreen = false;          // start in full-screen mode
  bool interpolate = false;         // interpolate colours between pixels
  bool noCaptionButtons = false;    // hide the caption buttons
  bool showCursor = true;           // show the mouse cursor
  int32_t scaling = 100;            // per cent; 0 stretches, < 0 keeps the aspect ratio
  bool sizeable = false;            // the player may resize the window
  bool stayOnTop = false;
  int32_t windowColor = 16777215;   // BGR colour around the drawn room
  bool changeDisplayMode = false;   // the three codes below apply
  int32_t colorDepthCode = 0;       // 1 = 16 bits, 2 = 32 bits
  int32_t resolutionCode = 0;       // 1 = 320x240 ... 6 = 1600x1200
  int32_t frequencyCode = 0;        // 1 = 60 Hz ... 5 = 120 Hz
  bool noBorder = false;
  bool vsync = false;               // wait for the vertical blank
  bool f4SwitchesScreen = true;
  bool f1ShowsInfo = true;
  bool escEndsGame = true;
  bool f5SavesF6Loads = true;
  int32_t priority = 0;             // 0 normal, 1 high, 2 highest
  bool freezeWhenInactive = false;
  bool showProgressBar = true;      // the two bar pictures are stored only when set
  Bitmap barBackImage{};
  Bitmap barFrontImage{};
  Bitmap loadingImage{};
  bool transparentLoadingImage = false;
  int32_t loadingOpacity = 255;
  bool scaleProgressBar = true;
  bool DisplayErrors = true;        // show run-time errors in a dialog
  bool WriteErrorLog = false;       // append them to "game_errors.log"
  bool AbortOnError = false;        // every run-time error ends the game
  bool UninitializedIsZero = false; // unset variables read as 0
  // The game's constants, as two parallel lists of texts.
  std::vector<std::string> constantNames;
  std::vector<std::string> constantValues;
};

// Walks the fields in stored order. The visitor offers Bool, Int and
// Bitmap (name, field[, stored]), BeginGroup/EndGroup around the loading
// form's fields, and Constants (name, names, values) for the closing list.
// The names are those of the game builder's project file.
template <class Settings, class Visitor>
void VisitSettings(Settings& s, Visitor& v) {
  v.Bool("full_screen", s.fullScreen);
  v.Bool("interpolate", s.interpolate);
  v.Bool("hide_caption_buttons", s.noCaptionButtons);
  v.Bool("show_cursor", s.showCursor);
  v.Int("scaling", s.scaling);
  v.Bool("sizeable", s.sizeable);
  v.Bool("stay_on_top", s.stayOnTop);
  v.Int("window_color", s.windowColor);
  v.Bool("change_display_mode", s.changeDisplayMode);
  v.Int("color_depth", s.colorDepthCode);
  v.Int("resolution", s.resolutionCode);
  v.Int("frequency", s.frequencyCode);
  v.Bool("no_border", s.noBorder);
  v.Bool("vsync", s.vsync);
  v.Bool("f4_switches_screen", s.f4SwitchesScreen);
  v.Bool("f1_shows_info", s.f1ShowsInfo);
  v.Bool("esc_ends_game", s.escEndsGame);
  v.Bool("f5_saves_f6_loads", s.f5SavesF6Loads);
  v.Int("priority", s.priority);
  v.Bool("freeze_when_inactive", s.freezeWhenInactive);
  v.BeginGroup("loading");
  v.Bool("show_progress_bar", s.showProgressBar);
  v.Bitmap("bar_back", s.barBackImage, s.showProgressBar);
  v.Bitmap("bar_front", s.barFrontImage, s.showProgressBar);
  v.Bitmap("image", s.loadingImage, true);
  v.Bool("transparent", s.transparentLoadingImage);
  v.Int("opacity", s.loadingOpacity);
  v.Bool("scale_progress_bar", s.scaleProgressBar);
  v.EndGroup();
  v.Bool("display_errors", s.DisplayErrors);
  v.Bool("write_error_log", s.WriteErrorLog);
  v.Bool("abort_on_error", s.AbortOnError);
  v.Bool("uninitialized_is_zero", s.UninitializedIsZero);
  v.Constants("constants", s.constantNames, s.constantValues);
}
