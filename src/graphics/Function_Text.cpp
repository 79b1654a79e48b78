#include "graphics/Function_Text.h"

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "functions/Function_String.h"
#include "graphics/Graphics_Text.h"

namespace {

using Args = RValue*;

// What the draw functions show: a string as it is, a real as its text.
std::string Shown(const RValue& v) { return v.IsString() ? args::Text(v) : RealToText(v.real); }

// The frame of a text drawn at (a[0], a[1]); `ext` points at the separation
// and width, `scales` at xscale, yscale and angle (either may be absent).
RTextFrame Frame(Args a, Args ext, Args scales) {
  RTextFrame f;
  f.x = args::Real(a[0]);
  f.y = args::Real(a[1]);
  if (ext) {
    f.sep = args::Int(ext[0]);
    f.width = args::Int(ext[1]);
  }
  if (scales) {
    f.transformed = true;
    f.xscale = args::Real(scales[0]);
    f.yscale = args::Real(scales[1]);
    f.angle = args::Real(scales[2]);
  }
  return f;
}

// Four colours and an alpha from c[0] to c[4].
RTextColors Colors(Args c) {
  return {args::Int(c[0]), args::Int(c[1]), args::Int(c[2]), args::Int(c[3]), args::Real(c[4])};
}

void F_DrawSetFont(CInstance*, CInstance*, int32_t, RValue&, Args a) { DrawSetFont(args::Int(a[0])); }
void F_DrawSetHAlign(CInstance*, CInstance*, int32_t, RValue&, Args a) { DrawSetHAlign(args::Int(a[0])); }
void F_DrawSetVAlign(CInstance*, CInstance*, int32_t, RValue&, Args a) { DrawSetVAlign(args::Int(a[0])); }

// The measuring functions take the argument's text field, not the text of
// a real.
void F_StringWidth(CInstance*, CInstance*, int32_t, RValue& r, Args a) {
  args::Return(r, static_cast<double>(StringWidth(args::Text(a[0]))));
}
void F_StringHeight(CInstance*, CInstance*, int32_t, RValue& r, Args a) {
  args::Return(r, static_cast<double>(StringHeight(args::Text(a[0]))));
}
void F_StringWidthExt(CInstance*, CInstance*, int32_t, RValue& r, Args a) {
  args::Return(r, static_cast<double>(StringWidth(args::Text(a[0]), args::Int(a[2]))));
}
void F_StringHeightExt(CInstance*, CInstance*, int32_t, RValue& r, Args a) {
  args::Return(r, static_cast<double>(StringHeight(args::Text(a[0]), args::Int(a[1]), args::Int(a[2]))));
}

// draw_text(x, y, s)
void F_DrawText(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  DrawText(Shown(a[2]), Frame(a, nullptr, nullptr));
}
// draw_text_ext(x, y, s, sep, w)
void F_DrawTextExt(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  DrawText(Shown(a[2]), Frame(a, a + 3, nullptr));
}
// draw_text_transformed(x, y, s, xscale, yscale, angle)
void F_DrawTextTransformed(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  DrawText(Shown(a[2]), Frame(a, nullptr, a + 3));
}
// draw_text_ext_transformed(x, y, s, sep, w, xscale, yscale, angle)
void F_DrawTextExtTransformed(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  DrawText(Shown(a[2]), Frame(a, a + 3, a + 5));
}
// draw_text_color(x, y, s, c1, c2, c3, c4, alpha)
void F_DrawTextColor(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  DrawTextColor(Shown(a[2]), Frame(a, nullptr, nullptr), Colors(a + 3));
}
// draw_text_transformed_color(x, y, s, xscale, yscale, angle, c1, c2, c3, c4, alpha)
void F_DrawTextTransformedColor(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  DrawTextColor(Shown(a[2]), Frame(a, nullptr, a + 3), Colors(a + 6));
}
// draw_text_ext_color(x, y, s, sep, w, c1, c2, c3, c4, alpha)
void F_DrawTextExtColor(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  DrawTextColor(Shown(a[2]), Frame(a, a + 3, nullptr), Colors(a + 5));
}
// draw_text_ext_transformed_color(x, y, s, sep, w, xscale, yscale, angle, c1, c2, c3, c4, alpha)
void F_DrawTextExtTransformedColor(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  DrawTextColor(Shown(a[2]), Frame(a, a + 3, a + 5), Colors(a + 8));
}

}  // namespace

void RegisterTextFunctions() {
  RegisterFunction("draw_set_font", F_DrawSetFont, 1);
  RegisterFunction("draw_set_halign", F_DrawSetHAlign, 1);
  RegisterFunction("draw_set_valign", F_DrawSetVAlign, 1);
  RegisterFunction("string_width", F_StringWidth, 1);
  RegisterFunction("string_height", F_StringHeight, 1);
  RegisterFunction("string_width_ext", F_StringWidthExt, 3);
  RegisterFunction("string_height_ext", F_StringHeightExt, 3);
  RegisterFunction("draw_text", F_DrawText, 3);
  RegisterFunction("draw_text_ext", F_DrawTextExt, 5);
  RegisterFunction("draw_text_transformed", F_DrawTextTransformed, 6);
  RegisterFunction("draw_text_ext_transformed", F_DrawTextExtTransformed, 8);
  RegisterFunction("draw_text_color", F_DrawTextColor, 8);
  RegisterFunction("draw_text_transformed_color", F_DrawTextTransformedColor, 11);
  RegisterFunction("draw_text_ext_color", F_DrawTextExtColor, 10);
  RegisterFunction("draw_text_ext_transformed_color", F_DrawTextExtTransformedColor, 13);
}
