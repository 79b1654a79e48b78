// The built-in variables of instances, in table order. Setters take the
// real part of any value; integer fields round it, flags are true above
// one half, and the coupled fields go through the instance's setters.
#include "run/Instance_Variables.h"

#include <algorithm>
#include <type_traits>

#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

namespace {

// Plain fields: read and stored as they are.
template <auto Field>
void GetField(CInstance* i, int64_t, RValue& out) {
  // GetField converts any field type to a double, and RealField does the same, so both read paths
  // give the same number.
  out = RValue(static_cast<double>(i->*Field));
}
template <auto Field>
double RealField(const CInstance* i) {
  return static_cast<double>(i->*Field);
}
// A plain field, which the interpreter may read as a number directly; a
// field that holds a real it reads in place.
template <auto Field>
void RegisterField(std::string_view name, BuiltinSetter set) {
  // The choice is made at compile time. Only a double member also passes its member pointer, for
  // reading in place; an int32_t field such as image_blend goes without it.
  if constexpr (std::is_same_v<decltype(Field), double CInstance::*>)
    RegisterBuiltinVariable(name, GetField<Field>, set, RealField<Field>, Field);
  else
    RegisterBuiltinVariable(name, GetField<Field>, set, RealField<Field>);
}

template <double CInstance::*Field>
bool SetReal(CInstance* i, int64_t, const RValue& v) {
  // The real part is stored unrounded, and any string part of the value is ignored. These setters
  // never refuse a value.
  i->*Field = v.real;
  return true;
}
template <int32_t CInstance::*Field>
bool SetInt(CInstance* i, int64_t, const RValue& v) {
  // The value is rounded to the int32_t field, so 2.6 is stored as 3.
  i->*Field = RoundToInt32(v.real);
  return true;
}
template <bool CInstance::*Field>
void GetFlag(CInstance* i, int64_t, RValue& out) {
  // Flags read back as exactly 1 or 0.
  out = RValue(i->*Field ? 1.0 : 0.0);
}
template <bool CInstance::*Field>
bool SetFlag(CInstance* i, int64_t, const RValue& v) {
  // Only values above one half set the flag: 0.5 stores false and 0.6 stores true.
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
  // No field stands behind these values: each read calls the method and converts its result to a
  // double.
  out = RValue(static_cast<double>((i->*Method)()));
}

// Only the alarm accessors use the index argument, which chooses the alarm; every other accessor
// here ignores it.
void GetAlarm(CInstance* i, int64_t index, RValue& out) { out = RValue(static_cast<double>(i->Alarm(index))); }
bool SetAlarm(CInstance* i, int64_t index, const RValue& v) {
  // The alarm is assigned through the reference that Alarm returns, rounded to an integer.
  i->Alarm(index) = RoundToInt32(v.real);
  return true;
}

template <double CInstance::*Field>
bool SetClamped(CInstance* i, int64_t, const RValue& v) {
  // Out-of-range positions are pulled to the nearest end: 1.5 stores 1 and -0.2 stores 0.
  i->*Field = std::clamp(v.real, 0.0, 1.0);
  return true;
}

}  // namespace

