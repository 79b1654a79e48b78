// Motion: the per-step phases of moving instances, raising the boundary
// events and handling collisions, following paths, and the moves that the
// motion functions make (to contact, outside, bouncing, wrapping, random
// places). Speeds are in pixels per step; the room speed plays no part.
#pragma once

#include <cstdint>

#include "run/Run_Step.h"  // the event numbers raised here

class CInstance;

// Path end actions; any other value stops like kPathStop.
constexpr int32_t kPathStop = 0;
constexpr int32_t kPathRestart = 1;
constexpr int32_t kPathContinue = 2;
constexpr int32_t kPathReverse = 3;

// The step phases, in the order the main loop runs them.
// Friction and gravity, the path step (with the End Of Path event when the
// end was reached) and the move by hspeed and vspeed, for every active
// instance in instance order, those marked for destruction included.
void MotionPhase();
// Outside Room and Intersect Boundary for the instances of the objects
// that have those events, in every step in which the condition holds.
void BoundaryPhase();
// Collision events for the pairs of objects with collision events, with
// solid instances moved back before and moved again after the events.
void CollisionPhase();

// Starts a path: `path` becomes path_index; a path that does not exist, has
// no length or gets a negative scale leaves path_index at -1. Relative
// starts place the path's first point at the instance, absolute ones
// follow the path where it lies and move the instance onto it.
void StartPath(CInstance& instance, int32_t path, double speed, int32_t endAction, bool absolute,
               double orientation = 0, double scale = 1);
void EndPath(CInstance& instance);
// Advances the instance along its path by path_speed, applies the end
// action when an end is passed and places the instance on the path (its
// velocity then reads 0, its direction the direction of travel). True when
// an end was reached.
bool PathStep(CInstance& instance);

// Moves in whole unit steps towards `direction` (degrees) while the next
// place is free (solid instances) or empty (all instances), at most
// `maxDistance` steps or 1000 when that is 0 or less; nothing when the
// instance already meets something.
void MoveContact(CInstance& instance, double direction, double maxDistance, bool solidOnly);
// Moves in unit steps towards `direction` until the instance meets
// nothing, with the same limit.
void MoveOutside(CInstance& instance, double direction, double maxDistance, bool solidOnly);
// Bounces off solid (or all) instances: the simple bounce reverses the
// blocked speed components, the advanced one searches free directions in
// steps of 10 degrees on each side and mirrors the direction between them.
void MoveBounce(CInstance& instance, bool advanced, bool solidOnly);
// Up to 100 tries at a random free place in the room, snapped to the grid
// when the snaps are positive; the instance stays put when none is found.
void MoveRandom(CInstance& instance, double hsnap, double vsnap);
// Wraps the position around the room plus a margin on each side.
void MoveWrap(CInstance& instance, bool horizontal, bool vertical, double margin);
// The wrap action's rule (0 horizontal, 1 vertical, 2 both): an instance
// that has left the room in the direction it moves comes in on the other
// side, its sprite's scaled size beyond the edge.
void ActionWrap(CInstance& instance, int32_t which);
// Rounds the position to multiples of positive snaps.
void MoveSnap(CInstance& instance, double hsnap, double vsnap);

// Distance from the point to the instance's box (0 inside), and the
// smallest distance between the instance's box and the box of an instance
// that the object argument names (1000000 when there is none).
double DistanceToPoint(const CInstance& instance, double x, double y);
double DistanceToObject(CInstance* self, CInstance* other, int64_t object);

// Registers every function of motion and collision.
void RegisterMotionFunctions();
