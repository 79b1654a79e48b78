// The phases of a step that belong to motion and collisions, and the event
// numbers the step raises.
#pragma once

#include <cstdint>

// Step event numbers.
constexpr int32_t kStepNormal = 0;
constexpr int32_t kStepBegin = 1;
constexpr int32_t kStepEnd = 2;

// Other event numbers.
constexpr int32_t kEventOutsideRoom = 0;
constexpr int32_t kEventIntersectBoundary = 1;
constexpr int32_t kEventGameStart = 2;
constexpr int32_t kEventGameEnd = 3;
constexpr int32_t kEventRoomStart = 4;
constexpr int32_t kEventRoomEnd = 5;
constexpr int32_t kEventNoMoreLives = 6;
constexpr int32_t kEventAnimationEnd = 7;
constexpr int32_t kEventEndOfPath = 8;
constexpr int32_t kEventNoMoreHealth = 9;
constexpr int32_t kEventUserFirst = 10;

// Friction and gravity, paths, and moving by the speed, for every
// instance in instance order.
void MotionPhase();
// The outside-room and intersect-boundary events.
void BoundaryPhase();
// The collision events, with solid instances put back.
void CollisionPhase();
