/*
 * Keeps the 3D drawing state and turns script requests into device calls. Matrices are 4x4 and
 * row-vector: points multiply from the left and translation sits in row 3. All mutable state lives
 * in one R3DState reached through State(); world and light changes go to the device as soon as
 * they are made, and are skipped when Device() gives none, while Apply3DDeviceState resends both.
 * A primitive is built by Primitive3DBegin, any number of Primitive3DVertex calls, then
 * Primitive3DEnd, which either appends to a recorder or draws; the shape builders are just such
 * sequences with texture repeat forced on.
 */
#include "graphics3d/Graphics_3D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_UI.h"

namespace {

// Degrees-to-radians factor, used for rotation and field-of-view angles.
constexpr double kRadian = std::numbers::pi / 180.0;
// Bound for D3DSetDepth: a depth of 20000 is stored as 16000, and -20000 as -16000.
constexpr double kMaxDepth = 16000.0;

using Vec3 = std::array<double, 3>;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A zero vector stays zero, as the classic library leaves it.
Vec3 Normal(const Vec3& a) {
  // Example: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
  const double len = std::sqrt(Dot(a, a));
  if (len == 0.0) return {0, 0, 0};
  return {a[0] / len, a[1] / len, a[2] / len};
}

// Defining a light fills `light` but leaves `enabled` alone, so definition and switching on are
// separate steps.
struct RLight {
  platform::GfxLight light;
  bool enabled = false;
};

// The world matrix, its saved copies, and the lights keyed by script index; the map keeps lights
// ordered by index, which sets the order ActiveLights sends them in.
struct R3DState {
  RMatrix3D world = MatrixIdentity();
  std::vector<RMatrix3D> stack;
  std::map<int32_t, RLight> lights;
  // The primitive buffer.
  int32_t kind = 0;
  int32_t texture = -1;
  std::vector<platform::GfxVertex3D> vertices;
  // Not owned here; while set, Primitive3DEnd appends to it instead of drawing.
  std::vector<RPrimitive3D>* recorder = nullptr;
};

R3DState& State() {
  // Function-local static, built on first use and shared by every function in this file.
  static R3DState state;
  return state;
}

void SendWorld() {
  platform::IGraphicsDevice* d = Device();
  if (!d) return;
  // A row-vector matrix row by row is the column-vector matrix column by
  // column, which is what the device takes.
  float m[16];
  // The check below runs on the float copies, and a single non-finite entry zeroes all sixteen,
  // collapsing every vertex to the origin.
  for (size_t i = 0; i < 16; ++i) m[i] = static_cast<float>(State().world.m[i]);
  for (float f : m)
    if (!std::isfinite(f)) {
      // A world that is not a number draws nothing rather than garbage.
      std::fill(std::begin(m), std::end(m), 0.0f);
      break;
    }
  d->SetWorld(m);
}

void SendLights() {
  if (platform::IGraphicsDevice* d = Device()) {
    // The whole enabled list is sent on every change, not just the light that changed.
    const std::vector<platform::GfxLight> lights = ActiveLights();
    d->SetLights(lights.data(), lights.size());
  }
}

// A light's diffuse colour from a language colour (red in the low byte).
void SetColor(platform::GfxLight& l, int32_t color) {
  // Example: 0xFF8000 gives red 0, green 128/255 (about 0.502) and blue 1; the top byte is
  // ignored.
  const auto c = static_cast<uint32_t>(color);
  l.red = static_cast<float>(c & 0xFF) / 255.0f;
  l.green = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  l.blue = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
}

}  // namespace

// --- Matrices -------------------------------------------------------------

RMatrix3D MatrixIdentity() {
  RMatrix3D r;
  // Only the four diagonal entries are written here; the rest come from the default-constructed
  // matrix.
  for (int i = 0; i < 4; ++i) r.at(i, i) = 1.0;
  return r;
}

RMatrix3D MatrixTranslation(double x, double y, double z) {
  RMatrix3D r = MatrixIdentity();
  // Row 3 holds the offset because points are row vectors: TransformPoint on (1, 2, 3) with
  // translation (5, 0, 0) gives (6, 2, 3).
  r.at(3, 0) = x;
  r.at(3, 1) = y;
  r.at(3, 2) = z;
  return r;
}

