/*
 * Lays out, draws and runs the game's message box. The global g_MessageSettings supplies pictures,
 * fonts, colours, size and position, with built-in panels standing in for missing pictures.
 * LayoutMessage places the text lines, the optional input box and three button slots once.
 * PaintMessage draws a whole frame from that layout and an RMessageState, and MessageHandle turns
 * one event into state changes or a final result. RunMessage ties these together: it opens a
 * splash window, feeds it events, repaints only when the state changed, and asks for a text answer
 * instead when no window opens.
 */
#include "functions/Support_Message.h"

#include <algorithm>
#include <cctype>

#include "graphics/Graphics_Text.h"
#include "platform/Platform_System.h"
#include "platform/Platform_UI.h"
#include "resources/Font_Main.h"
#include "run/Input_State.h"

// RunMessage reads these settings at each call, so a change applies to the next message shown.
CMessageSettings g_MessageSettings;

void ResetMessageSettings() { g_MessageSettings = CMessageSettings{}; }

namespace {

constexpr int32_t kDefaultWidth = 348, kDefaultHeight = 129;
constexpr int32_t kButtonWidth = 80, kButtonHeight = 25;
constexpr int32_t kMargin = 24, kTop = 16, kGap = 16;

// A vertical gradient from `top` to `bottom` (pixel words) with a light
// outer edge and a dark inner one.
CBitmap32 Panel(int32_t w, int32_t h, uint32_t top, uint32_t bottom, uint32_t edge, uint32_t inner) {
  CBitmap32 image(w, h);
  for (int32_t y = 0; y < h; ++y) {
    // t runs from 0 on the top row to 255 on the bottom one; a height of 1 gives 0, so only `top`
    // is used. With h = 129 and y = 64, t is 127.
    const uint32_t t = h > 1 ? static_cast<uint32_t>(y * 255 / (h - 1)) : 0;
    uint32_t p = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t a = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
      // The three low bytes are mixed separately, and the alpha byte is always FF. Blue 0x34 over
      // 0x12 at t = 127 gives (52·128 + 18·127) / 255 = 35, which is 0x23.
      p |= ((a * (255 - t) + b * t) / 255) << shift;
    }
    std::fill_n(image.Row(y), w, p);
  }
  // The outer frame lies on the border and the inner one a pixel inside it.
  CanvasFrame(image, {0, 0, w, h}, edge);
  CanvasFrame(image, {1, 1, w - 2, h - 2}, inner);
  return image;
}

const CBitmap32& BuiltInBackground() {
  // Built once, on first use.
  static const CBitmap32 image = Panel(kDefaultWidth, kDefaultHeight, 0xFF34466Au, 0xFF121A2Cu, 0xFF8A9CC4u,
                                       0xFF0A0F1Au);
  return image;
}

const CBitmap32& BuiltInButton(int state) {
  // The indexes match PaintMessage's picture choice: 0 for a plain button, 1 under the mouse, 2
  // pressed. The pressed panel reverses the gradient and swaps the edge colours.
  static const std::array<CBitmap32, 3> images = {
      Panel(kButtonWidth, kButtonHeight, 0xFF50648Cu, 0xFF28344Eu, 0xFFA8B8DCu, 0xFF1A2236u),
      Panel(kButtonWidth, kButtonHeight, 0xFF6C86B8u, 0xFF384C74u, 0xFFD0DCF4u, 0xFF1A2236u),
      Panel(kButtonWidth, kButtonHeight, 0xFF1E283Eu, 0xFF3C4C70u, 0xFF1A2236u, 0xFFA8B8DCu),
  };
  // Clamping maps any state onto one of the three pictures.
  return images[static_cast<size_t>(std::clamp(state, 0, 2))];
}

std::unique_ptr<CFont> MakeFont(const RMessageFont& f) {
  // Painted in memory: no texture.
  return MakeRenderedFont(f.name, std::max(f.size, 1), f.bold, f.italic, 32, 255, false);
}