// The calls run in table order, so their sequence cannot be freely rearranged.
void RegisterInstanceVariables() {
  RegisterField<&CInstance::x>("x", SetCoupled<&CInstance::SetX>);
  RegisterField<&CInstance::y>("y", SetCoupled<&CInstance::SetY>);
  RegisterField<&CInstance::xprevious>("xprevious", SetReal<&CInstance::xprevious>);
  RegisterField<&CInstance::yprevious>("yprevious", SetReal<&CInstance::yprevious>);
  RegisterField<&CInstance::xstart>("xstart", SetReal<&CInstance::xstart>);
  RegisterField<&CInstance::ystart>("ystart", SetReal<&CInstance::ystart>);
  RegisterField<&CInstance::hspeed>("hspeed", SetCoupled<&CInstance::SetHspeed>);
  RegisterField<&CInstance::vspeed>("vspeed", SetCoupled<&CInstance::SetVspeed>);
  RegisterField<&CInstance::direction>("direction", SetCoupled<&CInstance::SetDirection>);
  RegisterField<&CInstance::speed>("speed", SetCoupled<&CInstance::SetSpeed>);
  RegisterField<&CInstance::friction>("friction", SetReal<&CInstance::friction>);
  RegisterField<&CInstance::gravity>("gravity", SetReal<&CInstance::gravity>);
  RegisterField<&CInstance::gravity_direction>("gravity_direction", SetReal<&CInstance::gravity_direction>);
  // A null setter makes the variable read-only from here; object_index, id, the bbox values and
  // path_index are registered this way.
  RegisterField<&CInstance::object_index>("object_index", nullptr);
  RegisterField<&CInstance::id>("id", nullptr);
  // Alarm is registered with the indexed accessors and without a RealField, so it has no direct
  // numeric read path.
  RegisterBuiltinVariable("alarm", GetAlarm, SetAlarm);
  // The flags use GetFlag and SetFlag instead of RegisterField, so they too have no direct numeric
  // read path.
  RegisterBuiltinVariable("solid", GetFlag<&CInstance::solid>, SetFlag<&CInstance::solid>);
  RegisterBuiltinVariable("visible", GetFlag<&CInstance::visible>, SetFlag<&CInstance::visible>);
  RegisterBuiltinVariable("persistent", GetFlag<&CInstance::persistent>, SetFlag<&CInstance::persistent>);
  RegisterField<&CInstance::depth>("depth", SetReal<&CInstance::depth>);
  RegisterField<&CInstance::bbox_left>("bbox_left", nullptr);
  RegisterField<&CInstance::bbox_right>("bbox_right", nullptr);
  RegisterField<&CInstance::bbox_top>("bbox_top", nullptr);
  RegisterField<&CInstance::bbox_bottom>("bbox_bottom", nullptr);
  RegisterField<&CInstance::sprite_index>("sprite_index", SetCoupledInt<&CInstance::SetSpriteIndex>);
  RegisterField<&CInstance::image_index>("image_index", SetReal<&CInstance::image_index>);
  // image_single has no field: it is read through ImageSingle and written through SetImageSingle.
  RegisterBuiltinVariable("image_single", GetComputed<&CInstance::ImageSingle>,
                          SetCoupled<&CInstance::SetImageSingle>);
  // These sprite values are computed on each read and cannot be written.
  RegisterBuiltinVariable("image_number", GetComputed<&CInstance::ImageNumber>, nullptr);
  RegisterBuiltinVariable("sprite_width", GetComputed<&CInstance::SpriteWidth>, nullptr);
  RegisterBuiltinVariable("sprite_height", GetComputed<&CInstance::SpriteHeight>, nullptr);
  RegisterBuiltinVariable("sprite_xoffset", GetComputed<&CInstance::SpriteXOffset>, nullptr);
  RegisterBuiltinVariable("sprite_yoffset", GetComputed<&CInstance::SpriteYOffset>, nullptr);
  RegisterField<&CInstance::image_xscale>("image_xscale", SetCoupled<&CInstance::SetImageXScale>);
  RegisterField<&CInstance::image_yscale>("image_yscale", SetCoupled<&CInstance::SetImageYScale>);
  RegisterField<&CInstance::image_angle>("image_angle", SetCoupled<&CInstance::SetImageAngle>);
  RegisterField<&CInstance::image_alpha>("image_alpha", SetReal<&CInstance::image_alpha>);
  RegisterField<&CInstance::image_blend>("image_blend", SetInt<&CInstance::image_blend>);
  RegisterField<&CInstance::image_speed>("image_speed", SetReal<&CInstance::image_speed>);
  RegisterField<&CInstance::mask_index>("mask_index", SetCoupledInt<&CInstance::SetMaskIndex>);
  RegisterField<&CInstance::path_index>("path_index", nullptr);
  // Both path positions are clamped to the range 0 to 1.
  RegisterField<&CInstance::path_position>("path_position", SetClamped<&CInstance::path_position>);
  RegisterField<&CInstance::path_positionprevious>("path_positionprevious", SetClamped<&CInstance::path_positionprevious>);
  RegisterField<&CInstance::path_speed>("path_speed", SetReal<&CInstance::path_speed>);
  RegisterField<&CInstance::path_scale>("path_scale", SetReal<&CInstance::path_scale>);
  RegisterField<&CInstance::path_orientation>("path_orientation", SetReal<&CInstance::path_orientation>);
  RegisterField<&CInstance::path_endaction>("path_endaction", SetInt<&CInstance::path_endaction>);
  RegisterField<&CInstance::timeline_index>("timeline_index", SetInt<&CInstance::timeline_index>);
  RegisterField<&CInstance::timeline_position>("timeline_position", SetReal<&CInstance::timeline_position>);
  RegisterField<&CInstance::timeline_speed>("timeline_speed", SetReal<&CInstance::timeline_speed>);
}
