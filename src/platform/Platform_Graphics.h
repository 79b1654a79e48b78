// The drawing device and the game window, in place of the Direct3D device
// and the Win32 game window the engine was designed around.
//
// The engine relies on these promises:
// - One device exists at a time; it owns the game window and one OpenGL
//   context. The windowed back-end shows a real window; the headless one is
//   the same code on SDL's offscreen driver, so drawing and reading pixels
//   are real there too. Everything runs on the game's one thread.
// - Every render target (the back buffer and each render-target texture)
//   stores its top row first; coordinates are in pixels, y downward, and
//   pixel (i, j) is sampled at (i, j), as the engine's geometry expects.
// - The back buffer has the desktop's size and keeps its content between
//   presents. A present copies a rectangle of it, scaled, into a rectangle
//   of the window; the rest of the window keeps what it showed.
// - Consecutive draws of the same class (triangles and quads, lines and
//   line strips, points) with the same texture, state, target, viewport
//   and transform go to the GPU as one draw call; the picture is the same
//   as drawing them one by one.
// - Colours are 0xAARRGGBB words, texels too.
// - 3D drawing reproduces the classic fixed-function pipeline: a world
//   matrix applied to every vertex before the view x projection, a 16-bit
//   depth buffer on the back buffer only (render-target textures never
//   have one, so there the depth test always passes), an alpha test that
//   drops fully transparent pixels, per-vertex diffuse lighting from up to
//   eight lights with the vertex colour as the material, linear per-pixel
//   fog, culling and flat or smooth shading. All of it is off by default,
//   so image drawing sees none of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One vertex of image drawing: position, diffuse colour, texture pair.
struct GfxVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(GfxVertex) == 24);

// One vertex of 3D drawing: position, normal, diffuse colour, texture pair.
struct GfxVertex3D {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(GfxVertex3D) == 36);

// A light of the fixed-function lighting, in world coordinates. A
// directional light shines along (x, y, z); a point light sits at (x, y, z)
// and reaches `range`, weakened by 1 / (1 + attenuation x distance).
struct GfxLight {
  bool point = false;
  float red = 0, green = 0, blue = 0;  // diffuse colour, 0 ... 1
  float x = 0, y = 0, z = 0;
  float range = 0;
  float attenuation = 0;
  bool operator==(const GfxLight&) const = default;
};

enum class Primitive { Points, Lines, LineStrip, Triangles, TriangleStrip, TriangleFan };

struct GfxRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const GfxRect&) const = default;
};

struct DisplayMode {
  int width = 0, height = 0, bitsPerPixel = 0, frequency = 0;
};

// The fixed-function state that image drawing uses. The blend factors are
// the classic codes (1 zero, 2 one, 3 source colour ... 13 both inverse
// source alpha).
struct RenderState {
  bool linearFilter = true;
  bool modulate = true;  // texel x vertex colour; false: texel only
  bool wrap = false;     // repeat the texture; false: clamp to its edge
  bool alphaBlend = true;
  int srcBlend = 5;
  int dstBlend = 6;
  // The 3D states. The depth test (less or equal, with depth writes) comes
  // with the alpha test that keeps only pixels of alpha above 0.
  bool depthTest = false;
  bool lighting = false;
  bool smoothShading = true;  // false: each triangle takes the colour of its provoking vertex, as the classic device
  bool cullCounterClockwise = false;  // faces counter-clockwise on the screen are not drawn
  bool fog = false;
  uint32_t fogColor = 0;
  // Linear fog from start to end: in eye distance under a perspective
  // projection, in device depth 0 ... 1 under an orthographic one.
  float fogStart = 0.0f;
  float fogEnd = 1.0f;
  bool operator==(const RenderState&) const = default;
};

// How the game window looks.
struct WindowStyle {
  bool fullScreen = false;
  bool border = true;
  bool captionButtons = true;
  bool sizeable = true;
  bool stayOnTop = false;
};

// The mouse cursor shapes of the window system; the engine maps the
// game's cursor codes onto them.
enum class CursorShape {
  None,
  Arrow,
  Cross,
  Beam,
  SizeNESW,
  SizeNS,
  SizeNWSE,
  SizeWE,
  Wait,
  WaitArrow,  // the arrow with a busy sign
  No,
  Hand,
  SizeAll,
};

// Window-system news the engine reacts to, gathered since the last call.
struct WindowNews {
  bool resized = false;
  bool exposed = false;
};

class IGraphicsDevice {
public:
  virtual ~IGraphicsDevice() = default;

  // The game window. Client rectangles are in screen pixels; sizes and
  // positions beyond what the window system can show are cut to it.
  virtual void ApplyWindowStyle(const WindowStyle& style, const GfxRect& client) = 0;
  // The client area's screen position and size.
  virtual GfxRect ClientRect() const = 0;
  // Outer size minus client size in windowed mode.
  virtual void BorderSize(int& width, int& height) const = 0;
  virtual void ShowWindow(bool visible) = 0;
  virtual void SetCaption(const std::string& utf8) = 0;
  // The cursor over the game window; None hides it.
  virtual void SetCursor(CursorShape shape) = 0;
  // Moves the system mouse to a point relative to the client area (which
  // may lie outside it). Headless there is no system mouse: nothing moves,
  // and the engine keeps the position itself.
  virtual void WarpMouse(int x, int y) = 0;
  // The system mouse on the desktop, wherever it is. False when the window
  // system cannot tell, as headless, where the only mouse is the one the
  // engine keeps from the input messages.
  virtual bool DesktopMousePosition(int& x, int& y) const = 0;
  // The smallest client size the user may resize the window to.
  virtual void SetMinimumClientSize(int width, int height) = 0;
  virtual bool HasFocus() const = 0;
  virtual WindowNews TakeWindowNews() = 0;