// The button's text as shown: without the "&" that marks its shortcut,
// with the shortcut's place in it (or npos).
std::string ButtonCaption(const std::string& text, size_t& underline) {
  std::string out;
  underline = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    // "&&" gives a literal "&" without marking a shortcut, and a "&" at the very end is kept as
    // text. "&Yes" gives "Yes" with underline 0, and "A&&B" gives "A&B" with npos.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      // Only the first marked letter becomes the shortcut.
      if (text[i] != '&' && underline == std::string::npos) underline = out.size();
    }
    out += text[i];
  }
  return out;
}

// The lines of the text (CR LF, CR or LF end a line), each wrapped to the
// width.
std::vector<std::string> WrapLines(const CFont& font, const std::string& text, int64_t width) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of("\r\n", start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (std::string& piece : WrapTextLine(font, line, std::max<int64_t>(width, 1))) out.push_back(std::move(piece));
    if (end == std::string::npos) break;
    // CR LF is skipped as one end, so "a\r\nb" gives two source lines and "a\n\nb" three.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

int ButtonAt(const RMessageLayout& layout, int x, int y) {
  for (int i = 0; i < 3; ++i)
    if (layout.shown[static_cast<size_t>(i)] && layout.buttons[static_cast<size_t>(i)].Contains(x, y)) return i;
  return -1;
}

// The answer a person would give without a screen.
RMessageResult AnswerWithoutScreen(platform::IPlatformUI& ui, const RMessageRequest& request) {
  std::string prompt = request.text;
  std::string buttons;
  for (int i = 0; i < 3; ++i) {
    if (request.buttons[static_cast<size_t>(i)].empty()) continue;
    size_t ignored = 0;
    if (!buttons.empty()) buttons += "  ";
    // Buttons "", "&OK" and "" make "[2: OK]". The numbers are the button numbers 1 to 3 that the
    // result uses.
    buttons += "[" + std::to_string(i + 1) + ": " + ButtonCaption(request.buttons[static_cast<size_t>(i)], ignored) + "]";
  }
  if (request.input) prompt += "\n[input: " + request.preset + "]";
  if (!buttons.empty()) prompt += "\n" + buttons;
  const std::optional<std::string> answer = ui.AskText(prompt);
  // Button 1 with the preset text is the answer when AskText gives nothing or an unusable reply.
  RMessageResult result{1, request.preset};
  if (!answer) return result;
  if (request.input) {
    result.text = *answer;
    return result;
  }
  // Only a single digit from 0 to 3 picks a button; any other reply keeps button 1.
  if (answer->size() == 1 && (*answer)[0] >= '0' && (*answer)[0] <= '3') result.button = (*answer)[0] - '0';
  return result;
}

}  // namespace

CMessageFonts::CMessageFonts(const CMessageSettings& settings)
    : text_(MakeFont(settings.textFont)), button_(MakeFont(settings.buttonFont)), input_(MakeFont(settings.inputFont)) {}
CMessageFonts::~CMessageFonts() = default;

const CBitmap32& MessageBackground(const CMessageSettings& settings) {
  return settings.background.Exists() ? settings.background : BuiltInBackground();
}

const CBitmap32& MessageButtonPicture(const CMessageSettings& settings, int state) {
  const CBitmap32& own = settings.buttons[static_cast<size_t>(std::clamp(state, 0, 2))];
  return own.Exists() ? own : BuiltInButton(state);
}

char ShortcutLetter(const std::string& text) {
  size_t at = 0;
  const std::string caption = ButtonCaption(text, at);
  if (at == std::string::npos) return 0;
  // Upper-cased so it compares directly with key codes 'A' to 'Z' in MessageHandle. 0 means the
  // text has no shortcut.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[at])));
}

