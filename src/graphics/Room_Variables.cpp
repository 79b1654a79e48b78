// The built-in variables of the current room's background colour, layers
// and views, and of the caption display. Array variables take indexes 0
// to 7 (others mean 0); integers round, flags are true above one half.
#include "graphics/Room_Variables.h"

#include "code/Variable_Main.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "resources/Background_Main.h"
#include "resources/Room_Main.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

namespace {

RValue Real(double v) { return RValue(v); }
bool FlagOf(const RValue& v) { return RoundedFlag(v.real); }
int64_t Slot(int64_t index) { return index >= 0 && index < kLayerCount ? index : 0; }

CBack* Layer(int64_t index) { return g_CurrentRoom ? g_CurrentRoom->Layer(Slot(index)) : nullptr; }
CView* View(int64_t index) { return g_CurrentRoom ? g_CurrentRoom->View(Slot(index)) : nullptr; }

// A field of a layer or a view: read as a number, written rounded when it
// is an integer and as a flag when it is one.
template <class Part, Part* (*Find)(int64_t), auto Field>
void GetPart(CInstance*, int64_t index, RValue& out) {
  const Part* part = Find(index);
  out = Real(part ? static_cast<double>(part->*Field) : 0);
}
template <class Part, Part* (*Find)(int64_t), auto Field>
bool SetPart(CInstance*, int64_t index, const RValue& v) {
  Part* part = Find(index);
  if (!part) return true;
  using T = std::remove_reference_t<decltype(part->*Field)>;
  if constexpr (std::is_same_v<T, bool>)
    part->*Field = FlagOf(v);
  else if constexpr (std::is_same_v<T, int32_t>)
    part->*Field = RoundToInt32(v.real);
  else
    part->*Field = v.real;
  return true;
}

#define LAYER(name, field) \
  RegisterBuiltinVariable(name, GetPart<CBack, Layer, &CBack::field>, SetPart<CBack, Layer, &CBack::field>)
#define VIEW(name, field) \
  RegisterBuiltinVariable(name, GetPart<CView, View, &CView::field>, SetPart<CView, View, &CView::field>)

void GetBackgroundColor(CInstance*, int64_t, RValue& out) {
  out = Real(g_CurrentRoom ? g_CurrentRoom->backgroundColor : 0);
}
bool SetBackgroundColor(CInstance*, int64_t, const RValue& v) {
  if (g_CurrentRoom) g_CurrentRoom->backgroundColor = RoundToInt32(v.real);
  return true;
}
void GetShowColor(CInstance*, int64_t, RValue& out) {
  out = Real(g_CurrentRoom && g_CurrentRoom->drawBackgroundColor ? 1 : 0);
}
bool SetShowColor(CInstance*, int64_t, const RValue& v) {
  if (g_CurrentRoom) g_CurrentRoom->drawBackgroundColor = FlagOf(v);
  return true;
}
// The size of the background image a layer shows; 0 without one.
template <bool Width>
void GetLayerSize(CInstance*, int64_t index, RValue& out) {
  const CBack* layer = Layer(index);
  const CBackground* background = layer ? g_Backgrounds.Get(layer->background) : nullptr;
  out = Real(background ? (Width ? background->width : background->height) : 0);
}
void GetViewEnabled(CInstance*, int64_t, RValue& out) { out = Real(g_CurrentRoom && g_CurrentRoom->viewsEnabled); }
bool SetViewEnabled(CInstance*, int64_t, const RValue& v) {
  if (g_CurrentRoom) g_CurrentRoom->viewsEnabled = FlagOf(v);
  return true;
}
void GetViewCurrent(CInstance*, int64_t, RValue& out) { out = Real(g_ViewCurrent); }

template <bool CCaptionDisplay::*Field>
void GetShow(CInstance*, int64_t, RValue& out) {
  out = Real(g_CaptionDisplay.*Field ? 1 : 0);
}
template <bool CCaptionDisplay::*Field>
bool SetShow(CInstance*, int64_t, const RValue& v) {
  g_CaptionDisplay.*Field = FlagOf(v);
  return true;
}
bool SetShowScore(CInstance*, int64_t, const RValue& v) {
  g_CaptionDisplay.showScore = FlagOf(v);
  g_CaptionDisplay.scoreDisplaySet = true;
  return true;
}
template <std::string CCaptionDisplay::*Field>
void GetCaption(CInstance*, int64_t, RValue& out) {
  out = RValue(RString(g_CaptionDisplay.*Field));
}
template <std::string CCaptionDisplay::*Field>
bool SetCaption(CInstance*, int64_t, const RValue& v) {
  g_CaptionDisplay.*Field = std::string(v.str.View());
  return true;
}

}  // namespace

void RegisterRoomVariables() {
  RegisterBuiltinVariable("background_color", GetBackgroundColor, SetBackgroundColor);
  RegisterBuiltinVariable("background_showcolor", GetShowColor, SetShowColor);
  LAYER("background_visible", visible);
  LAYER("background_foreground", foreground);
  LAYER("background_index", background);
  LAYER("background_x", x);
  LAYER("background_y", y);
  RegisterBuiltinVariable("background_width", GetLayerSize<true>, nullptr);
  RegisterBuiltinVariable("background_height", GetLayerSize<false>, nullptr);
  LAYER("background_htiled", tileHorizontally);
  LAYER("background_vtiled", tileVertically);
  LAYER("background_xscale", xscale);
  LAYER("background_yscale", yscale);
  LAYER("background_hspeed", hspeed);
  LAYER("background_vspeed", vspeed);
  LAYER("background_blend", blendColor);
  LAYER("background_alpha", alpha);
  RegisterBuiltinVariable("view_enabled", GetViewEnabled, SetViewEnabled);
  RegisterBuiltinVariable("view_current", GetViewCurrent, nullptr);
  VIEW("view_visible", visible);
  VIEW("view_xview", viewX);
  VIEW("view_yview", viewY);
  VIEW("view_wview", viewWidth);
  VIEW("view_hview", viewHeight);
  VIEW("view_xport", portX);
  VIEW("view_yport", portY);
  VIEW("view_wport", portWidth);
  VIEW("view_hport", portHeight);
  VIEW("view_angle", angle);
  VIEW("view_hborder", hborder);
  VIEW("view_vborder", vborder);
  VIEW("view_hspeed", hspeed);
  VIEW("view_vspeed", vspeed);
  VIEW("view_object", follow);
}

void RegisterCaptionVariables() {
  RegisterBuiltinVariable("show_score", GetShow<&CCaptionDisplay::showScore>, SetShowScore);
  RegisterBuiltinVariable("show_lives", GetShow<&CCaptionDisplay::showLives>, SetShow<&CCaptionDisplay::showLives>);
  RegisterBuiltinVariable("show_health", GetShow<&CCaptionDisplay::showHealth>,
                          SetShow<&CCaptionDisplay::showHealth>);
  RegisterBuiltinVariable("caption_score", GetCaption<&CCaptionDisplay::captionScore>,
                          SetCaption<&CCaptionDisplay::captionScore>);
  RegisterBuiltinVariable("caption_lives", GetCaption<&CCaptionDisplay::captionLives>,
                          SetCaption<&CCaptionDisplay::captionLives>);
  RegisterBuiltinVariable("caption_health", GetCaption<&CCaptionDisplay::captionHealth>,
                          SetCaption<&CCaptionDisplay::captionHealth>);
}