  // Display modes of the screen the window is on.
  virtual bool CurrentDisplayMode(DisplayMode& out) const = 0;
  // Entries of `request` that are 0 or less stay as they are. With
  // `testOnly` only answers whether the mode could be set. A set mode makes
  // the window full screen in that mode.
  virtual bool SetDisplayMode(const DisplayMode& request, bool testOnly) = 0;
  virtual void RestoreDisplayMode() = 0;

  // Textures: handle 0 is none (and the back buffer for target calls).
  virtual int CreateTexture(int width, int height, bool renderTarget) = 0;
  // A texture made holding width x height pixels (0xAARRGGBB, rows top
  // first) in one step; 0 when it cannot be made.
  virtual int CreateFilledTexture(int width, int height, const uint32_t* pixels) = 0;
  virtual void DeleteTexture(int texture) = 0;
  // Replaces a rectangle of texels; `pixels` holds w x h words, rows top first.
  virtual bool UploadTexture(int texture, const GfxRect& rect, const uint32_t* pixels) = 0;
  // Reads a rectangle of a target (0: the back buffer, whose alpha reads as
  // opaque) into w x h words, rows top first. False when it cannot be read.
  virtual bool ReadPixels(int target, const GfxRect& rect, std::vector<uint32_t>& out) = 0;
  // Copies a rectangle between render-target textures, without blending.
  virtual bool CopyTexture(int dest, int x, int y, int source, const GfxRect& rect) = 0;

  // Drawing.
  virtual bool SetRenderTarget(int texture) = 0;
  virtual void SetViewport(const GfxRect& rect) = 0;
  // The view x projection matrix, 16 floats column by column, clip depth 0..1.
  virtual void SetTransform(const float* matrix) = 0;
  virtual void SetState(const RenderState& state) = 0;
  virtual void SetTexture(int texture) = 0;
  virtual void Draw(Primitive kind, const GfxVertex* vertices, size_t count) = 0;
  // Quads of four vertices each: top-left, top-right, bottom-right, bottom-left.
  virtual void DrawQuads(const GfxVertex* vertices, size_t quadCount) = 0;
  // Fills the viewport of the current target; on the back buffer with a
  // depth buffer also sets the depth there to 1.
  virtual void Clear(uint32_t argb) = 0;
  // Sets the depth within the viewport to 1 (the farthest); nothing without
  // a depth buffer.
  virtual void ClearDepth() = 0;
  // Gives the back buffer a 16-bit depth buffer, cleared to 1, or takes it
  // away. False when it cannot be made.
  virtual bool SetDepthBuffer(bool on) = 0;
  // The world matrix applied to every vertex before the view x projection,
  // 16 floats column by column; identity when the device is created.
  virtual void SetWorld(const float* matrix) = 0;
  // The lights in use (at most eight are taken), in world coordinates.
  virtual void SetLights(const GfxLight* lights, size_t count) = 0;
  // Draws 3D vertices with the current state and texture. Not batched: the
  // primitive goes to the GPU as it is, so that flat shading takes the
  // colour of the vertex the classic device takes.
  virtual void Draw3D(Primitive kind, const GfxVertex3D* vertices, size_t count) = 0;
  // Sends whatever is batched to the GPU.
  virtual void Flush() = 0;
  // With batching off every draw goes to the GPU at once, as it comes (the
  // reference that batched drawing must match pixel for pixel).
  virtual void SetBatching(bool on) = 0;
  // Draw calls issued since the device was created.
  virtual uint64_t DrawCalls() const = 0;

  // Presenting. The source is a rectangle of the back buffer, the
  // destination one of the window's client area.
  virtual bool Present(const GfxRect& source, const GfxRect& dest) = 0;
  // Fills a rectangle of the window's client area (the area around the
  // drawing) and shows the window.
  virtual void FillWindow(const GfxRect& rect, uint32_t rgb) = 0;
  // What the window's client area shows now.
  virtual bool ReadWindow(std::vector<uint32_t>& out, int& width, int& height) = 0;
  // Waits for the vertical blank at every buffer swap.
  virtual void SetSwapInterval(bool sync) = 0;
  // The display's refresh rate in Hz (60 when unknown).
  virtual int RefreshRate() const = 0;
  virtual int BackBufferWidth() const = 0;
  virtual int BackBufferHeight() const = 0;
  // A number that names the game window to the desktop (the X11 window id
  // where there is one, otherwise the window's number within this
  // process); 0 when there is no window.
  virtual uint64_t WindowHandle() const { return 0; }
};

enum class DeviceFailure { None, NoVideo, NoContext, NoDisplayMode, NoSurfaces };

// Opens the game window (hidden until the first style is applied) with an
// OpenGL 3.3 context. Headless uses SDL's offscreen driver.
// The texts of the device's vertex and fragment shaders; each program
// compiles them after a "#version 330 core" line and its defines. The
// start-up benchmark's plain program compiles the same.
const char* VertexShaderText();
const char* FragmentShaderText();

std::unique_ptr<IGraphicsDevice> CreateGraphicsDevice(bool headless, int clientWidth, int clientHeight,
                                                      DeviceFailure& failure);

}  // namespace platform
