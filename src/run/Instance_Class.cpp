/*
 * Implements an instance's coupled values. The position, sprite, mask, scale and angle setters end
 * in ComputeBoundingBox, which first calls BoxChanged, so g_BoxEpoch advances and, while logging,
 * g_BoxChanges records the instance. A setter given the value it already holds returns before any
 * of that. The speed and direction setters recompute hspeed and vspeed, and the component setters
 * recompute speed and direction, each snapped to a whole number when within 0.0001. Write and Read
 * move every saved field in one fixed order that both must share.
 */
#include "run/Instance_Class.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/Object_Main.h"
#include "resources/Sprite_Main.h"
#include "runner/Support_Number.h"
#include "runner/Support_Stream.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Values within 0.0001 of a whole number become that number, so that
// 90 degrees and speed 5 give exact components.
double Snap(double v) {
  double whole = std::round(v);
  return std::fabs(v - whole) < 0.0001 ? whole : v;
}

// Into 0 <= d < 360.
double ReduceDegrees(double d) {
  // Example: -90 becomes -90 + 360 = 270, and 725 becomes 5.
  d -= std::floor(d / 360.0) * 360.0;
  // Rounding of a tiny negative value can land exactly on 360.
  return d >= 360.0 ? d - 360.0 : d;
}

int32_t Round(double v) { return RoundToInt32(v); }

}  // namespace

uint64_t g_BoxEpoch = 0;
CBoxChanges g_BoxChanges;

// Each box change adds its own entry, so one instance can appear several times; each entry keeps
// grid_build and grid_position as they were at that change. Once kMaxLogged entries exist, only
// overflowed is set.
void CInstance::LogBoxChange() {
  if (g_BoxChanges.entries.size() < CBoxChanges::kMaxLogged)
    g_BoxChanges.entries.push_back({this, grid_build, grid_position});
  else
    g_BoxChanges.overflowed = true;
}

CInstance::CInstance(int32_t instanceId, int32_t objectIndex, double px, double py)
    : id(instanceId), object_index(objectIndex), x(px), y(py), xprevious(px), yprevious(py), xstart(px), ystart(py) {
  // Without the object the member defaults stay: no sprite or mask, depth 0, visible, not solid.
  if (const CObject* object = ObjectRef()) {
    sprite_index = object->sprite;
    mask_index = object->mask;
    depth = object->depth;
    solid = object->solid;
    visible = object->visible;
    persistent = object->persistent;
  }
  // Counts as a box change, so each new instance advances g_BoxEpoch.
  ComputeBoundingBox();
}

CObject* CInstance::ObjectRef() const { return g_Objects.Get(object_index); }

void CInstance::TakeObjectProperties(int32_t objectIndex) {
  // object_index changes even when the object does not exist; all other properties then stay as
  // they were.
  object_index = objectIndex;
  const CObject* object = ObjectRef();
  if (!object) return;
  // Goes through the setters, so the box is recomputed and image_index may start over.
  SetSpriteIndex(object->sprite);
  SetMaskIndex(object->mask);
  depth = object->depth;
  solid = object->solid;
  visible = object->visible;
  persistent = object->persistent;
}

void CInstance::SetX(double v) {
  // An equal value returns before BoxChanged, so g_BoxEpoch moves only for real changes.
  if (v == x) return;
  x = v;
  ComputeBoundingBox();
}

void CInstance::SetY(double v) {
  if (v == y) return;
  y = v;
  ComputeBoundingBox();
}

void CInstance::SetPosition(double px, double py) {
  if (px == x && py == y) return;
  x = px;
  y = py;
  ComputeBoundingBox();
}

void CInstance::SetSpriteIndex(int32_t v) {
  sprite_index = v;
  const CSprite* sprite = g_Sprites.Get(v);
  int32_t count = sprite ? sprite->FrameCount() : 0;
  // Example: image_index 3.5 and a new sprite of 3 images give floor 3 >= 3, so the image starts
  // at 0; a missing sprite counts as 0 images.
  if (std::floor(image_index) >= count) image_index = 0;
  ComputeBoundingBox();
}

void CInstance::SetMaskIndex(int32_t v) {
  mask_index = v;
  ComputeBoundingBox();
}

void CInstance::SetImageXScale(double v) {
  if (v == image_xscale) return;
  image_xscale = v;
  ComputeBoundingBox();
}

void CInstance::SetImageYScale(double v) {
  if (v == image_yscale) return;
  image_yscale = v;
  ComputeBoundingBox();
}

void CInstance::SetImageAngle(double v) {
  if (v == image_angle) return;
  image_angle = v;
  ComputeBoundingBox();
}

void CInstance::SetHspeed(double v) {
  if (v == hspeed) return;
  hspeed = v;
  ComputeDirectionAndSpeed();
}