RMessageLayout LayoutMessage(const CMessageSettings& settings, const CMessageFonts& fonts,
                             const RMessageRequest& request) {
  RMessageLayout layout;
  const CBitmap32& back = MessageBackground(settings);
  // The settings' width wins; otherwise the background's width, and at least 1.
  layout.width = settings.width >= 1 ? settings.width : std::max(back.Width(), 1);
  const int32_t lineHeight = fonts.Text().LineHeight();
  layout.lines = WrapLines(fonts.Text(), request.text, layout.width - 2 * kMargin);
  // One line's height is reserved even for an empty text.
  const int32_t labelHeight = static_cast<int32_t>(std::max<size_t>(layout.lines.size(), 1)) * lineHeight;
  layout.label = {kMargin, kTop, layout.width - 2 * kMargin, labelHeight};
  const CBitmap32& button = MessageButtonPicture(settings, 0);
  // The button size comes from the plain button picture, or these constants when it does not
  // exist.
  const int32_t bw = button.Exists() ? button.Width() : kButtonWidth;
  const int32_t bh = button.Exists() ? button.Height() : kButtonHeight;
  const int32_t inputHeight = fonts.Input().LineHeight() + 8;
  if (settings.height >= 1) {
    layout.height = settings.height;
  } else {
    // 48 is the 16 above the text, 16 between text and buttons, and 16 below the buttons. Two
    // 16-pixel lines with 25-pixel buttons give 32 + 25 + 48 = 105. The input box adds its height
    // plus one more 16 gap, and then sits 16 below the text.
    layout.height = labelHeight + bh + 48;
    if (request.input) layout.height += inputHeight + kGap;
  }
  const int32_t buttonTop = layout.height - bh - kGap;
  // Left, centre and right slots. A width of 348 with 80-pixel buttons puts them at x = 24, 134
  // and 244.
  layout.buttons = {RCanvasRect{kMargin, buttonTop, bw, bh}, RCanvasRect{(layout.width - bw) / 2, buttonTop, bw, bh},
                    RCanvasRect{layout.width - bw - kMargin, buttonTop, bw, bh}};
  // A slot is shown only when its button text is not empty.
  for (size_t i = 0; i < 3; ++i) layout.shown[i] = !request.buttons[i].empty();
  if (request.input) layout.input = {kMargin, buttonTop - kGap - inputHeight, layout.width - 2 * kMargin, inputHeight};
  return layout;
}

