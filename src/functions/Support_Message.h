// The game's own message box: a border-less window with a stretched
// picture, a word-wrapped text, an optional input line and up to three
// picture buttons, all drawn by the runner. Games can change its pictures,
// fonts, colours, alpha, position, size and caption.
//
// Laying the box out, painting it and reacting to keys and the mouse are
// separate steps so that each can be checked without a screen; `RunMessage`
// puts them together in a window, or, without a screen, prints the box and
// takes its answer from the answers of the run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Graphics_Canvas.h"
#include "resources/Graphics_Bitmap32.h"

class CFont;

// A font of the box: family, size in points, colour 0xBBGGRR, style.
struct RMessageFont {
  std::string name = "MS Sans Serif";
  int32_t size = 8;
  int32_t color = 0xFFFFFF;
  bool bold = false;
  bool italic = false;
  bool operator==(const RMessageFont&) const = default;
};

// What a game has set; the defaults are the box's own look.
struct CMessageSettings {
  CBitmap32 background;  // empty: the built-in picture
  bool backgroundTransparent = false;
  std::array<CBitmap32, 3> buttons;  // normal, mouse over, pressed; empty: built in
  bool buttonsMasked = false;
  int32_t alpha = 255;
  RMessageFont textFont;
  RMessageFont buttonFont{"MS Sans Serif", 8, 0xFFFFFF, true, false};
  RMessageFont inputFont;
  int32_t mouseColor = 0xFFFFFF;
  int32_t inputColor = 3947580;
  std::optional<std::pair<int32_t, int32_t>> position;  // screen position; centred when unset
  int32_t width = 0, height = 0;                        // client size; below 1: automatic
  bool showCaption = false;
  std::string caption;
};
extern CMessageSettings g_MessageSettings;
// Back to the defaults, for a new game.
void ResetMessageSettings();

// What the box is asked to show.
struct RMessageRequest {
  std::string text;                    // lines already broken ("#" done by the caller)
  std::array<std::string, 3> buttons;  // an empty text hides the button
  bool input = false;                  // show the input line, preset to `preset`
  std::string preset;
};

// Where everything lies, in client pixels.
struct RMessageLayout {
  int32_t width = 0, height = 0;
  RCanvasRect label;
  std::vector<std::string> lines;  // the text wrapped to the label's width
  std::array<RCanvasRect, 3> buttons;
  std::array<bool, 3> shown{};
  RCanvasRect input;
};

// The state of the widgets while the box is open.
struct RMessageState {
  int hover = -1;    // button under the mouse, 0 to 2
  int pressed = -1;  // button the mouse went down on
  std::string typed;
  bool selected = false;  // the whole input is selected: typing replaces it
};

// How the box was closed: the button's number (1 to 3), 0 for Escape, and
// the text in the input line.
struct RMessageResult {
  int button = 0;
  std::string text;
};

// The fonts of the box, made from the settings when first used.
class CMessageFonts {
public:
  explicit CMessageFonts(const CMessageSettings& settings);
  ~CMessageFonts();
  const CFont& Text() const { return *text_; }
  const CFont& Button() const { return *button_; }
  const CFont& Input() const { return *input_; }

private:
  std::unique_ptr<CFont> text_, button_, input_;
};

// The pictures in use: the game's, or the built-in ones.
const CBitmap32& MessageBackground(const CMessageSettings& settings);
const CBitmap32& MessageButtonPicture(const CMessageSettings& settings, int state);

RMessageLayout LayoutMessage(const CMessageSettings& settings, const CMessageFonts& fonts,
                             const RMessageRequest& request);
CBitmap32 PaintMessage(const CMessageSettings& settings, const CMessageFonts& fonts, const RMessageRequest& request,
                       const RMessageLayout& layout, const RMessageState& state);

// The letter after "&" in a button's text (upper case), or 0; "&&" is a
// plain "&".
char ShortcutLetter(const std::string& text);

// Reacts to one key, typed character or mouse event. Returns the result
// once the event closes the box.
struct RMessageEvent {
  enum class Kind { Key, Char, MouseMove, MouseDown, MouseUp, Close };
  Kind kind = Kind::Key;
  int key = 0;
  bool alt = false;
  uint8_t ch = 0;
  int x = 0, y = 0;
  int button = 0;
};
std::optional<RMessageResult> MessageHandle(const RMessageRequest& request, const RMessageLayout& layout,
                                            RMessageState& state, const RMessageEvent& event);

// Opens the box and waits until the player closes it; then clears the
// input. Without a screen, the text (and the buttons or the input preset)
// goes to standard error and the answer is the next answer of the run: a
// button number (0 for Escape) or, with an input line, the typed text.
// With no answer left the box answers as Enter would.
RMessageResult RunMessage(const RMessageRequest& request);

// The box with the input line preset to `preset` and the button "OK", as
// get_string opens it ("#" rules applied to `text`); the text typed.
std::string AskString(const std::string& text, std::string preset);

// The texts of show_message and its kind: "#" starts a new line, "\#" is
// a "#".
std::string MessageText(const std::string& text);
