#include "graphics/Function_Draw.h"

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"

namespace {

using args::Flag;
using args::Int;
using args::Real;
using args::Return;

// --- Colour and state ---------------------------------------------------

KV_BUILTIN(F_SetColor) { DrawSetColor(Int(a[0])); }
// The alpha is converted with Real, unlike the colour, which goes through Int.
KV_BUILTIN(F_SetAlpha) { DrawSetAlpha(Real(a[0])); }
KV_BUILTIN(F_GetColor) { Return(result, DrawGetColor()); }
// Reads the alpha field of g_DrawState directly, whereas the colour getter goes through
// DrawGetColor.
KV_BUILTIN(F_GetAlpha) { Return(result, g_DrawState.alpha); }
// Packs red in the low byte, green times 256 and blue times 65536; for (255, 128, 0) that is 255 +
// 32768 + 0 = 33023. The channels are not clamped, so red 256 gives the same value as green 1.
KV_BUILTIN(F_MakeColor) {
  // Int64 keeps the sum out of 32-bit range; the result is handed back as a real.
  Return(result, static_cast<double>(args::Int64(a[0]) + args::Int64(a[1]) * 256 + args::Int64(a[2]) * 65536));
}
KV_BUILTIN(F_MakeColorHsv) { Return(result, MakeColorHsv(Real(a[0]), Real(a[1]), Real(a[2]))); }
// The channels of a colour; div and mod truncate toward zero, so negative
// colours give negative channels.
KV_BUILTIN(F_ColorRed) { Return(result, static_cast<double>(args::Int64(a[0]) % 256)); }
// For 33023: 33023 / 256 = 128, and 128 % 256 = 128.
KV_BUILTIN(F_ColorGreen) { Return(result, static_cast<double>(args::Int64(a[0]) / 256 % 256)); }
// For 33023: 33023 / 65536 = 0, so blue is 0.
KV_BUILTIN(F_ColorBlue) { Return(result, static_cast<double>(args::Int64(a[0]) / 65536 % 256)); }
KV_BUILTIN(F_ColorHue) { Return(result, ColorGetHue(Int(a[0]))); }
KV_BUILTIN(F_ColorSaturation) { Return(result, ColorGetSaturation(Int(a[0]))); }
KV_BUILTIN(F_ColorValue) { Return(result, ColorGetValue(Int(a[0]))); }
// The first two arguments are colours and the third is converted with Real; the mix itself is done
// in MergeColor.
KV_BUILTIN(F_MergeColor) { Return(result, MergeColor(Int(a[0]), Int(a[1]), Real(a[2]))); }
KV_BUILTIN(F_BlendMode) { DrawSetBlendMode(Int(a[0])); }
KV_BUILTIN(F_BlendModeExt) { DrawSetBlendModeExt(Int(a[0]), Int(a[1])); }
// draw_clear is draw_clear_alpha with the alpha fixed at 1.0.
KV_BUILTIN(F_Clear) { DrawClear(Int(a[0]), 1.0); }
KV_BUILTIN(F_ClearAlpha) { DrawClear(Int(a[0]), Real(a[1])); }
KV_BUILTIN(F_CirclePrecision) { DrawSetCirclePrecision(Int(a[0])); }

// --- Shapes ---------------------------------------------------------------

int32_t Drawing() { return DrawGetColor(); }

// The point takes its colour from the current draw colour at the moment of the call.
KV_BUILTIN(F_Point) { DrawPoint(Real(a[0]), Real(a[1]), Drawing()); }
// Both ends get the current draw colour, so the plain line is one solid colour.
KV_BUILTIN(F_Line) { DrawLine(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Drawing(), Drawing()); }
KV_BUILTIN(F_Rectangle) {
  // All four corner colours are the current draw colour; DrawRectangle takes them as an array, in
  // the same way as the explicit-colour form below.
  const int32_t c[4] = {Drawing(), Drawing(), Drawing(), Drawing()};
  // a[4] is converted with Flag and passed as DrawRectangle's last argument.
  DrawRectangle(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), c, Flag(a[4]));
}
KV_BUILTIN(F_RoundRect) { DrawRoundRect(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Drawing(), Drawing(), Flag(a[4])); }
KV_BUILTIN(F_Triangle) {
  DrawTriangle(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), Drawing(), Drawing(),
               Drawing(), Flag(a[6]));
}
// Turns centre and radius into the bounding box DrawEllipse expects; x = 100, y = 50, r = 10 gives
// (90, 40) to (110, 60).
KV_BUILTIN(F_Circle) {
  const double x = Real(a[0]), y = Real(a[1]), r = Real(a[2]);
  DrawEllipse(x - r, y - r, x + r, y + r, Drawing(), Drawing(), Flag(a[3]));
}
KV_BUILTIN(F_Ellipse) { DrawEllipse(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Drawing(), Drawing(), Flag(a[4])); }
// draw_arrow passes no colour; any colour it uses is chosen inside DrawArrow.
KV_BUILTIN(F_Arrow) { DrawArrow(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4])); }
KV_BUILTIN(F_Button) { DrawButton(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Flag(a[4])); }
KV_BUILTIN(F_HealthBar) {
  DrawHealthBar(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Int(a[5]), Int(a[6]), Int(a[7]),
                Int(a[8]), Flag(a[9]), Flag(a[10]));
}
// DrawPath returns false when the path index names no path; only then is the runtime error shown.
KV_BUILTIN(F_Path) {
  if (!DrawPath(Int(a[0]), Real(a[1]), Real(a[2]), Flag(a[3])))
    ShowRuntimeError("Trying to drawn non-existing path.", false);
}
KV_BUILTIN(F_PointColor) { DrawPoint(Real(a[0]), Real(a[1]), Int(a[2])); }
KV_BUILTIN(F_LineColor) { DrawLine(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Int(a[4]), Int(a[5])); }
KV_BUILTIN(F_RectangleColor) {
  // The corner colours come from a[4] to a[7] in that order, which moves the flag to a[8]; the
  // table registers 9 arguments to match.
  const int32_t c[4] = {Int(a[4]), Int(a[5]), Int(a[6]), Int(a[7])};
  DrawRectangle(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), c, Flag(a[8]));
}
KV_BUILTIN(F_RoundRectColor) {
  DrawRoundRect(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Int(a[4]), Int(a[5]), Flag(a[6]));
}
KV_BUILTIN(F_TriangleColor) {
  DrawTriangle(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), Int(a[6]), Int(a[7]),
               Int(a[8]), Flag(a[9]));
}
// Builds the same bounding box as draw_circle, with the two explicit colours taken from a[3] and
// a[4].
KV_BUILTIN(F_CircleColor) {
  const double x = Real(a[0]), y = Real(a[1]), r = Real(a[2]);
  DrawEllipse(x - r, y - r, x + r, y + r, Int(a[3]), Int(a[4]), Flag(a[5]));
}
KV_BUILTIN(F_EllipseColor) {
  DrawEllipse(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Int(a[4]), Int(a[5]), Flag(a[6]));
}