void CInstance::SetVspeed(double v) {
  if (v == vspeed) return;
  vspeed = v;
  ComputeDirectionAndSpeed();
}

void CInstance::SetSpeed(double v) {
  if (v == speed) return;
  speed = v;
  ComputeComponents();
}

void CInstance::SetDirection(double v) {
  // The comparison uses the unreduced value: setting 450 while direction is 90 still recomputes
  // the components, from the same 90.
  if (v == direction) return;
  direction = ReduceDegrees(v);
  ComputeComponents();
}

void CInstance::SetImageSingle(double v) {
  // A negative value restarts the animation at speed 1 and leaves image_index as it was.
  if (v >= 0) {
    image_index = v;
    image_speed = 0;
  } else {
    image_speed = 1;
  }
}

int32_t CInstance::ImageNumber() const {
  const CSprite* sprite = g_Sprites.Get(sprite_index);
  return sprite ? sprite->FrameCount() : 0;
}

double CInstance::SpriteWidth() const {
  const CSprite* sprite = g_Sprites.Get(sprite_index);
  // A negative scale gives a negative width.
  return sprite ? sprite->width * image_xscale : 0;
}

double CInstance::SpriteHeight() const {
  const CSprite* sprite = g_Sprites.Get(sprite_index);
  return sprite ? sprite->height * image_yscale : 0;
}

double CInstance::SpriteXOffset() const {
  const CSprite* sprite = g_Sprites.Get(sprite_index);
  return sprite ? sprite->xOrigin * image_xscale : 0;
}

double CInstance::SpriteYOffset() const {
  const CSprite* sprite = g_Sprites.Get(sprite_index);
  return sprite ? sprite->yOrigin * image_yscale : 0;
}

void CInstance::ComputeBoundingBox() {
  // The change is signalled before the new box is known, and also when a missing sprite leaves the
  // kNoBox values.
  BoxChanged();
  const CSprite* sprite = g_Sprites.Get(CollisionSprite());
  if (!sprite) {
    bbox_left = bbox_top = bbox_right = bbox_bottom = kNoBox;
    precise_mask = false;
    return;
  }
  const double l = sprite->bboxLeft, t = sprite->bboxTop, r = sprite->bboxRight, b = sprite->bboxBottom;
  const double ox = sprite->xOrigin, oy = sprite->yOrigin;
  const double sx = image_xscale, sy = image_yscale;
  // Example: sprite box 0 to 15, origin 8, x 100 and xscale -1 give left Round(108) and right
  // Round(93), swapped to 93 to 108.
  if (image_angle == 0) {
    bbox_left = Round((l - ox) * sx + x);
    bbox_right = Round((r - ox) * sx + x);
    if (bbox_right < bbox_left) std::swap(bbox_left, bbox_right);
    bbox_top = Round((t - oy) * sy + y);
    bbox_bottom = Round((b - oy) * sy + y);
    if (bbox_bottom < bbox_top) std::swap(bbox_top, bbox_bottom);
  } else {
    // The scaled box is turned about the origin with y pointing down: a point (dx, dy) lands at
    // (c*dx + s*dy, c*dy - s*dx). Each term depends on one coordinate only, so the min and max of
    // each term over the box edges give the axis-aligned box around the turned rectangle. Example:
    // angle 90, box -8 to 7 both ways, instance at (100, 100) gives 92 to 107 across and 93 to 108
    // down.
    const double c = std::cos(image_angle * kDegree), s = std::sin(image_angle * kDegree);
    const double x1 = (std::min(l, r) - ox) * sx, x2 = (std::max(l, r) - ox) * sx;
    const double y1 = (std::min(t, b) - oy) * sy, y2 = (std::max(t, b) - oy) * sy;
    bbox_left = Round(std::min(c * x1, c * x2) + x + std::min(s * y1, s * y2));
    bbox_right = Round(std::max(c * x1, c * x2) + x + std::max(s * y1, s * y2));
    bbox_top = Round(std::min(c * y1, c * y2) + y - std::max(s * x1, s * x2));
    bbox_bottom = Round(std::max(c * y1, c * y2) + y - std::min(s * x1, s * x2));
  }
  precise_mask = sprite->precise;
}

void CInstance::ComputeDirectionAndSpeed() {
  double d;
  // With hspeed 0, atan2 is skipped: positive vspeed points down the screen, giving 270. When both
  // are zero the direction becomes 0 and the earlier direction is lost.
  if (hspeed == 0) {
    d = vspeed > 0 ? 270 : vspeed < 0 ? 90 : 0;
  } else {
    // The angle is negated because y points down: hspeed 1 and vspeed -1 give a = -45 and
    // direction 45, while vspeed 1 gives a = 45 and direction 315.
    double a = std::atan2(vspeed, hspeed) / kDegree;
    d = a > 0 ? 360 - a : -a;
  }
  // Snap comes before the reduction, so 359.99995 becomes 360 and then 0.
  direction = ReduceDegrees(Snap(d));
  speed = Snap(std::sqrt(hspeed * hspeed + vspeed * vspeed));
}