CBitmap32 PaintMessage(const CMessageSettings& settings, const CMessageFonts& fonts, const RMessageRequest& request,
                       const RMessageLayout& layout, const RMessageState& state) {
  CBitmap32 canvas(layout.width, layout.height);
  const RCanvasRect all{0, 0, layout.width, layout.height};
  CanvasFill(canvas, all, 0xFF000000u);
  CanvasPicture(canvas, all, MessageBackground(settings), false);

  const CFont& text = fonts.Text();
  for (size_t i = 0; i < layout.lines.size(); ++i)
    CanvasText(canvas, text, layout.label.x, layout.label.y + static_cast<int32_t>(i) * text.LineHeight(),
               layout.lines[i], CanvasColor(settings.textFont.color), all);

  if (request.input) {
    const RCanvasRect& r = layout.input;
    CanvasFill(canvas, r, CanvasColor(settings.inputColor));
    CanvasFrame(canvas, r, 0xFF808080u);
    const CFont& font = fonts.Input();
    const RCanvasRect inside{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
    const int32_t ty = r.y + (r.h - font.LineHeight()) / 2;
    const int64_t width = font.StringWidth(state.typed);
    // A selected preset is drawn on a highlight no wider than the box, in white text.
    if (state.selected && !state.typed.empty())
      CanvasFill(canvas, {r.x + 4, ty, static_cast<int32_t>(std::min<int64_t>(width, r.w)), font.LineHeight()},
                 0xFF3366CCu);
    CanvasText(canvas, font, r.x + 4, ty, state.typed,
               state.selected ? 0xFFFFFFFFu : CanvasColor(settings.inputFont.color), inside);
    // The caret is drawn only when nothing is selected, just after the text, and only while it is
    // inside the box.
    if (!state.selected) {
      const int64_t caret = r.x + 4 + width;
      if (caret < inside.x + inside.w)
        CanvasFill(canvas, {static_cast<int32_t>(caret), ty, 1, font.LineHeight()},
                   CanvasColor(settings.inputFont.color));
    }
  }

  const CFont& bfont = fonts.Button();
  for (int i = 0; i < 3; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (!layout.shown[k]) continue;
    const RCanvasRect& r = layout.buttons[k];
    const bool over = state.hover == i;
    // Picture 2 needs the mouse over the button that was pressed. Dragging off a pressed button
    // shows the plain picture, and another button under the mouse shows picture 1.
    const int picture = over && state.pressed == i ? 2 : over ? 1 : 0;
    CanvasPicture(canvas, r, MessageButtonPicture(settings, picture), true);
    size_t underline = 0;
    const std::string caption = ButtonCaption(request.buttons[k], underline);
    const uint32_t color = CanvasColor(over ? settings.mouseColor : settings.buttonFont.color);
    const int64_t width = bfont.StringWidth(caption);
    // The caption is centred and moved one pixel right and down on a pressed button.
    const int32_t tx = r.x + static_cast<int32_t>((r.w - width) / 2) + (picture == 2 ? 1 : 0);
    const int32_t ty = r.y + (r.h - bfont.LineHeight()) / 2 + (picture == 2 ? 1 : 0);
    CanvasText(canvas, bfont, tx, ty, caption, color, r);
    if (underline != std::string::npos) {
      // The underline starts where the caption before the shortcut ends, is as wide as the
      // shortcut's advance, and sits 2 pixels above the line's bottom.
      const int64_t ux = tx + bfont.StringWidth(std::string_view(caption).substr(0, underline));
      const int32_t uw = bfont.Advance(static_cast<uint8_t>(caption[underline]));
      CanvasFill(canvas, {static_cast<int32_t>(ux), ty + bfont.LineHeight() - 2, uw, 1}, color);
    }
  }
  return canvas;
}

std::optional<RMessageResult> MessageHandle(const RMessageRequest& request, const RMessageLayout& layout,
                                            RMessageState& state, const RMessageEvent& event) {
  // Every result carries the typed text, whichever button closed the box, Escape included.
  auto close = [&](int button) { return RMessageResult{button, state.typed}; };
  switch (event.kind) {
    case RMessageEvent::Kind::Close: return close(0);
    case RMessageEvent::Kind::Key: {
      // Escape gives 0 and Enter gives button 1. Space gives button 1 only without an input box,
      // where it would otherwise be typed.
      if (event.key == 27) return close(0);
      if (event.key == 13 || (event.key == 32 && !request.input)) return close(1);
      const bool letterKey = (event.key >= 'A' && event.key <= 'Z') || (event.key >= '0' && event.key <= '9');
      // With an input box a shortcut needs Alt, so plain letters can be typed; without one the
      // plain letter is enough.
      if (letterKey && (event.alt || !request.input))
        for (int i = 0; i < 3; ++i)
          if (layout.shown[static_cast<size_t>(i)] && ShortcutLetter(request.buttons[static_cast<size_t>(i)]) == event.key)
            return close(i + 1);
      return std::nullopt;
    }
    case RMessageEvent::Kind::Char:
      if (!request.input || event.alt) return std::nullopt;
      // Backspace clears a selected preset at once, otherwise it removes the last character. Other
      // characters below 32 are ignored.
      if (event.ch == 8) {
        if (state.selected) state.typed.clear();
        else if (!state.typed.empty()) state.typed.pop_back();
        state.selected = false;
      } else if (event.ch >= 32) {
        // Typing over a selected preset replaces it.
        if (state.selected) state.typed.clear();
        state.typed += static_cast<char>(event.ch);
        state.selected = false;
      }
      return std::nullopt;
    case RMessageEvent::Kind::MouseMove: state.hover = ButtonAt(layout, event.x, event.y); return std::nullopt;
    case RMessageEvent::Kind::MouseDown:
      state.hover = ButtonAt(layout, event.x, event.y);
      // Only button 1 arms a press; other buttons just update the hover.
      if (event.button == 1) state.pressed = state.hover;
      return std::nullopt;
    case RMessageEvent::Kind::MouseUp: {
      if (event.button != 1) return std::nullopt;
      const int pressed = state.pressed;
      state.pressed = -1;
      state.hover = ButtonAt(layout, event.x, event.y);
      // A click counts only when released over the same button it was pressed on; buttons are
      // answered as 1 to 3.
      if (pressed >= 0 && pressed == state.hover) return close(pressed + 1);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

RMessageResult RunMessage(const RMessageRequest& request) {
  platform::IPlatformUI& ui = platform::UI();
  const CMessageSettings& settings = g_MessageSettings;
  const CMessageFonts fonts(settings);
  const RMessageLayout layout = LayoutMessage(settings, fonts, request);
  RMessageState state;
  // The preset starts out selected, so the first key typed replaces it.
  state.typed = request.preset;
  state.selected = request.input && !request.preset.empty();
  CBitmap32 picture = PaintMessage(settings, fonts, request, layout, state);

  platform::SplashStyle style = platform::CentredStyle(ui, layout.width, layout.height);
  if (settings.position) {
    style.left = settings.position->first;
    style.top = settings.position->second;
  }
  if (settings.backgroundTransparent && settings.background.Exists()) {
    style.colorKeyed = true;
    // The colour key is the bottom-left pixel of the painted picture, without its alpha byte.
    style.colorKey = picture.At(0, layout.height - 1) & 0xFFFFFFu;
  }
  style.opacity = std::clamp(settings.alpha, 0, 255);
  style.busyCursor = false;
  style.topmost = true;
  style.captioned = settings.showCaption;
  style.caption = settings.caption;

  RMessageResult result;
  if (std::unique_ptr<platform::ISplashWindow> window = ui.OpenSplashWindow(style)) {
    window->Present({picture.Width(), picture.Height(), picture.Pixels()});
    for (;;) {
      // An interrupt ends the box with button 0 and the text typed so far.
      if (platform::InterruptSignal() != 0) {
        result = {0, state.typed};
        break;
      }
      platform::WindowEvent e;
      // The wait times out, so the interrupt check above keeps running even when no event comes.
      if (!window->WaitEvent(e, 100)) continue;
      RMessageEvent m;
      using K = platform::WindowEvent::Kind;
      switch (e.kind) {
        case K::KeyDown: m.kind = RMessageEvent::Kind::Key; break;
        case K::KeyUp:
        // Key releases and wheel turns change nothing and are skipped.
        case K::Wheel: continue;
        case K::Char: m.kind = RMessageEvent::Kind::Char; break;
        case K::MouseMove: m.kind = RMessageEvent::Kind::MouseMove; break;
        case K::MouseDown: m.kind = RMessageEvent::Kind::MouseDown; break;
        case K::MouseUp: m.kind = RMessageEvent::Kind::MouseUp; break;
        case K::CloseRequest: m.kind = RMessageEvent::Kind::Close; break;
      }
      m.key = e.key;
      m.alt = e.alt;
      m.ch = e.ch;
      m.x = e.x;
      m.y = e.y;
      m.button = e.button;
      // The copy is compared afterwards, so the box is repainted only when something visible
      // changed.
      const RMessageState before = state;
      if (std::optional<RMessageResult> done = MessageHandle(request, layout, state, m)) {
        result = *done;
        break;
      }
      if (state.hover != before.hover || state.pressed != before.pressed || state.typed != before.typed ||
          state.selected != before.selected) {
        picture = PaintMessage(settings, fonts, request, layout, state);
        window->Present({picture.Width(), picture.Height(), picture.Pixels()});
      }
    }
  } else {
    result = AnswerWithoutScreen(ui, request);
  }
  // Cleared after the window and after the text question alike.
  ClearInputState();
  return result;
}

std::string AskString(const std::string& text, std::string preset) {
  RMessageRequest request;
  request.text = MessageText(text);
  // Only the middle slot holds a button. The typed text is returned whichever way the box closes.
  request.buttons = {"", "OK", ""};
  request.input = true;
  request.preset = std::move(preset);
  return RunMessage(request).text;
}

std::string MessageText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "\#" gives a literal "#", and every other "#" becomes a line break. "a#b\#c" becomes "a", a
    // line break, then "b#c".
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
      out += '#';
      ++i;
    } else {
      out += text[i] == '#' ? '\n' : text[i];
    }
  }
  return out;
}