// --- User primitives ------------------------------------------------------

KV_BUILTIN(F_PrimitiveBegin) { PrimitiveBegin(Int(a[0]), -1); }
// The untextured begin passes -1 in the texture slot; this form passes the script's texture id.
KV_BUILTIN(F_PrimitiveBeginTexture) { PrimitiveBegin(Int(a[0]), Int(a[1])); }
// Uses DrawColor() for the vertex colour rather than Drawing(); the texture coordinates are 0, 0.
KV_BUILTIN(F_Vertex) { PrimitiveVertex(Real(a[0]), Real(a[1]), DrawColor(), 0, 0); }
// VertexColor combines the colour in a[2] with the alpha in a[3] into one vertex colour.
KV_BUILTIN(F_VertexColor) { PrimitiveVertex(Real(a[0]), Real(a[1]), VertexColor(Int(a[2]), Real(a[3])), 0, 0); }
KV_BUILTIN(F_VertexTexture) { PrimitiveVertex(Real(a[0]), Real(a[1]), DrawColor(), Real(a[2]), Real(a[3])); }
// The argument order is x, y, u, v, colour, alpha, so the colour and alpha sit after the texture
// coordinates, at a[4] and a[5].
KV_BUILTIN(F_VertexTextureColor) {
  PrimitiveVertex(Real(a[0]), Real(a[1]), VertexColor(Int(a[4]), Real(a[5])), Real(a[2]), Real(a[3]));
}
KV_BUILTIN(F_PrimitiveEnd) { PrimitiveEnd(); }

}  // namespace