RMatrix3D MatrixScaling(double x, double y, double z) {
  RMatrix3D r = MatrixIdentity();
  r.at(0, 0) = x;
  r.at(1, 1) = y;
  r.at(2, 2) = z;
  return r;
}

namespace {

// A turn in the plane of axes `a` and `b`, from `a` towards `b`, for row
// vectors.
RMatrix3D PlaneRotation(int a, int b, double radians) {
  // Example for Z (a = 0, b = 1) at 90 degrees: entry (0, 1) is 1 and (1, 0) is -1, so the point
  // (1, 0, 0) comes out as (0, 1, 0).
  const double c = std::cos(radians), s = std::sin(radians);
  RMatrix3D r = MatrixIdentity();
  r.at(a, a) = c;
  r.at(a, b) = s;
  r.at(b, a) = -s;
  r.at(b, b) = c;
  return r;
}

}  // namespace

// X turns y towards z, Y turns z towards x and Z turns x towards y.
RMatrix3D MatrixRotationX(double radians) { return PlaneRotation(1, 2, radians); }
RMatrix3D MatrixRotationY(double radians) { return PlaneRotation(2, 0, radians); }
RMatrix3D MatrixRotationZ(double radians) { return PlaneRotation(0, 1, radians); }

RMatrix3D MatrixRotationAxis(double x, double y, double z, double radians) {
  // The axis is normalised first, so (0, 0, 2) acts as (0, 0, 1); a zero axis gives (0, 0, 0) and
  // only the c terms stay on the diagonal.
  const Vec3 a = Normal({x, y, z});
  const double c = std::cos(radians), s = std::sin(radians), t = 1.0 - c;
  RMatrix3D r = MatrixIdentity();
  r.at(0, 0) = t * a[0] * a[0] + c;
  r.at(0, 1) = t * a[0] * a[1] + s * a[2];
  r.at(0, 2) = t * a[0] * a[2] - s * a[1];
  r.at(1, 0) = t * a[0] * a[1] - s * a[2];
  r.at(1, 1) = t * a[1] * a[1] + c;
  r.at(1, 2) = t * a[1] * a[2] + s * a[0];
  r.at(2, 0) = t * a[0] * a[2] + s * a[1];
  r.at(2, 1) = t * a[1] * a[2] - s * a[0];
  r.at(2, 2) = t * a[2] * a[2] + c;
  return r;
}

// Plain product a times b; with row vectors a's effect comes first, so TransformAdd puts its new
// matrix after the existing world.
RMatrix3D MatrixMultiply(const RMatrix3D& a, const RMatrix3D& b) {
  RMatrix3D r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
      r.at(i, j) = sum;
    }
  return r;
}

RMatrix3D MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  // The z axis points from eye to target and x is up crossed with z; if up is parallel to that
  // line the cross is zero and both x and y come out zero.
  const Vec3 zaxis = Normal(Sub(at, eye));
  const Vec3 xaxis = Normal(Cross(up, zaxis));
  const Vec3 yaxis = Cross(zaxis, xaxis);
  RMatrix3D r = MatrixIdentity();
  for (int i = 0; i < 3; ++i) {
    r.at(i, 0) = xaxis[static_cast<size_t>(i)];
    r.at(i, 1) = yaxis[static_cast<size_t>(i)];
    r.at(i, 2) = zaxis[static_cast<size_t>(i)];
  }
  // The negative dot products move the eye to the origin of view space.
  r.at(3, 0) = -Dot(xaxis, eye);
  r.at(3, 1) = -Dot(yaxis, eye);
  r.at(3, 2) = -Dot(zaxis, eye);
  return r;
}

RMatrix3D MatrixPerspectiveFovLH(double fovY, double aspect, double zNear, double zFar) {
  // Example: a 90-degree field gives tan 45 = 1, so yScale is 1, and with aspect 4/3 xScale is
  // 0.75.
  const double yScale = 1.0 / std::tan(fovY / 2.0);
  const double xScale = yScale / aspect;
  RMatrix3D r;
  r.at(0, 0) = xScale;
  r.at(1, 1) = yScale;
  // Together with row 3 this maps view depth z to zFar(z - zNear)/(zFar - zNear) divided by z, so
  // the near plane lands at 0 and the far plane at 1.
  r.at(2, 2) = zFar / (zFar - zNear);
  // Copies view z into w, which TransformPoint later divides by.
  r.at(2, 3) = 1.0;
  r.at(3, 2) = -zNear * zFar / (zFar - zNear);
  return r;
}

