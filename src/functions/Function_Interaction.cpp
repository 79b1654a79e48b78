/*
 * Implements the message box built-ins and the settings that shape later boxes. show_message,
 * show_question and show_message_ext all pass through ShowBox, which fills an RMessageRequest with
 * three button captions by position and returns the button number that RunMessage reports.
 * get_string and get_integer go through AskString. The message_ functions only store into the
 * shared g_MessageSettings and give no result. ParseTypedInteger turns the text typed for
 * get_integer into a number.
 */
#include "functions/Function_Interaction.h"

#include <cmath>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "functions/Support_Message.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"

namespace {

// Captions are placed by position: show_message fills only the middle one, and show_question the
// first and the third.
int32_t ShowBox(const std::string& text, std::string b1, std::string b2, std::string b3) {
  RMessageRequest request;
  request.text = MessageText(text);
  request.buttons = {std::move(b1), std::move(b2), std::move(b3)};
  return RunMessage(request).button;
}

KV_BUILTIN(F_ShowMessage) { ShowBox(args::Text(a[0]), "", "OK", ""); }
// A result of 1 is the first button, "Yes"; any other button number gives 0.
KV_BUILTIN(F_ShowQuestion) { args::ReturnFlag(result, ShowBox(args::Text(a[0]), "Yes", "", "No") == 1); }
KV_BUILTIN(F_ShowMessageExt) {
  args::Return(result, ShowBox(args::Text(a[0]), args::Text(a[1]), args::Text(a[2]), args::Text(a[3])));
}
KV_BUILTIN(F_GetString) { args::ReturnText(result, AskString(args::Text(a[0]), args::Text(a[1]))); }
// The preset is shown as decimal text and is also the result when the typed text does not parse.
// For example, a preset of 5 with "abc" typed gives 5.
KV_BUILTIN(F_GetInteger) {
  const int32_t preset = args::Int(a[1]);
  args::Return(result, ParseTypedInteger(AskString(args::Text(a[0]), std::to_string(preset))).value_or(preset));
}

KV_BUILTIN(F_MessageBackground) {
  const CBackground* back = args::Resource(g_Backgrounds, a[0], "Trying to set a non-existing message background");
  // A null resource means the index named no background, and the earlier settings stay as they
  // were.
  if (!back) return;
  CBitmap32 image = back->ImageAsBitmap();
  // An image that does not exist leaves the previous background and its transparency flag
  // untouched.
  if (!image.Exists()) return;
  g_MessageSettings.background = std::move(image);
  g_MessageSettings.backgroundTransparent = back->transparent;
}

// Frames 0 to 2 are the normal, mouse-over and pressed pictures; a missing
// frame repeats the one before.
KV_BUILTIN(F_MessageButton) {
  const CSprite* sprite = args::Resource(g_Sprites, a[0], "Trying to set a non-existing message button");
  if (!sprite || sprite->FrameCount() == 0) return;
  for (int i = 0; i < 3; ++i) {
    // With two frames, i = 2 takes frame 1, so the pressed picture repeats the mouse-over one.
    const int frame = std::min(i, sprite->FrameCount() - 1);
    // Transparent sprites keep their frames as stored, and the others are converted to bitmaps;
    // buttonsMasked records which kind the three pictures are.
    g_MessageSettings.buttons[static_cast<size_t>(i)] =
        sprite->transparent ? sprite->frames[static_cast<size_t>(frame)] : sprite->FrameAsBitmap(frame);
  }
  g_MessageSettings.buttonsMasked = sprite->transparent;
}

KV_BUILTIN(F_MessageAlpha) {
  // The alpha is scaled from 0..1 to 0..255 and clamped. For example, 0.5 rounds 127.5 to 128, -1
  // becomes 0 and 2 becomes 255.
  const double alpha = std::round(args::Real(a[0]) * 255);
  g_MessageSettings.alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : static_cast<int32_t>(alpha);
}

// name when not empty, size and colour when not negative, style 0 to 3.
void SetFont(RMessageFont& font, RValue* a) {
  if (std::string name = args::Text(a[0]); !name.empty()) font.name = std::move(name);
  if (const int32_t size = args::Int(a[1]); size >= 0) font.size = size;
  if (const int32_t color = args::Int(a[2]); color >= 0) font.color = color;
  // Bit 1 is bold and bit 2 is italic, so 3 sets both and 0 clears both. A style outside 0..3
  // keeps the previous flags.
  if (const int32_t style = args::Int(a[3]); style >= 0 && style <= 3) {
    font.bold = (style & 1) != 0;
    font.italic = (style & 2) != 0;
  }
}
KV_BUILTIN(F_MessageTextFont) { SetFont(g_MessageSettings.textFont, a); }
KV_BUILTIN(F_MessageButtonFont) { SetFont(g_MessageSettings.buttonFont, a); }
KV_BUILTIN(F_MessageInputFont) { SetFont(g_MessageSettings.inputFont, a); }
KV_BUILTIN(F_MessageMouseColor) { g_MessageSettings.mouseColor = args::Int(a[0]); }
KV_BUILTIN(F_MessageInputColor) { g_MessageSettings.inputColor = args::Int(a[0]); }
KV_BUILTIN(F_MessagePosition) { g_MessageSettings.position = std::make_pair(args::Int(a[0]), args::Int(a[1])); }
KV_BUILTIN(F_MessageSize) {
  g_MessageSettings.width = args::Int(a[0]);
  g_MessageSettings.height = args::Int(a[1]);
}
KV_BUILTIN(F_MessageCaption) {
  g_MessageSettings.showCaption = args::Flag(a[0]);
  g_MessageSettings.caption = args::Text(a[1]);
}

KV_BUILTIN(F_ShowError) { ShowError(args::Text(a[0]), args::Flag(a[1])); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ParseTypedInteger(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  // The sign is read before the base prefix, so "-$10" gives -16 and "$-10" is rejected.
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "$", is not a number.
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    // Letters in decimal text and any trailing character, blanks included, fail here.
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
    // Stopping above 2^32 keeps the int64 from overflowing on long input while still letting
    // "$FFFFFFFF" (4294967295) through.
    if (value > int64_t{1} << 32) return std::nullopt;
  }
  if (negative) value = -value;
  // Hexadecimal numbers may use all 32 bits, as a two's complement pattern.
  if (base == 16 && !negative && value <= 0xFFFFFFFFll) return static_cast<int32_t>(static_cast<uint32_t>(value));
  // Decimal text must fit the signed range: "-2147483648" is accepted and "4294967295" is
  // rejected.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Each name is entered with the number of arguments its handler reads from a.
void RegisterInteractionFunctions() {
  RegisterFunction("show_message", F_ShowMessage, 1);
  RegisterFunction("show_question", F_ShowQuestion, 1);
  RegisterFunction("show_message_ext", F_ShowMessageExt, 4);
  RegisterFunction("get_string", F_GetString, 2);
  RegisterFunction("get_integer", F_GetInteger, 2);
  RegisterFunction("message_background", F_MessageBackground, 1);
  RegisterFunction("message_button", F_MessageButton, 1);
  RegisterFunction("message_alpha", F_MessageAlpha, 1);
  RegisterFunction("message_text_font", F_MessageTextFont, 4);
  RegisterFunction("message_button_font", F_MessageButtonFont, 4);
  RegisterFunction("message_input_font", F_MessageInputFont, 4);
  RegisterFunction("message_mouse_color", F_MessageMouseColor, 1);
  RegisterFunction("message_input_color", F_MessageInputColor, 1);
  RegisterFunction("message_position", F_MessagePosition, 2);
  RegisterFunction("message_size", F_MessageSize, 2);
  RegisterFunction("message_caption", F_MessageCaption, 2);
  RegisterFunction("show_error", F_ShowError, 2);
}