// make_color and make_color_rgb share F_MakeColor, so the two names behave the same.
void RegisterDrawFunctions() {
  static const struct {
    const char* name;
    BuiltinFunction handler;
    // The argument count bound with the name; for every row it equals the highest a[] index the
    // handler reads plus one.
    int32_t args;
  } kFunctions[] = {
      {"draw_set_color", F_SetColor, 1},
      {"draw_set_alpha", F_SetAlpha, 1},
      {"draw_get_color", F_GetColor, 0},
      {"draw_get_alpha", F_GetAlpha, 0},
      {"make_color", F_MakeColor, 3},
      {"make_color_rgb", F_MakeColor, 3},
      {"make_color_hsv", F_MakeColorHsv, 3},
      {"color_get_red", F_ColorRed, 1},
      {"color_get_green", F_ColorGreen, 1},
      {"color_get_blue", F_ColorBlue, 1},
      {"color_get_hue", F_ColorHue, 1},
      {"color_get_saturation", F_ColorSaturation, 1},
      {"color_get_value", F_ColorValue, 1},
      {"merge_color", F_MergeColor, 3},
      {"draw_set_blend_mode", F_BlendMode, 1},
      {"draw_set_blend_mode_ext", F_BlendModeExt, 2},
      {"draw_clear", F_Clear, 1},
      {"draw_clear_alpha", F_ClearAlpha, 2},
      {"draw_set_circle_precision", F_CirclePrecision, 1},
      {"draw_point", F_Point, 2},
      {"draw_line", F_Line, 4},
      {"draw_rectangle", F_Rectangle, 5},
      {"draw_roundrect", F_RoundRect, 5},
      {"draw_triangle", F_Triangle, 7},
      {"draw_circle", F_Circle, 4},
      {"draw_ellipse", F_Ellipse, 5},
      {"draw_arrow", F_Arrow, 5},
      {"draw_button", F_Button, 5},
      {"draw_healthbar", F_HealthBar, 11},
      {"draw_path", F_Path, 4},
      {"draw_point_color", F_PointColor, 3},
      {"draw_line_color", F_LineColor, 6},
      {"draw_rectangle_color", F_RectangleColor, 9},
      {"draw_roundrect_color", F_RoundRectColor, 7},
      {"draw_triangle_color", F_TriangleColor, 10},
      {"draw_circle_color", F_CircleColor, 6},
      {"draw_ellipse_color", F_EllipseColor, 7},
      {"draw_primitive_begin", F_PrimitiveBegin, 1},
      {"draw_primitive_begin_texture", F_PrimitiveBeginTexture, 2},
      {"draw_vertex", F_Vertex, 2},
      {"draw_vertex_color", F_VertexColor, 4},
      {"draw_vertex_texture", F_VertexTexture, 4},
      {"draw_vertex_texture_color", F_VertexTextureColor, 6},
      {"draw_primitive_end", F_PrimitiveEnd, 0},
  };
  // Registers the rows in table order, one RegisterFunction call each.
  for (const auto& f : kFunctions) RegisterFunction(f.name, f.handler, f.args);
}
