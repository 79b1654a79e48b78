// The built-in variables of instances, in table order. Setters take the
// real part of any value; integer fields round it, flags are true above
// one half, and the coupled fields go through the instance's setters.
#include "run/Instance_Variables.h"

#include <algorithm>

#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

namespace {

// Plain fields: read and stored as they are.
template <auto Field>
void GetField(CInstance* i, int64_t, RValue& out) {
  out = RValue(static_cast<double>(i->*Field));
}
template <double CInstance::*Field>
bool SetReal(CInstance* i, int64_t, const RValue& v) {
  i->*Field = v.real;
  return true;
}
template <int32_t CInstance::*Field>
bool SetInt(CInstance* i, int64_t, const RValue& v) {
  i->*Field = RoundToInt32(v.real);
  return true;
}
template <bool CInstance::*Field>
void GetFlag(CInstance* i, int64_t, RValue& out) {
  out = RValue(i->*Field ? 1.0 : 0.0);
}
template <bool CInstance::*Field>
bool SetFlag(CInstance* i, int64_t, const RValue& v) {
  i->*Field = RoundedFlag(v.real);
  return true;
}

// Fields whose setter keeps other fields in agreement.
template <void (CInstance::*Setter)(double)>
bool SetCoupled(CInstance* i, int64_t, const RValue& v) {
  (i->*Setter)(v.real);
  return true;
}
template <void (CInstance::*Setter)(int32_t)>
bool SetCoupledInt(CInstance* i, int64_t, const RValue& v) {
  (i->*Setter)(RoundToInt32(v.real));
  return true;
}

// Values computed from the record.
template <auto Method>
void GetComputed(CInstance* i, int64_t, RValue& out) {
  out = RValue(static_cast<double>((i->*Method)()));
}

void GetAlarm(CInstance* i, int64_t index, RValue& out) { out = RValue(static_cast<double>(i->Alarm(index))); }
bool SetAlarm(CInstance* i, int64_t index, const RValue& v) {
  i->Alarm(index) = RoundToInt32(v.real);
  return true;
}

template <double CInstance::*Field>
bool SetClamped(CInstance* i, int64_t, const RValue& v) {
  i->*Field = std::clamp(v.real, 0.0, 1.0);
  return true;
}

}  // namespace