void CInstance::ComputeComponents() {
  // Example: speed 5 and direction 90 give hspeed Snap(about 3e-16) = 0 and vspeed -5.
  hspeed = Snap(std::cos(direction * kDegree) * speed);
  vspeed = Snap(-std::sin(direction * kDegree) * speed);
}

void CInstance::ApplyFrictionAndGravity() {
  if (friction != 0) {
    double s = speed;
    // Friction moves speed toward 0 and stops there instead of reversing: speed 0.3 and friction
    // 0.5 give -0.2, so speed becomes 0. A speed of 0 is left alone.
    double next = s > 0 ? s - friction : s + friction;
    if ((s > 0 && next < 0) || (s < 0 && next > 0))
      SetSpeed(0);
    else if (s != 0)
      SetSpeed(next);
  }
  if (gravity != 0) {
    // Gravity adds straight to the components, and a single recompute then sets speed and
    // direction. The default gravity_direction of 270 points down, so gravity goes into vspeed.
    hspeed += std::cos(gravity_direction * kDegree) * gravity;
    vspeed -= std::sin(gravity_direction * kDegree) * gravity;
    ComputeDirectionAndSpeed();
  }
}

// Read must follow this order field by field; grid_build and grid_position are not written.
void CInstance::Write(CStream& s) const {
  WriteInt(s, id);
  WriteInt(s, sprite_index);
  for (double v : {image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha}) WriteReal(s, v);
  WriteInt(s, image_blend);
  WriteInt(s, mask_index);
  WriteReal(s, depth);
  WriteBool(s, precise_mask);
  for (double v : {x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction, gravity_direction, gravity,
                   hspeed, vspeed})
    WriteReal(s, v);
  for (int32_t v : {bbox_left, bbox_right, bbox_top, bbox_bottom}) WriteInt(s, v);
  WriteBool(s, visible);
  WriteBool(s, solid);
  WriteBool(s, persistent);
  WriteInt(s, object_index);
  for (int32_t a : alarm) WriteInt(s, a);
  WriteBool(s, marked_deleted);
  WriteBool(s, deactivated);
  WriteInt(s, path_index);
  for (double v : {path_position, path_positionprevious, path_speed, path_scale, path_orientation}) WriteReal(s, v);
  WriteInt(s, path_endaction);
  WriteReal(s, path_xorigin);
  WriteReal(s, path_yorigin);
  WriteInt(s, timeline_index);
  WriteReal(s, timeline_position);
  WriteReal(s, timeline_speed);
  WriteString(s, creationCode);
  variables.SaveToStream(s);
}

void CInstance::Read(CStream& s) {
  id = ReadInt(s);
  sprite_index = ReadInt(s);
  for (double* v : {&image_index, &image_speed, &image_xscale, &image_yscale, &image_angle, &image_alpha})
    *v = ReadReal(s);
  image_blend = ReadInt(s);
  mask_index = ReadInt(s);
  depth = ReadReal(s);
  precise_mask = ReadBool(s);
  for (double* v : {&x, &y, &xstart, &ystart, &xprevious, &yprevious, &direction, &speed, &friction,
                    &gravity_direction, &gravity, &hspeed, &vspeed})
    *v = ReadReal(s);
  // The saved box is taken as it was written, not recomputed; BoxChanged then tells everything
  // that depends on the boxes that it changed.
  for (int32_t* v : {&bbox_left, &bbox_right, &bbox_top, &bbox_bottom}) *v = ReadInt(s);
  BoxChanged();
  visible = ReadBool(s);
  solid = ReadBool(s);
  persistent = ReadBool(s);
  object_index = ReadInt(s);
  for (int32_t& a : alarm) a = ReadInt(s);
  marked_deleted = ReadBool(s);
  deactivated = ReadBool(s);
  path_index = ReadInt(s);
  for (double* v : {&path_position, &path_positionprevious, &path_speed, &path_scale, &path_orientation})
    *v = ReadReal(s);
  path_endaction = ReadInt(s);
  path_xorigin = ReadReal(s);
  path_yorigin = ReadReal(s);
  timeline_index = ReadInt(s);
  timeline_position = ReadReal(s);
  timeline_speed = ReadReal(s);
  creationCode = ReadString(s);
  variables.LoadFromStream(s);
}