std::array<double, 3> TransformPoint(const RMatrix3D& m, double x, double y, double z) {
  const double v[4] = {x, y, z, 1.0};
  double out[4] = {};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) out[j] += v[k] * m.at(k, j);
  // Divides only when w is neither 0 nor 1; with w of 0 the raw, undivided coordinates come back.
  if (out[3] != 0.0 && out[3] != 1.0) return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
  return {out[0], out[1], out[2]};
}

// --- Mode and render states -----------------------------------------------

void D3DSetMode(bool on) {
  // Repeating d3d_start or d3d_end returns here, so the device is not reset again.
  if (g_Mode3D == on) return;
  g_Mode3D = on;
  // Switching mode also sets perspective and hidden-surface removal to the same value.
  g_RenderState.perspective = on;
  g_RenderState.hiddenSurfaceRemoval = on;
  // 2D drawing lies at depth 0.
  if (!on) g_DrawDepth = 0.0;
  ApplyRenderState();
  // Reset happens only when a device exists; on failure the user is told, the mode falls back to
  // 2D and the device is reset once more.
  if (Device() && !ResetDevice()) {
    platform::UI().ShowMessage("Failed to use 3D mode.");
    g_Mode3D = false;
    ResetDevice();
  }
}

// Only stores the flag; unlike the other setters here it does not call ApplyRenderState.
void D3DSetPerspective(bool on) { g_RenderState.perspective = on; }

void D3DSetHidden(bool on) {
  g_RenderState.hiddenSurfaceRemoval = on;
  ApplyRenderState();
}

void D3DSetDepth(double depth) {
  // Outside 3D mode the request is ignored and the depth stays where it was.
  if (g_Mode3D) g_DrawDepth = std::clamp(depth, -kMaxDepth, kMaxDepth);
}

void D3DSetLighting(bool on) {
  g_RenderState.lighting = on;
  ApplyRenderState();
}

void D3DSetShading(bool smooth) {
  g_RenderState.smoothShading = smooth;
  ApplyRenderState();
}

void D3DSetFog(bool on, int32_t color, double start, double end) {
  // All four fog fields are stored before a single ApplyRenderState.
  g_RenderState.fogEnabled = on;
  g_RenderState.fogColor = color;
  g_RenderState.fogStart = start;
  g_RenderState.fogEnd = end;
  ApplyRenderState();
}

void D3DSetCulling(bool on) {
  g_RenderState.culling = on;
  ApplyRenderState();
}

// --- View and projection ------------------------------------------------

namespace {

// The matrices the device gets; one that is not a number shows nothing.
void SendViewProjection(const RMatrix3D* view, const RMatrix3D* projection) {
  RMatrix3D v, p;
  auto finite = [](const RMatrix3D& m) {
    return std::all_of(m.m.begin(), m.m.end(), [](double x) { return std::isfinite(x); });
  };
  // A null pointer stays null all the way to SetViewAndProjection, so D3DSetProjection hands over
  // a view matrix and no projection.
  if (view) v = finite(*view) ? *view : RMatrix3D{};
  if (projection) p = finite(*projection) ? *projection : RMatrix3D{};
  SetViewAndProjection(view ? v.m.data() : nullptr, projection ? p.m.data() : nullptr);
}

}  // namespace

void D3DSetProjection(const Vec3& from, const Vec3& to, const Vec3& up) {
  const RMatrix3D view = MatrixLookAtLH(from, to, up);
  SendViewProjection(&view, nullptr);
}

void D3DSetProjectionExt(const Vec3& from, const Vec3& to, const Vec3& up, double angle, double aspect,
                         double zNear, double zFar) {
  const RMatrix3D view = MatrixLookAtLH(from, to, up);
  // The angle arrives in degrees and is converted here.
  const RMatrix3D projection = MatrixPerspectiveFovLH(angle * kRadian, aspect, zNear, zFar);
  SendViewProjection(&view, &projection);
}

void D3DSetProjectionOrtho(double x, double y, double w, double h, double angle) {
  // Ortho and perspective differ only in the final argument passed to SetViewTransformOf.
  SetViewTransformOf(x, y, w, h, angle, false);
}

void D3DSetProjectionPerspective(double x, double y, double w, double h, double angle) {
  SetViewTransformOf(x, y, w, h, angle, true);
}

// --- World transform and its stack ----------------------------------------

