// One instance of an object in the running room: its place and motion, its
// sprite and animation, its collision box, alarms, path and time-line state
// and its own variables. The setters keep the coupled values in agreement:
// speed and direction with the two speed components, and the bounding box
// with the position, sprite, mask, scale and angle.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/Variable_Class.h"

class CObject;
class CInstance;
class CStream;

constexpr int32_t kAlarmCount = 12;
// The box of an instance without a collision sprite: far outside any room.
constexpr int32_t kNoBox = -100000;

// Counts every change of any instance's bounding box, so that what was
// worked out from the boxes can tell whether it is still true.
extern uint64_t g_BoxEpoch;

// While logging, the instances whose boxes changed, so that a grid of
// boxes can take in a few changes instead of being built again. Each entry
// keeps where the last grid found the instance, read while the instance
// surely existed. Past a bound the log only says that it overflowed.
struct CBoxChanges {
  static constexpr size_t kMaxLogged = 256;
  struct Entry {
    const CInstance* instance;
    uint64_t gridBuild;
    size_t gridPosition;
  };
  bool logging = false;
  bool overflowed = false;
  std::vector<Entry> entries;
  void Clear() {
    overflowed = false;
    entries.clear();
  }
};
extern CBoxChanges g_BoxChanges;

class CInstance {
public:
  CInstance() = default;
  // Construction: the object's properties when it exists, the defaults
  // otherwise, and the box.
  CInstance(int32_t instanceId, int32_t objectIndex, double px, double py);
  CInstance(const CInstance&) = default;
  CInstance& operator=(const CInstance&) = default;

  // The fields that the passes of every step read come first, those read
  // by nearly all of them in the first cache line: a room of many
  // instances is walked many times a step, and an instance the walk reads
  // from one or two lines costs one or two memory reads instead of six.
  int32_t id = 0;
  int32_t object_index = 0;
  int32_t sprite_index = -1;
  int32_t mask_index = -1;
  int32_t bbox_left = kNoBox;
  int32_t bbox_top = kNoBox;
  int32_t bbox_right = kNoBox;
  int32_t bbox_bottom = kNoBox;
  int32_t path_index = -1;
  int32_t timeline_index = -1;
  // Destroyed, waiting to be removed at the end of the step: code no longer
  // reaches it through all, objects or ids.
  bool marked_deleted = false;
  bool deactivated = false;
  bool solid = false;
  bool visible = true;
  bool precise_mask = false;
  bool persistent = false;
  double x = 0;
  double y = 0;
  double hspeed = 0;
  double vspeed = 0;
  double xprevious = 0;
  double yprevious = 0;
  double image_index = 0;
  double image_speed = 1;
  double friction = 0;
  double gravity = 0;
  double speed = 0;
  double direction = 0;
  double image_xscale = 1;
  double image_yscale = 1;
  double image_angle = 0;
  double path_position = 0;
  double path_positionprevious = 0;
  double path_speed = 0;
  double depth = 0;
  double image_alpha = 1;
  int32_t image_blend = 16777215;
  int32_t path_endaction = 0;
  double gravity_direction = 270;
  double xstart = 0;
  double ystart = 0;
  double path_scale = 1;
  double path_orientation = 0;
  double path_xorigin = 0;
  double path_yorigin = 0;
  double timeline_position = 0;
  double timeline_speed = 1;
  // The object, looked up each time: game code can delete objects that
  // still have instances.
  CObject* ObjectRef() const;
  std::array<int32_t, kAlarmCount> alarm{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  CVariableList variables;
  // Code placed with the instance in the room, run when the room is
  // entered for the first time.
  std::string creationCode;
  // Where the last grid of boxes built over a list holding this instance
  // found it: the grid's build number and the position in the list.
  uint64_t grid_build = 0;
  size_t grid_position = 0;

  // The coupled setters; each does nothing for the value it already has,
  // except where said.
  void SetX(double v);
  void SetY(double v);
  void SetPosition(double px, double py);
  // Always recomputes the box; the image starts over when the new sprite
  // has fewer images.
  void SetSpriteIndex(int32_t v);
  void SetMaskIndex(int32_t v);  // always recomputes the box
  void SetImageXScale(double v);
  void SetImageYScale(double v);
  void SetImageAngle(double v);
  void SetHspeed(double v);
  void SetVspeed(double v);
  void SetSpeed(double v);
  void SetDirection(double v);
  // 0 or more shows that image and stops the animation; negative restarts it.
  void SetImageSingle(double v);
  double ImageSingle() const { return image_speed != 0 ? -1 : image_index; }
  // Alarm i, with indexes outside 0 to 11 meaning alarm 0.
  int32_t& Alarm(int64_t i) { return alarm[static_cast<size_t>(i >= 0 && i < kAlarmCount ? i : 0)]; }

  // Takes the object's sprite, mask, depth and flags (change and creation).
  void TakeObjectProperties(int32_t objectIndex);

  // The sprite used for collisions: the mask when set, else the sprite.
  int32_t CollisionSprite() const { return mask_index >= 0 ? mask_index : sprite_index; }
  // Images of the sprite, and the sprite's size and origin times the scale;
  // 0 without a sprite.
  int32_t ImageNumber() const;
  double SpriteWidth() const;
  double SpriteHeight() const;
  double SpriteXOffset() const;
  double SpriteYOffset() const;

  // Recomputes the four box values and the precise flag.
  void ComputeBoundingBox();
  // Tells what depends on the boxes that this one changed.
  void BoxChanged() {
    ++g_BoxEpoch;
    if (g_BoxChanges.logging) LogBoxChange();
  }
  // Direction and speed from the components, and the components from them.
  void ComputeDirectionAndSpeed();
  void ComputeComponents();
  // Friction, then gravity: once a step.
  void ApplyFrictionAndGravity();

  // The saved-game record, taken as it stands: nothing is recomputed.
  void Write(CStream& s) const;
  void Read(CStream& s);

private:
  void LogBoxChange();
};