void RegisterInstanceVariables() {
  RegisterBuiltinVariable("x", GetField<&CInstance::x>, SetCoupled<&CInstance::SetX>);
  RegisterBuiltinVariable("y", GetField<&CInstance::y>, SetCoupled<&CInstance::SetY>);
  RegisterBuiltinVariable("xprevious", GetField<&CInstance::xprevious>, SetReal<&CInstance::xprevious>);
  RegisterBuiltinVariable("yprevious", GetField<&CInstance::yprevious>, SetReal<&CInstance::yprevious>);
  RegisterBuiltinVariable("xstart", GetField<&CInstance::xstart>, SetReal<&CInstance::xstart>);
  RegisterBuiltinVariable("ystart", GetField<&CInstance::ystart>, SetReal<&CInstance::ystart>);
  RegisterBuiltinVariable("hspeed", GetField<&CInstance::hspeed>, SetCoupled<&CInstance::SetHspeed>);
  RegisterBuiltinVariable("vspeed", GetField<&CInstance::vspeed>, SetCoupled<&CInstance::SetVspeed>);
  RegisterBuiltinVariable("direction", GetField<&CInstance::direction>, SetCoupled<&CInstance::SetDirection>);
  RegisterBuiltinVariable("speed", GetField<&CInstance::speed>, SetCoupled<&CInstance::SetSpeed>);
  RegisterBuiltinVariable("friction", GetField<&CInstance::friction>, SetReal<&CInstance::friction>);
  RegisterBuiltinVariable("gravity", GetField<&CInstance::gravity>, SetReal<&CInstance::gravity>);
  RegisterBuiltinVariable("gravity_direction", GetField<&CInstance::gravity_direction>,
                          SetReal<&CInstance::gravity_direction>);
  RegisterBuiltinVariable("object_index", GetField<&CInstance::object_index>, nullptr);
  RegisterBuiltinVariable("id", GetField<&CInstance::id>, nullptr);
  RegisterBuiltinVariable("alarm", GetAlarm, SetAlarm);
  RegisterBuiltinVariable("solid", GetFlag<&CInstance::solid>, SetFlag<&CInstance::solid>);
  RegisterBuiltinVariable("visible", GetFlag<&CInstance::visible>, SetFlag<&CInstance::visible>);
  RegisterBuiltinVariable("persistent", GetFlag<&CInstance::persistent>, SetFlag<&CInstance::persistent>);
  RegisterBuiltinVariable("depth", GetField<&CInstance::depth>, SetReal<&CInstance::depth>);
  RegisterBuiltinVariable("bbox_left", GetField<&CInstance::bbox_left>, nullptr);
  RegisterBuiltinVariable("bbox_right", GetField<&CInstance::bbox_right>, nullptr);
  RegisterBuiltinVariable("bbox_top", GetField<&CInstance::bbox_top>, nullptr);
  RegisterBuiltinVariable("bbox_bottom", GetField<&CInstance::bbox_bottom>, nullptr);
  RegisterBuiltinVariable("sprite_index", GetField<&CInstance::sprite_index>,
                          SetCoupledInt<&CInstance::SetSpriteIndex>);
  RegisterBuiltinVariable("image_index", GetField<&CInstance::image_index>, SetReal<&CInstance::image_index>);
  RegisterBuiltinVariable("image_single", GetComputed<&CInstance::ImageSingle>,
                          SetCoupled<&CInstance::SetImageSingle>);
  RegisterBuiltinVariable("image_number", GetComputed<&CInstance::ImageNumber>, nullptr);
  RegisterBuiltinVariable("sprite_width", GetComputed<&CInstance::SpriteWidth>, nullptr);
  RegisterBuiltinVariable("sprite_height", GetComputed<&CInstance::SpriteHeight>, nullptr);
  RegisterBuiltinVariable("sprite_xoffset", GetComputed<&CInstance::SpriteXOffset>, nullptr);
  RegisterBuiltinVariable("sprite_yoffset", GetComputed<&CInstance::SpriteYOffset>, nullptr);
  RegisterBuiltinVariable("image_xscale", GetField<&CInstance::image_xscale>,
                          SetCoupled<&CInstance::SetImageXScale>);
  RegisterBuiltinVariable("image_yscale", GetField<&CInstance::image_yscale>,
                          SetCoupled<&CInstance::SetImageYScale>);
  RegisterBuiltinVariable("image_angle", GetField<&CInstance::image_angle>, SetCoupled<&CInstance::SetImageAngle>);
  RegisterBuiltinVariable("image_alpha", GetField<&CInstance::image_alpha>, SetReal<&CInstance::image_alpha>);
  RegisterBuiltinVariable("image_blend", GetField<&CInstance::image_blend>, SetInt<&CInstance::image_blend>);
  RegisterBuiltinVariable("image_speed", GetField<&CInstance::image_speed>, SetReal<&CInstance::image_speed>);
  RegisterBuiltinVariable("mask_index", GetField<&CInstance::mask_index>, SetCoupledInt<&CInstance::SetMaskIndex>);
  RegisterBuiltinVariable("path_index", GetField<&CInstance::path_index>, nullptr);
  RegisterBuiltinVariable("path_position", GetField<&CInstance::path_position>,
                          SetClamped<&CInstance::path_position>);
  RegisterBuiltinVariable("path_positionprevious", GetField<&CInstance::path_positionprevious>,
                          SetClamped<&CInstance::path_positionprevious>);
  RegisterBuiltinVariable("path_speed", GetField<&CInstance::path_speed>, SetReal<&CInstance::path_speed>);
  RegisterBuiltinVariable("path_scale", GetField<&CInstance::path_scale>, SetReal<&CInstance::path_scale>);
  RegisterBuiltinVariable("path_orientation", GetField<&CInstance::path_orientation>,
                          SetReal<&CInstance::path_orientation>);
  RegisterBuiltinVariable("path_endaction", GetField<&CInstance::path_endaction>,
                          SetInt<&CInstance::path_endaction>);
  RegisterBuiltinVariable("timeline_index", GetField<&CInstance::timeline_index>,
                          SetInt<&CInstance::timeline_index>);
  RegisterBuiltinVariable("timeline_position", GetField<&CInstance::timeline_position>,
                          SetReal<&CInstance::timeline_position>);
  RegisterBuiltinVariable("timeline_speed", GetField<&CInstance::timeline_speed>,
                          SetReal<&CInstance::timeline_speed>);
}
