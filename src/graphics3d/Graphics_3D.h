// The 3D mode on top of the 2D drawing: switching it on and off, the 3D
// render states, the drawing depth, the view and projection of the 3D
// functions, the world transform with its stack, the lights, 3D primitives
// and the ready-made shapes.
//
// Matrices follow the classic conventions: row vectors (v' = v x M),
// left-handed, stored row by row. Everything drawn goes through the
// primitive buffer and then to the device, or, when a recorder is set, into
// the recorder instead, so that shapes and models can be checked without a
// device.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Platform_Graphics.h"

// --- Matrices -------------------------------------------------------------

struct RMatrix3D {
  std::array<double, 16> m{};  // row by row
  double& at(int row, int col) { return m[static_cast<size_t>(row * 4 + col)]; }
  double at(int row, int col) const { return m[static_cast<size_t>(row * 4 + col)]; }
  bool operator==(const RMatrix3D&) const = default;
};

RMatrix3D MatrixIdentity();
RMatrix3D MatrixTranslation(double x, double y, double z);
RMatrix3D MatrixScaling(double x, double y, double z);
// Rotations by `radians`; with row vectors a positive angle turns y toward
// z (about x), z toward x (about y) and x toward y (about z).
RMatrix3D MatrixRotationX(double radians);
RMatrix3D MatrixRotationY(double radians);
RMatrix3D MatrixRotationZ(double radians);
// About the axis (x, y, z), normalised first (a zero axis stays zero).
RMatrix3D MatrixRotationAxis(double x, double y, double z, double radians);
// a x b: a's transform first, then b's.
RMatrix3D MatrixMultiply(const RMatrix3D& a, const RMatrix3D& b);
// The left-handed view from `eye` toward `at` with the given up direction.
RMatrix3D MatrixLookAtLH(const std::array<double, 3>& eye, const std::array<double, 3>& at,
                         const std::array<double, 3>& up);
// Left-handed perspective with a vertical field of view in radians.
RMatrix3D MatrixPerspectiveFovLH(double fovY, double aspect, double zNear, double zFar);
// A point through a matrix (with the division by w).
std::array<double, 3> TransformPoint(const RMatrix3D& m, double x, double y, double z);

// --- Mode and render states -----------------------------------------------

// Switches the 3D mode on or off: perspective and hidden-surface removal
// follow it and the device is reset so that it gains or loses its depth
// buffer. Nothing when the mode is already as asked.
void D3DSetMode(bool on);
void D3DSetPerspective(bool on);
void D3DSetHidden(bool on);
// The drawing depth: clamped to -16000 ... 16000 in 3D mode, left at 0 in
// 2D mode.
void D3DSetDepth(double depth);
void D3DSetLighting(bool on);
void D3DSetShading(bool smooth);
void D3DSetFog(bool on, int32_t color, double start, double end);
void D3DSetCulling(bool on);

// --- View and projection ------------------------------------------------

// The view from (xfrom, yfrom, zfrom) toward (xto, yto, zto); the
// projection stays.
void D3DSetProjection(const std::array<double, 3>& from, const std::array<double, 3>& to,
                      const std::array<double, 3>& up);
// The same view with a perspective of `angle` degrees vertically.
void D3DSetProjectionExt(const std::array<double, 3>& from, const std::array<double, 3>& to,
                         const std::array<double, 3>& up, double angle, double aspect, double zNear, double zFar);
// The room rectangle's view transform, orthographic or in perspective,
// whatever the mode.
void D3DSetProjectionOrtho(double x, double y, double w, double h, double angle);
void D3DSetProjectionPerspective(double x, double y, double w, double h, double angle);

// --- World transform and its stack ----------------------------------------

constexpr size_t kTransformStackSize = 1001;

const RMatrix3D& WorldMatrix();
// Replaces the world matrix.
void TransformSet(const RMatrix3D& m);
// Applies `m` after the transforms already in the world matrix.
void TransformAdd(const RMatrix3D& m);
// The transform functions' rotations turn by the negated angle in degrees.
RMatrix3D RotationOfDegrees(int axis, double degrees);  // axis 0 x, 1 y, 2 z
RMatrix3D RotationAxisOfDegrees(double x, double y, double z, double degrees);

// False (and nothing stored) when the stack is full.
bool TransformStackPush();
// Restores the top and removes it; false on an empty stack.
bool TransformStackPop();
// Restores the top without removing it.
bool TransformStackTop();
bool TransformStackDiscard();
bool TransformStackEmpty();
void TransformStackClear();
size_t TransformStackSize();

// --- Lights ---------------------------------------------------------------

// At most this many lights shine at once; enabling one more is refused.
constexpr size_t kMaxActiveLights = 8;

void LightDefineDirection(int32_t index, double dx, double dy, double dz, int32_t color);
void LightDefinePoint(int32_t index, double x, double y, double z, double range, int32_t color);
// Enabling a light that was never defined makes it white, shining along +z.
void LightEnable(int32_t index, bool on);
// The lights in use, in index order.
std::vector<platform::GfxLight> ActiveLights();

// --- Primitives and shapes --------------------------------------------------

// The primitive buffer: kinds 1 to 6 as for 2D primitives, at most 1001
// vertices, a texture id (-1 none); `begin` empties it.
constexpr int32_t kMax3DVertices = 1001;
void Primitive3DBegin(int32_t kind, int32_t texture);
// A vertex with an ARGB colour.
void Primitive3DVertex(double x, double y, double z, double nx, double ny, double nz, uint32_t color, double u,
                       double v);
void Primitive3DEnd();

// The shapes, in the drawing colour and alpha, with texture repeat on while
// they draw; texture coordinates run to hrepeat and vrepeat.
void DrawBlock(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
               double vrepeat);
void DrawCylinder(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
                  double vrepeat, bool closed, int32_t steps);
void DrawCone(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
              double vrepeat, bool closed, int32_t steps);
void DrawEllipsoid(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
                   double vrepeat, int32_t steps);
void DrawWall(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
              double vrepeat);
void DrawFloor(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
               double vrepeat);

// What one primitive end hands over.
struct RPrimitive3D {
  platform::Primitive kind = platform::Primitive::Points;
  int32_t texture = -1;
  bool repeat = false;  // texture repeat in force
  std::vector<platform::GfxVertex3D> vertices;
};
// With a recorder set, primitives land there instead of on the device.
void Set3DRecorder(std::vector<RPrimitive3D>* recorder);

// Sends the world matrix and the lights to the device.
void Apply3DDeviceState();
// A device created or reset starts with the identity world and no lights,
// as the classic device loses all its state then; the transform stack is
// the runner's own and stays.
void Reset3DDeviceState();
// Back to the state of a fresh run: 2D mode, identity world, empty stack,
// no lights, no recorder.
void Reset3DState();