const RMatrix3D& WorldMatrix() { return State().world; }

void TransformSet(const RMatrix3D& m) {
  // The device sees the new world at once, before any later drawing.
  State().world = m;
  SendWorld();
}

// Example: set translation (10, 0, 0), then add scaling 2: the point (1, 0, 0) becomes (11, 0, 0),
// then (22, 0, 0).
void TransformAdd(const RMatrix3D& m) { TransformSet(MatrixMultiply(State().world, m)); }

RMatrix3D RotationOfDegrees(int axis, double degrees) {
  // The angle is negated, so positive degrees turn the other way from PlaneRotation: 90 degrees
  // about Z sends (1, 0, 0) to (0, -1, 0).
  const double r = -degrees * kRadian;
  switch (axis) {
    case 0: return MatrixRotationX(r);
    case 1: return MatrixRotationY(r);
    // Any axis other than 0 or 1 rotates about Z.
    default: return MatrixRotationZ(r);
  }
}

RMatrix3D RotationAxisOfDegrees(double x, double y, double z, double degrees) {
  return MatrixRotationAxis(x, y, z, -degrees * kRadian);
}

bool TransformStackPush() {
  R3DState& st = State();
  // Refuses once the stack holds kTransformStackSize matrices; a push copies the world and leaves
  // it unchanged.
  if (st.stack.size() >= kTransformStackSize) return false;
  st.stack.push_back(st.world);
  return true;
}

bool TransformStackPop() {
  R3DState& st = State();
  if (st.stack.empty()) return false;
  // The copy is taken before pop_back, which would otherwise destroy the matrix TransformSet
  // needs.
  const RMatrix3D top = st.stack.back();
  st.stack.pop_back();
  TransformSet(top);
  return true;
}

bool TransformStackTop() {
  R3DState& st = State();
  if (st.stack.empty()) return false;
  // Restores the saved world but keeps it on the stack, unlike pop.
  TransformSet(st.stack.back());
  return true;
}

bool TransformStackDiscard() {
  R3DState& st = State();
  if (st.stack.empty()) return false;
  // Drops the saved matrix without touching the current world.
  st.stack.pop_back();
  return true;
}

bool TransformStackEmpty() { return State().stack.empty(); }
// The world matrix itself is kept.
void TransformStackClear() { State().stack.clear(); }
size_t TransformStackSize() { return State().stack.size(); }

// --- Lights ---------------------------------------------------------------

void LightDefineDirection(int32_t index, double dx, double dy, double dz, int32_t color) {
  // operator[] creates a disabled entry for a new index; only `light` is reassigned, so an already
  // enabled light stays enabled and is resent with its new settings.
  platform::GfxLight& l = State().lights[index].light;
  l = platform::GfxLight{};
  SetColor(l, color);
  l.x = static_cast<float>(dx);
  l.y = static_cast<float>(dy);
  l.z = static_cast<float>(dz);
  SendLights();
}

void LightDefinePoint(int32_t index, double x, double y, double z, double range, int32_t color) {
  platform::GfxLight& l = State().lights[index].light;
  l = platform::GfxLight{};
  l.point = true;
  SetColor(l, color);
  l.x = static_cast<float>(x);
  l.y = static_cast<float>(y);
  l.z = static_cast<float>(z);
  l.range = static_cast<float>(range);
  // Example: range 200 gives attenuation 0.02; a range of 0 or below gives 0.
  l.attenuation = range > 0 ? static_cast<float>(4.0 / range) : 0.0f;
  SendLights();
}

void LightEnable(int32_t index, bool on) {
  R3DState& st = State();
  auto it = st.lights.find(index);
  if (it == st.lights.end()) {
    // Disabling a light that was never defined does nothing and sends nothing.
    if (!on) return;
    // A light never defined is the classic default: white, along +z.
    RLight fresh;
    fresh.light.red = fresh.light.green = fresh.light.blue = 1.0f;
    fresh.light.z = 1.0f;
    it = st.lights.emplace(index, fresh).first;
  }
  if (on && !it->second.enabled) {
    // The limit is checked only when switching a currently disabled light on; at kMaxActiveLights
    // the request returns quietly, leaving any freshly created default entry disabled.
    const auto active = std::count_if(st.lights.begin(), st.lights.end(), [](const auto& e) { return e.second.enabled; });
    if (static_cast<size_t>(active) >= kMaxActiveLights) return;
  }
  // Re-enabling an enabled light or disabling any light skips the count and always succeeds.
  it->second.enabled = on;
  SendLights();
}

std::vector<platform::GfxLight> ActiveLights() {
  std::vector<platform::GfxLight> out;
  // Map order means lights reach the device sorted by index.
  for (const auto& [index, l] : State().lights)
    if (l.enabled) out.push_back(l.light);
  return out;
}

// --- Primitives -------------------------------------------------------------

void Set3DRecorder(std::vector<RPrimitive3D>* recorder) { State().recorder = recorder; }

void Primitive3DBegin(int32_t kind, int32_t texture) {
  R3DState& st = State();
  // The kind is not checked here; Primitive3DEnd rejects a bad one.
  st.kind = kind;
  st.texture = texture;
  st.vertices.clear();
}

void Primitive3DVertex(double x, double y, double z, double nx, double ny, double nz, uint32_t color, double u,
                       double v) {
  R3DState& st = State();
  // Vertices past kMax3DVertices are dropped without notice; the primitive still draws with the
  // first ones.
  if (st.vertices.size() >= static_cast<size_t>(kMax3DVertices)) return;
  auto f = [](double d) { return static_cast<float>(d); };
  // Field order is position, normal, colour, then texture coordinates.
  st.vertices.push_back({f(x), f(y), f(z), f(nx), f(ny), f(nz), color, f(u), f(v)});
}

void Primitive3DEnd() {
  // Script kind k maps to entry k - 1: 1 gives Points, 4 Triangles, 5 TriangleStrip and 6
  // TriangleFan.
  static constexpr platform::Primitive kKinds[] = {
      platform::Primitive::Points,    platform::Primitive::Lines,         platform::Primitive::LineStrip,
      platform::Primitive::Triangles, platform::Primitive::TriangleStrip, platform::Primitive::TriangleFan};
  R3DState& st = State();
  // The vertices are not cleared at the end, so they stay until the next begin.
  if (st.kind < 1 || st.kind > 6 || st.vertices.empty()) return;
  const platform::Primitive kind = kKinds[st.kind - 1];
  if (st.recorder) {
    // The vertices are copied into the recording together with the current texture-repeat setting;
    // the finiteness check below does not apply on this path.
    st.recorder->push_back({kind, st.texture, g_RenderState.textureRepeat, st.vertices});
    return;
  }
  platform::IGraphicsDevice* d = Device();
  if (!d) return;
  // One position that is not finite drops the whole primitive; normals and texture coordinates are
  // not checked.
  for (const platform::GfxVertex3D& v : st.vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
  platform::RenderState state = QuadRenderState();
  state.wrap = g_RenderState.textureRepeat;
  d->SetState(state);
  const RTexture* t = GetTexture(st.texture);
  // A texture id that GetTexture cannot resolve draws with handle 0.
  d->SetTexture(t ? t->handle : 0);
  d->Draw3D(kind, st.vertices.data(), st.vertices.size());
  // The texture is unbound afterwards so later drawing does not inherit it.
  d->SetTexture(0);
}

// --- Shapes -----------------------------------------------------------------

namespace {

// Script kinds for a triangle fan and a triangle strip, matching entries 6 and 5 of kKinds.
constexpr int32_t kFan = 6;
constexpr int32_t kStrip = 5;

// Texture repeat is on while a shape draws.
class CRepeat {
public:
  // Saves the flag and restores it when the shape returns, on any return path, so every shape's
  // Primitive3DEnd records or sets wrapping while the caller's setting survives.
  CRepeat() : saved_(g_RenderState.textureRepeat) { g_RenderState.textureRepeat = true; }
  ~CRepeat() { g_RenderState.textureRepeat = saved_; }
  CRepeat(const CRepeat&) = delete;
  CRepeat& operator=(const CRepeat&) = delete;

private:
  bool saved_;
};

void Vertex(double x, double y, double z, double nx, double ny, double nz, double u, double v) {
  // Every shape vertex takes the current draw colour.
  Primitive3DVertex(x, y, z, nx, ny, nz, DrawColor(), u, v);
}

// Example: 1 becomes 3 and 500 becomes 128.
int32_t ClampSteps(int32_t steps) { return std::clamp(steps, 3, 128); }

// The rim of a cylinder or cone: steps + 1 points, the last on the first.
struct RRim {
  std::vector<double> cos, sin;
  explicit RRim(int32_t steps) {
    for (int32_t i = 0; i <= steps; ++i) {
      // Point i = steps lies at a full turn, matching point 0 up to rounding, so strips and fans
      // close.
      const double a = 2.0 * std::numbers::pi * i / steps;
      cos.push_back(std::cos(a));
      sin.push_back(std::sin(a));
    }
  }
};

void RoundShape(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
                double vrepeat, bool closed, int32_t steps, bool cone) {
  CRepeat repeat;
  steps = ClampSteps(steps);
  const RRim rim(steps);
  // Centre and half-extents of the box the round shape fills; z2 is the top and z1 the bottom.
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  const auto n = static_cast<size_t>(steps);
  // A cone has no top cap because its top is the single centre point.
  if (closed && !cone) {
    Primitive3DBegin(kFan, texture);
    Vertex(cx, cy, z2, 0, 0, 1, 0, vrepeat);
    // Every top-cap vertex gets the same texture coordinate (0, vrepeat).
    for (size_t i = 0; i <= n; ++i) Vertex(cx + rim.cos[i] * rx, cy + rim.sin[i] * ry, z2, 0, 0, 1, 0, vrepeat);
    Primitive3DEnd();
  }
  Primitive3DBegin(kStrip, texture);
  for (size_t i = 0; i <= n; ++i) {
    // Example: steps 4 and hrepeat 2 give u = 0, 0.5, 1, 1.5, 2 around the rim.
    const double u = static_cast<double>(i) * hrepeat / steps;
    const double px = cx + rim.cos[i] * rx, py = cy + rim.sin[i] * ry;
    // For a cone every top vertex sits on the centre, so the strip narrows to an apex.
    if (cone)
      Vertex(cx, cy, z2, 0, 0, 1, u, vrepeat);
    else
      Vertex(px, py, z2, rim.cos[i], rim.sin[i], 0, u, vrepeat);
    Vertex(px, py, z1, rim.cos[i], rim.sin[i], 0, u, 0);
  }
  Primitive3DEnd();
  if (closed) {
    Primitive3DBegin(kFan, texture);
    Vertex(cx, cy, z1, 0, 0, -1, 0, 0);
    // Counts i from n down to 0, walking the rim backwards for the opposite winding to the top
    // cap.
    for (size_t i = n + 1; i-- > 0;) Vertex(cx + rim.cos[i] * rx, cy + rim.sin[i] * ry, z1, 0, 0, -1, 0, 0);
    Primitive3DEnd();
  }
}

}  // namespace

void DrawBlock(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
               double vrepeat) {
  CRepeat repeat;
  const double h = hrepeat, v = vrepeat;
  // Each face is its own four-vertex fan with one normal for all four corners.
  auto face = [&](const double (&p)[4][3], double nx, double ny, double nz, const double (&uv)[4][2]) {
    Primitive3DBegin(kFan, texture);
    for (int i = 0; i < 4; ++i) Vertex(p[i][0], p[i][1], p[i][2], nx, ny, nz, uv[i][0], uv[i][1]);
    Primitive3DEnd();
  };
  // Bottom at z1 faces -z and top at z2 faces +z; the four sides follow at y2, x2, y1 and x1, all
  // sharing one set of texture coordinates.
  face({{x1, y1, z1}, {x1, y2, z1}, {x2, y2, z1}, {x2, y1, z1}}, 0, 0, -1, {{0, 0}, {0, v}, {h, v}, {h, 0}});
  face({{x1, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}}, 0, 0, 1, {{0, 0}, {h, 0}, {h, v}, {0, v}});
  const double side[4][2] = {{0, 0}, {0, v}, {h, v}, {h, 0}};
  face({{x1, y2, z1}, {x1, y2, z2}, {x2, y2, z2}, {x2, y2, z1}}, 0, 1, 0, side);
  face({{x2, y2, z1}, {x2, y2, z2}, {x2, y1, z2}, {x2, y1, z1}}, 1, 0, 0, side);
  face({{x2, y1, z1}, {x2, y1, z2}, {x1, y1, z2}, {x1, y1, z1}}, 0, -1, 0, side);
  face({{x1, y1, z1}, {x1, y1, z2}, {x1, y2, z2}, {x1, y2, z1}}, -1, 0, 0, side);
}

void DrawCylinder(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
                  double vrepeat, bool closed, int32_t steps) {
  RoundShape(x1, y1, z1, x2, y2, z2, texture, hrepeat, vrepeat, closed, steps, false);
}

void DrawCone(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
              double vrepeat, bool closed, int32_t steps) {
  RoundShape(x1, y1, z1, x2, y2, z2, texture, hrepeat, vrepeat, closed, steps, true);
}

void DrawEllipsoid(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
                   double vrepeat, int32_t steps) {
  CRepeat repeat;
  steps = ClampSteps(steps);
  // Example: steps 24 gives 12 rings and steps 3 gives 2.
  const int32_t rings = (steps + 1) / 2;
  const RRim rim(steps);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, cz = (z1 + z2) / 2;
  const double rx = (x2 - x1) / 2, ry = (y2 - y1) / 2, rz = (z2 - z1) / 2;
  for (int32_t r = 0; r < rings; ++r) {
    // Each ring is a band between two polar angles from 0 to pi, drawn as its own strip.
    const double phi[2] = {r * std::numbers::pi / rings, (r + 1) * std::numbers::pi / rings};
    const double tv[2] = {r * vrepeat / rings, (r + 1) * vrepeat / rings};
    Primitive3DBegin(kStrip, texture);
    for (size_t i = 0; i <= static_cast<size_t>(steps); ++i) {
      const double u = static_cast<double>(i) * hrepeat / steps;
      for (int k = 0; k < 2; ++k) {
        const double s = std::sin(phi[k]), c = std::cos(phi[k]);
        // The unit-sphere normal (s·cos, s·sin, c) is scaled by the three radii to place the
        // vertex.
        const double nx = s * rim.cos[i], ny = s * rim.sin[i];
        Vertex(cx + nx * rx, cy + ny * ry, cz + c * rz, nx, ny, c, u, tv[k]);
      }
    }
    Primitive3DEnd();
  }
}

void DrawWall(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
              double vrepeat) {
  // Only the horizontal length counts; a wall whose ends share x and y returns before drawing
  // anything.
  const double length = std::hypot(x2 - x1, y2 - y1);
  if (length == 0.0) return;
  CRepeat repeat;
  // Perpendicular in the x-y plane: a wall running along +x, (0, 0) to (1, 0), faces (0, -1).
  const double nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
  Primitive3DBegin(kFan, texture);
  Vertex(x1, y1, z1, nx, ny, 0, 0, 0);
  Vertex(x2, y2, z1, nx, ny, 0, hrepeat, 0);
  Vertex(x2, y2, z2, nx, ny, 0, hrepeat, vrepeat);
  Vertex(x1, y1, z2, nx, ny, 0, 0, vrepeat);
  Primitive3DEnd();
}

void DrawFloor(double x1, double y1, double z1, double x2, double y2, double z2, int32_t texture, double hrepeat,
               double vrepeat) {
  CRepeat repeat;
  Primitive3DBegin(kFan, texture);
  // The x1 edge is at height z1 and the x2 edge at z2, so the floor slopes along x while its
  // normal stays +z.
  Vertex(x1, y1, z1, 0, 0, 1, 0, 0);
  Vertex(x1, y2, z1, 0, 0, 1, 0, vrepeat);
  Vertex(x2, y2, z2, 0, 0, 1, hrepeat, vrepeat);
  Vertex(x2, y1, z2, 0, 0, 1, hrepeat, 0);
  Primitive3DEnd();
}

// --- Device state -----------------------------------------------------------

void Apply3DDeviceState() {
  // Resends the saved world and lights, for example after the device has been replaced.
  SendWorld();
  SendLights();
}

void Reset3DDeviceState() {
  // Forgets every light and the world matrix but keeps the transform stack and the primitive
  // buffer.
  State().world = MatrixIdentity();
  State().lights.clear();
  Apply3DDeviceState();
}

void Reset3DState() {
  // Replaces everything at once, the stack, lights, buffer and recorder pointer included.
  State() = R3DState{};
  const bool wasOn = g_Mode3D;
  g_Mode3D = false;
  g_DrawDepth = 0.0;
  if (platform::IGraphicsDevice* d = Device()) {
    // The depth buffer is turned off only when 3D was on and a device exists; unlike D3DSetMode
    // there is no device reset here.
    if (wasOn) d->SetDepthBuffer(false);
    ApplyRenderState();
  }
}
