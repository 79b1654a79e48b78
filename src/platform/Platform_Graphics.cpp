// The drawing device on OpenGL 3.3 core (through libepoxy) in an SDL2 window.
#include "platform/Platform_Graphics.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

namespace platform {

// In Platform_Desktop.cpp, which keeps the window system's headers away
// from this file.
uint64_t NativeWindowHandle(SDL_Window* window);

namespace {

// Reproduces the fixed-function pipeline: the world and the view x
// projection transforms, per-vertex diffuse lighting, and the texture stage
// (modulate or select, with a texture or the diffuse colour alone), the
// alpha test and linear fog per pixel. Clip space is flipped so that row 0
// of every target is the top, and shifted half a pixel so that pixel
// centres lie on whole coordinates. Each combination of the switches is
// its own program (compiled when first used), so that no pixel pays for a
// branch it does not take.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec3 normal;  // (0, 0, 0) for image vertices, which have none
uniform mat4 transform;
#ifdef WORLD
uniform mat4 world;
#endif
uniform vec2 pixel;  // 1 / viewport size
#ifdef FLAT
flat out vec4 vColor;
#else
out vec4 vColor;
#endif
out vec2 vUv;
#ifdef FOG
out float vEyeDepth;
#endif
#ifdef LIGHTING
uniform mat3 normalMatrix;  // inverse transpose of the world's 3 x 3 part
uniform int lightCount;
uniform vec4 lightPlace[8];  // direction (w 0) or position (w 1)
uniform vec4 lightColor[8];  // diffuse colour; range in alpha
uniform float lightAttenuation[8];

// The classic lighting with the vertex colour as diffuse material and no
// ambient, specular or emissive part. Normals are not renormalised after
// the transform, as the classic device does not by default.
vec3 Lit(vec3 worldPosition) {
  vec3 n = normalMatrix * normal;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < lightCount; ++i) {
    vec3 l;
    float weight = 1.0;
    if (lightPlace[i].w == 0.0) {
      float len = length(lightPlace[i].xyz);
      if (len == 0.0) continue;
      l = -lightPlace[i].xyz / len;
    } else {
      vec3 d = lightPlace[i].xyz - worldPosition;
      float dist = length(d);
      if (dist > lightColor[i].a) continue;
      l = dist > 0.0 ? d / dist : vec3(0.0);
      weight = 1.0 / (1.0 + lightAttenuation[i] * dist);
    }
    sum += lightColor[i].rgb * (max(dot(n, l), 0.0) * weight);
  }
  return clamp(color.rgb * sum, 0.0, 1.0);
}
#endif
void main() {
#ifdef WORLD
  vec4 w = world * vec4(position, 1.0);
#else
  vec4 w = vec4(position, 1.0);  // the identity world
#endif
  vec4 p = transform * w;
#ifdef FOG
  vEyeDepth = p.w;
#endif
  p.y = -p.y;
  p.xy += pixel * p.w;
#ifndef ZERO_TO_ONE
  p.z = p.z * 2.0 - p.w;
#endif
  gl_Position = p;
#ifdef LIGHTING
  vColor = vec4(Lit(w.xyz), color.a);
#else
  vColor = color;
#endif
  vUv = uv;
}
)";

constexpr const char* kFragmentShader = R"(
#ifdef FLAT
flat in vec4 vColor;
#else
in vec4 vColor;
#endif
in vec2 vUv;
#ifdef FOG
in float vEyeDepth;
#endif
uniform sampler2D image;
uniform vec4 fogColor;
uniform vec3 fog;  // start, end, 1 when the distance is the eye depth (0: device depth)
out vec4 fragColor;
void main() {
#if STAGE == 0
  vec4 c = vColor;
#elif STAGE == 1
  vec4 c = texture(image, vUv) * vColor;
#else
  vec4 c = texture(image, vUv);
#endif
#ifdef ALPHA_TEST
  // Only alpha above 0 as the 8-bit value it stands for passes.
  if (c.a < 0.5 / 255.0) discard;
#endif
#ifdef FOG
  float d = fog.z > 0.5 ? vEyeDepth : gl_FragCoord.z;
  float span = fog.y - fog.x;
  float f = span != 0.0 ? clamp((fog.y - d) / span, 0.0, 1.0) : (d <= fog.y ? 1.0 : 0.0);
  c.rgb = mix(fogColor.rgb, c.rgb, f);
#endif
  fragColor = c;
}
)";

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

GLenum BlendFactor(int code) {
  switch (code) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum PrimitiveMode(Primitive kind) {
  switch (kind) {
    case Primitive::Points: return GL_POINTS;
    case Primitive::Lines: return GL_LINES;
    case Primitive::LineStrip: return GL_LINE_STRIP;
    case Primitive::Triangles: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

struct Texture {
  GLuint id = 0;
  GLuint framebuffer = 0;  // render targets only
  int width = 0;
  int height = 0;
};

GLuint CompileShader(GLenum kind, const std::string& header, const char* source) {
  GLuint s = glCreateShader(kind);
  const char* parts[2] = {header.c_str(), source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

class CGLDevice final : public IGraphicsDevice {
public:
  ~CGLDevice() override {
    // After SDL has been shut down (a device left to the end of the
    // program) the window and the context are already gone.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (window_) SDL_DelEventWatch(&CGLDevice::Watch, this);
    if (context_) {
      SDL_GL_MakeCurrent(window_, context_);
      for (auto& [handle, t] : textures_) {
        if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteTextures(1, &t.id);
      }
      GLuint fbs[3] = {backFramebuffer_, canvasFramebuffer_, stageFramebuffer_};
      glDeleteFramebuffers(3, fbs);
      GLuint texs[3] = {backTexture_, canvasTexture_, stageTexture_};
      glDeleteTextures(3, texs);
      glDeleteBuffers(1, &vertexBuffer_);
      glDeleteBuffers(1, &indexBuffer_);
      glDeleteBuffers(1, &mixedIndexBuffer_);
      glDeleteVertexArrays(1, &vertexArray_);
      glDeleteSamplers(4, samplers_);
      for (const auto& [key, p] : programs_) glDeleteProgram(p.id);
      glDeleteBuffers(1, &vertexBuffer3D_);
      glDeleteVertexArrays(1, &vertexArray3D_);
      if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    for (SDL_Cursor* c : cursors_)
      if (c) SDL_FreeCursor(c);
    if (modeChanged_) RestoreDisplayMode();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  DeviceFailure Open(bool headless, int width, int height) {
    headless_ = headless;
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Interrupts are the runner's to handle (platform::CatchInterrupts).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return DeviceFailure::NoVideo;
    videoStarted_ = true;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return DeviceFailure::NoDisplayMode;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    window_ = SDL_CreateWindow("Korvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, width),
                               std::max(1, height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) return DeviceFailure::NoContext;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return DeviceFailure::NoContext;
    SDL_AddEventWatch(&CGLDevice::Watch, this);
    if (epoxy_gl_version() < 33) return DeviceFailure::NoContext;
    if (!BuildPipeline()) return DeviceFailure::NoContext;
    backWidth_ = desktop.w;
    backHeight_ = desktop.h;
    // The texture starts as large as the window; drawing further out
    // makes it grow (HoldBack).
    heldWidth_ = std::clamp(width, 1, backWidth_);
    heldHeight_ = std::clamp(height, 1, backHeight_);
    if (!MakeTarget(heldWidth_, heldHeight_, backTexture_, backFramebuffer_)) return DeviceFailure::NoSurfaces;
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    glViewport(0, 0, backWidth_, backHeight_);
    ClearBound(beyond_, false);
    ResizeCanvas();
    SetSwapInterval(false);
    ApplyState();
    return DeviceFailure::None;
  }

  // -- the window --------------------------------------------------------

  void ApplyWindowStyle(const WindowStyle& style, const GfxRect& client) override {
    Current();
    Flush();
    if (style.fullScreen) {
      SDL_SetWindowFullscreen(window_, modeChanged_ ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowBordered(window_, style.border ? SDL_TRUE : SDL_FALSE);
      SDL_SetWindowResizable(window_, style.border && style.sizeable ? SDL_TRUE : SDL_FALSE);
      int maxW = 0, maxH = 0;
      LargestClientSize(maxW, maxH);
      SDL_SetWindowSize(window_, std::clamp(client.w, 1, maxW), std::clamp(client.h, 1, maxH));
      SDL_SetWindowPosition(window_, ClampCoordinate(client.x), ClampCoordinate(client.y));
    }
    SDL_SetWindowAlwaysOnTop(window_, style.stayOnTop ? SDL_TRUE : SDL_FALSE);
    fullScreen_ = style.fullScreen;
    ResizeCanvas();
  }

  GfxRect ClientRect() const override {
    GfxRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GL_GetDrawableSize(window_, &r.w, &r.h);
    return r;
  }

  void BorderSize(int& width, int& height) const override {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      width = left + right;
      height = top + bottom;
    }
  }

  void ShowWindow(bool visible) override {
    if (visible)
      SDL_ShowWindow(window_);
    else
      SDL_HideWindow(window_);
  }

  void SetCaption(const std::string& utf8) override { SDL_SetWindowTitle(window_, utf8.c_str()); }

  void SetCursor(CursorShape shape) override {
    if (shape == CursorShape::None) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    const auto index = static_cast<size_t>(shape);
    SDL_Cursor* cursor = nullptr;
    if (index < std::size(cursors_)) {
      if (!cursors_[index]) cursors_[index] = SDL_CreateSystemCursor(SystemCursor(shape));
      cursor = cursors_[index];
    }
    // A shape the window system lacks shows its default cursor.
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
  }

  void WarpMouse(int x, int y) override {
    if (headless_) return;
    SDL_WarpMouseInWindow(window_, ClampCoordinate(x), ClampCoordinate(y));
  }

  bool DesktopMousePosition(int& x, int& y) const override {
    if (headless_) return false;
    SDL_GetGlobalMouseState(&x, &y);
    return true;
  }
  void SetMinimumClientSize(int width, int height) override {
    int maxW = 0, maxH = 0;
    LargestClientSize(maxW, maxH);
    SDL_SetWindowMinimumSize(window_, std::clamp(width, 1, maxW), std::clamp(height, 1, maxH));
  }
  uint64_t WindowHandle() const override { return window_ ? NativeWindowHandle(window_) : 0; }

  bool HasFocus() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

  WindowNews TakeWindowNews() override {
    SDL_PumpEvents();
    WindowNews n = news_;
    news_ = {};
    if (n.resized) ResizeCanvas();
    return n;
  }

  // -- display modes -----------------------------------------------------

  bool CurrentDisplayMode(DisplayMode& out) const override {
    SDL_DisplayMode m;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetCurrentDisplayMode(display, &m) != 0) return false;
    out.width = m.w;
    out.height = m.h;
    out.bitsPerPixel = static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8;
    out.frequency = m.refresh_rate;
    return true;
  }

  bool SetDisplayMode(const DisplayMode& request, bool testOnly) override {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(display, &current) != 0) return false;
    SDL_DisplayMode want = current;
    if (request.width > 0) want.w = request.width;
    if (request.height > 0) want.h = request.height;
    if (request.frequency > 0) want.refresh_rate = request.frequency;
    const int bits = request.bitsPerPixel > 0 ? request.bitsPerPixel : static_cast<int>(SDL_BYTESPERPIXEL(current.format)) * 8;
    // Only a mode the display lists (or the one in force) is accepted, with
    // the size, rate and depth asked for.
    std::vector<SDL_DisplayMode> modes{current};
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(display, i, &m) == 0 && m.w > 0 && m.h > 0) modes.push_back(m);
    }
    for (const SDL_DisplayMode& m : modes) {
      if (m.w != want.w || m.h != want.h) continue;
      if (request.frequency > 0 && m.refresh_rate != want.refresh_rate) continue;
      if (static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8 != bits) continue;
      if (testOnly) return true;
      if (m.w == current.w && m.h == current.h && m.refresh_rate == current.refresh_rate &&
          m.format == current.format)
        return true;
      SDL_DisplayMode chosen = m;
      if (SDL_SetWindowDisplayMode(window_, &chosen) != 0) return false;
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) return false;
      modeChanged_ = true;
      ResizeCanvas();
      return true;
    }
    return false;
  }

  void RestoreDisplayMode() override {
    if (!modeChanged_) return;
    modeChanged_ = false;
    SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    ResizeCanvas();
  }

  // -- textures ----------------------------------------------------------

  int CreateTexture(int width, int height, bool renderTarget) override {
    Current();
    if (width <= 0 || height <= 0 || width > maxTextureSize_ || height > maxTextureSize_) return 0;
    Flush();
    Texture t;
    t.width = width;
    t.height = height;
    if (renderTarget) {
      if (!MakeTarget(width, height, t.id, t.framebuffer)) return 0;
      glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
    } else if (!MakeImage(width, height, nullptr, t.id)) {
      return 0;
    }
    const int handle = nextHandle_++;
    textures_[handle] = t;
    return handle;
  }

  int CreateFilledTexture(int width, int height, const uint32_t* pixels) override {
    Current();
    if (width <= 0 || height <= 0 || width > maxTextureSize_ || height > maxTextureSize_ || !pixels) return 0;
    Flush();
    Texture t;
    t.width = width;
    t.height = height;
    if (!MakeImage(width, height, pixels, t.id)) return 0;
    const int handle = nextHandle_++;
    textures_[handle] = t;
    return handle;
  }

  void DeleteTexture(int texture) override {
    Current();
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    Flush();
    if (texture == target_) SetRenderTarget(0);
    if (it->second.framebuffer) glDeleteFramebuffers(1, &it->second.framebuffer);
    glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
    if (texture == texture_) texture_ = 0;
    boundTexture_ = -1;
  }

  bool UploadTexture(int texture, const GfxRect& rect, const uint32_t* pixels) override {
    Current();
    auto it = textures_.find(texture);
    if (it == textures_.end() || !pixels) return false;
    const Texture& t = it->second;
    if (rect.x < 0 || rect.y < 0 || rect.w <= 0 || rect.h <= 0 || rect.x + rect.w > t.width ||
        rect.y + rect.h > t.height)
      return false;
    Flush();
    glBindTexture(GL_TEXTURE_2D, t.id);
    boundTexture_ = -1;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.w, rect.h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return glGetError() == GL_NO_ERROR;
  }

  bool ReadPixels(int target, const GfxRect& rect, std::vector<uint32_t>& out) override {
    Current();
    GLuint fb = backFramebuffer_;
    int w = backWidth_, h = backHeight_;
    if (target != 0) {
      auto it = textures_.find(target);
      if (it == textures_.end() || !it->second.framebuffer) return false;
      fb = it->second.framebuffer;
      w = it->second.width;
      h = it->second.height;
    }
    if (rect.x < 0 || rect.y < 0 || rect.w <= 0 || rect.h <= 0 || rect.x + rect.w > w || rect.y + rect.h > h)
      return false;
    Flush();
    if (target == 0) {
      RestoreBack();
      HoldBack(rect.x + rect.w, rect.y + rect.h);
      fb = backFramebuffer_;
    }
    out.assign(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h), 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(rect.x, rect.y, rect.w, rect.h, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
    // The back buffer has no alpha of its own: what games read is opaque.
    if (target == 0)
      for (uint32_t& p : out) p |= 0xFF000000u;
    return glGetError() == GL_NO_ERROR;
  }

  bool CopyTexture(int dest, int x, int y, int source, const GfxRect& rect) override {
    Current();
    auto d = textures_.find(dest);
    auto s = textures_.find(source);
    if (d == textures_.end() || s == textures_.end() || !d->second.framebuffer || !s->second.framebuffer)
      return false;
    Flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s->second.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->second.framebuffer);
    glBlitFramebuffer(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, x, y, x + rect.w, y + rect.h,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
    return glGetError() == GL_NO_ERROR;
  }

  // -- drawing -----------------------------------------------------------

  bool SetRenderTarget(int texture) override {
    Current();
    if (texture != 0) {
      auto it = textures_.find(texture);
      if (it == textures_.end() || !it->second.framebuffer) return false;
    }
    Flush();
    target_ = texture;
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
    // As with the classic device, switching targets makes the viewport the
    // whole new target.
    GfxRect full{0, 0, backWidth_, backHeight_};
    if (texture != 0) full = {0, 0, textures_[texture].width, textures_[texture].height};
    SetViewport(full);
    return true;
  }

  void SetViewport(const GfxRect& rect) override {
    if (rect == viewport_) return;
    Current();
    Flush();
    viewport_ = rect;
    glViewport(rect.x, rect.y, std::max(1, rect.w), std::max(1, rect.h));
    pixel_[0] = 1.0f / static_cast<float>(std::max(1, rect.w));
    pixel_[1] = 1.0f / static_cast<float>(std::max(1, rect.h));
    ++uniformVersion_;
  }

  void SetTransform(const float* matrix) override {
    if (std::memcmp(matrix, transform_, sizeof transform_) == 0) return;
    Current();
    Flush();
    std::memcpy(transform_, matrix, sizeof transform_);
    ++uniformVersion_;
  }

  void SetState(const RenderState& state) override {
    if (state == state_) return;
    Current();
    Flush();
    state_ = state;
    ApplyState();
  }

  void SetTexture(int texture) override {
    if (texture == texture_) return;
    if (texture != 0 && !textures_.count(texture)) texture = 0;
    if (texture == texture_) return;
    Flush();
    texture_ = texture;
  }

  void Draw(Primitive kind, const GfxVertex* vertices, size_t count) override {
    if (count == 0) return;
    // Flat shading needs the primitive as it is: a list made of a strip or
    // a fan starts its triangles with other vertices.
    if (!batching_ || !state_.smoothShading) {
      Flush();
      Prepare();
      UploadVertices(vertices, count);
      glDrawArrays(PrimitiveMode(kind), 0, static_cast<GLsizei>(count));
      ++drawCalls_;
      return;
    }
    const BatchMode mode = ModeOf(kind);
    if (mode != batchMode_ || batch_.size() + count > kBatchVertices) Flush();
    batchMode_ = mode;
    batch_.insert(batch_.end(), vertices, vertices + count);
    // A fan of four vertices is a quad: its triangles (0, 1, 2), (0, 2, 3)
    // are those of the fixed index list.
    AddRun(kind == Primitive::TriangleFan && count == 4 ? kQuad : kind, static_cast<uint32_t>(count), 1);
  }

  // How many indices a primitive of n vertices takes as a list.
  static size_t IndexCount(Primitive kind, uint32_t n) {
    switch (kind) {
      case Primitive::Points: return n;
      case Primitive::Lines: return n / 2 * 2;
      case Primitive::LineStrip: return n < 2 ? 0 : 2 * (n - 1);
      case Primitive::Triangles: return n / 3 * 3;
      case Primitive::TriangleStrip:
      case Primitive::TriangleFan: return n < 3 ? 0 : 3 * (n - 2);
    }
    return 0;
  }

  void DrawQuads(const GfxVertex* vertices, size_t quadCount) override {
    if (batchMode_ != BatchMode::Triangles || batch_.size() + quadCount * 4 > kBatchVertices) Flush();
    batchMode_ = BatchMode::Triangles;
    batch_.insert(batch_.end(), vertices, vertices + quadCount * 4);
    AddRun(kQuad, 4, static_cast<uint32_t>(quadCount));
    if (!batching_) Flush();
  }

  void SetBatching(bool on) override {
    Flush();
    batching_ = on;
  }

  void Clear(uint32_t argb) override {
    Current();
    Flush();
    if (target_ == 0) {
      if (viewport_.x <= 0 && viewport_.y <= 0 && viewport_.x + viewport_.w >= backWidth_ &&
          viewport_.y + viewport_.h >= backHeight_) {
        ClearWholeBack(argb);
        return;
      }
      HoldViewport();
    }
    if (clearTexture_) {
      // The colour straight into the target's texels, as glClear would
      // store them; the depth buffer, when there is one, the usual way.
      const Texture target = CurrentTarget();
      const int x0 = std::max(0, viewport_.x), y0 = std::max(0, viewport_.y);
      const int x1 = std::min(target.width, viewport_.x + std::max(0, viewport_.w));
      const int y1 = std::min(target.height, viewport_.y + std::max(0, viewport_.h));
      if (x0 == 0 && y0 == 0 && x1 == target.width && y1 == target.height) {
        // The whole target (a room as large as the window): a plain clear,
        // which the driver does as it draws the frame instead of now. What
        // the back buffer held before does not matter then.
        if (target_ == 0) backStale_ = false;
        ClearBound(argb, HasDepth());
        return;
      }
      if (target_ == 0) RestoreBack();
      if (x1 > x0 && y1 > y0)
        glClearTexSubImage(target.id, 0, x0, y0, 0, x1 - x0, y1 - y0, 1, GL_BGRA, GL_UNSIGNED_BYTE, &argb);
      ClearDepth();
      return;
    }
    if (target_ == 0) RestoreBack();
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport_.x, viewport_.y, std::max(0, viewport_.w), std::max(0, viewport_.h));
    ClearBound(argb, HasDepth());
    glDisable(GL_SCISSOR_TEST);
  }

  void ClearDepth() override {
    Current();
    if (!HasDepth()) return;
    Flush();
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport_.x, viewport_.y, std::max(0, viewport_.w), std::max(0, viewport_.h));
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  bool SetDepthBuffer(bool on) override {
    Current();
    Flush();
    RestoreBack();
    if (on == (depthBuffer_ != 0)) return true;
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    bool ok = true;
    if (on) {
      glGenRenderbuffers(1, &depthBuffer_);
      glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, heldWidth_, heldHeight_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
      ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
      if (ok) {
        glClear(GL_DEPTH_BUFFER_BIT);
      } else {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &depthBuffer_);
        depthBuffer_ = 0;
      }
    } else {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
      glDeleteRenderbuffers(1, &depthBuffer_);
      depthBuffer_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
    return ok;
  }

  void SetWorld(const float* matrix) override {
    if (std::memcmp(matrix, world_, sizeof world_) == 0) return;
    Current();
    Flush();
    std::memcpy(world_, matrix, sizeof world_);
    worldIdentity_ = std::memcmp(world_, kIdentity, sizeof world_) == 0;
    // The inverse transpose of the 3 x 3 part carries normals; a matrix
    // that flattens space has none, and its normals light nothing.
    const auto m = [this](int col, int row) { return static_cast<double>(world_[col * 4 + row]); };
    const double c00 = m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2), c01 = m(2, 1) * m(0, 2) - m(0, 1) * m(2, 2),
                 c02 = m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2);
    const double det = m(0, 0) * c00 + m(1, 0) * c01 + m(2, 0) * c02;
    std::fill(std::begin(normalMatrix_), std::end(normalMatrix_), 0.0f);
    if (det != 0.0) {
      // Inverse entries inv(r, c) = cofactor(c, r) / det; the transpose
      // swaps them back, so normalMatrix(r, c) = cofactor(r, c) / det.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
          const double cof = m(c1, r1) * m(c2, r2) - m(c2, r1) * m(c1, r2);
          normalMatrix_[c * 3 + r] = static_cast<float>(cof / det);
        }
    }
    ++uniformVersion_;
  }

  void SetLights(const GfxLight* lights, size_t count) override {
    count = std::min<size_t>(count, 8);
    if (count == lights_.size() && std::equal(lights, lights + count, lights_.begin())) return;
    Current();
    Flush();
    lights_.assign(lights, lights + count);
    ++uniformVersion_;
  }

  void Draw3D(Primitive kind, const GfxVertex3D* vertices, size_t count) override {
    Current();
    if (count == 0) return;
    Flush();
    Prepare();
    glBindVertexArray(vertexArray3D_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer3D_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(GfxVertex3D)), vertices, GL_STREAM_DRAW);
    glDrawArrays(PrimitiveMode(kind), 0, static_cast<GLsizei>(count));
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    ++drawCalls_;
  }

  void Flush() override {
    Current();
    if (batch_.empty()) {
      runs_.clear();
      return;
    }
    Prepare();
    UploadVertices(batch_.data(), batch_.size());
    if (runs_.size() == 1 && runs_[0].kind == kQuad) {
      // Quads alone use the fixed index list of quads.
      const size_t quads = runs_[0].repeat;
      EnsureIndices(quads);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    } else {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mixedIndexBuffer_);
      // Batches often repeat the one before (the same shapes every frame,
      // or a long run of them cut into batches): then the indices are
      // already there, or are the start of what is there.
      const size_t n = IndexCountOfRuns();
      if (!RunsArePrefixOf(indexedRuns_)) {
        MakeIndices(n);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(uint32_t)), indices_.data(),
                     GL_STREAM_DRAW);
        indexedRuns_ = runs_;
      }
      const GLenum mode = batchMode_ == BatchMode::Points ? GL_POINTS
                          : batchMode_ == BatchMode::Lines ? GL_LINES
                                                           : GL_TRIANGLES;
      if (n > 0) glDrawElements(mode, static_cast<GLsizei>(n), GL_UNSIGNED_INT, nullptr);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    }
    ++drawCalls_;
    batch_.clear();
    runs_.clear();
  }

  uint64_t DrawCalls() const override { return drawCalls_; }

  // -- presenting --------------------------------------------------------

  bool Present(const GfxRect& source, const GfxRect& dest) override {
    Current();
    Flush();
    // A frame that drew nothing presents the picture the game left.
    RestoreBack();
    HoldBack(source.x + source.w, source.y + source.h);
    FitBack(source, dest);
    if (source.w > 0 && source.h > 0 && dest.w > 0 && dest.h > 0 && !ExchangeWithCanvas(source, dest))
      CopyToCanvas(source, dest);
    ShowCanvas();
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
    return glGetError() == GL_NO_ERROR;
  }

  // A present of all of the back buffer's texture to all of the canvas
  // (the room's size is the window's): the two exchange their textures
  // instead of copying 4 bytes a pixel. The back buffer then holds the
  // picture before, and gets the presented one back only when something
  // reads it or draws on part of it.
  bool ExchangeWithCanvas(const GfxRect& source, const GfxRect& dest) {
    const GfxRect whole{0, 0, heldWidth_, heldHeight_};
    if (source != whole || dest != whole || canvasWidth_ != heldWidth_ || canvasHeight_ != heldHeight_ ||
        !copyImage_ || depthBuffer_)
      return false;
    std::swap(backTexture_, canvasTexture_);
    std::swap(backFramebuffer_, canvasFramebuffer_);
    backStale_ = true;
    return true;
  }

  void CopyToCanvas(const GfxRect& source, const GfxRect& dest) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
    GfxRect from = source;
    const bool sameSize = source.w == dest.w && source.h == dest.h;
    if (!sameSize && StageSource(source)) {
      // Scaling filters read around the rectangle: from a copy of exactly
      // its size they read its own edge, not the back buffer beyond it.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, stageFramebuffer_);
      from = {0, 0, source.w, source.h};
    }
    if (sameSize && copyImage_) {
      CopyPixels(BackBuffer(), source.x, source.y, Canvas(), dest.x, dest.y, source.w, source.h);
    } else {
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, canvasFramebuffer_);
      glBlitFramebuffer(from.x, from.y, from.x + from.w, from.y + from.h, dest.x, dest.y, dest.x + dest.w,
                        dest.y + dest.h, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    }
  }

  void FillWindow(const GfxRect& rect, uint32_t rgb) override {
    Current();
    if (rect.w <= 0 || rect.h <= 0) return;
    Flush();
    RestoreBack();
    glBindFramebuffer(GL_FRAMEBUFFER, canvasFramebuffer_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.w, rect.h);
    ClearBound(0xFF000000u | rgb, false);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
  }

  bool ReadWindow(std::vector<uint32_t>& out, int& width, int& height) override {
    Current();
    Flush();
    width = canvasWidth_;
    height = canvasHeight_;
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, canvasFramebuffer_);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
    for (uint32_t& p : out) p |= 0xFF000000u;
    return glGetError() == GL_NO_ERROR;
  }

  void SetSwapInterval(bool sync) override { SDL_GL_SetSwapInterval(sync ? 1 : 0); }

  int RefreshRate() const override {
    DisplayMode m;
    return CurrentDisplayMode(m) && m.frequency > 0 ? m.frequency : 60;
  }
  int BackBufferWidth() const override { return backWidth_; }
  int BackBufferHeight() const override { return backHeight_; }

private:
  static constexpr size_t kBatchVertices = 65536;

  // What one draw call of the batch draws.
  enum class BatchMode { Triangles, Lines, Points };
  static BatchMode ModeOf(Primitive kind) {
    switch (kind) {
      case Primitive::Points: return BatchMode::Points;
      case Primitive::Lines:
      case Primitive::LineStrip: return BatchMode::Lines;
      default: return BatchMode::Triangles;
    }
  }

  // Puts vertices at the start of the vertex buffer. Its store is made
  // once with room for a full batch and then only written to: making it
  // anew for every batch of another size costs a fresh allocation each
  // time.
  void UploadVertices(const GfxVertex* vertices, size_t count) {
    const size_t bytes = count * sizeof(GfxVertex);
    if (bytes > vertexBufferBytes_) {
      vertexBufferBytes_ = std::max(bytes, kBatchVertices * sizeof(GfxVertex));
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBufferBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
  }

  // The primitives of the batch as runs of equal ones in a row. Quads
  // (and fans of four vertices, which draw the same triangles) have a kind
  // of their own, so that a batch of quads alone is known at once.
  static constexpr auto kQuad = static_cast<Primitive>(-1);
  struct Run {
    Primitive kind;
    uint32_t count;   // vertices of each
    uint32_t repeat;  // how many in a row
    bool operator==(const Run&) const = default;
  };

  void AddRun(Primitive kind, uint32_t count, uint32_t repeat) {
    if (!runs_.empty() && runs_.back().kind == kind && runs_.back().count == count)
      runs_.back().repeat += repeat;
    else
      runs_.push_back({kind, count, repeat});
  }

  // How many indices the runs of the batch take.
  size_t IndexCountOfRuns() const {
    size_t n = 0;
    for (const Run& r : runs_) n += (r.kind == kQuad ? 6 : IndexCount(r.kind, r.count)) * size_t{r.repeat};
    return n;
  }

  // Whether the indices of the batch's runs are the first ones of those of
  // `runs`: the same runs, the last of them no longer.
  bool RunsArePrefixOf(const std::vector<Run>& runs) const {
    if (runs_.empty() || runs_.size() > runs.size()) return false;
    const size_t last = runs_.size() - 1;
    if (!std::equal(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(last), runs.begin())) return false;
    return runs_[last].kind == runs[last].kind && runs_[last].count == runs[last].count &&
           runs_[last].repeat <= runs[last].repeat;
  }

  // Writes the `total` indices of the batch's runs into indices_. Strips
  // and fans become lists of the same segments and triangles, in the same
  // order and with the same vertex order as the GPU would take them, so
  // that the pixels are those of drawing them one by one.
  void MakeIndices(size_t total) {
    if (indices_.size() < total) indices_.resize(total);
    uint32_t* out = indices_.data();
    uint32_t base = 0;
    auto add = [&out, &base](uint32_t a, uint32_t b, uint32_t c) {
      out[0] = base + a;
      out[1] = base + b;
      out[2] = base + c;
      out += 3;
    };
    for (const Run& r : runs_) {
      const uint32_t n = r.count;
      for (uint32_t k = 0; k < r.repeat; ++k, base += n) {
        switch (r.kind) {
          case Primitive::Points:
            for (uint32_t i = 0; i < n; ++i) *out++ = base + i;
            break;
          case Primitive::Lines:
            for (uint32_t i = 0; i + 1 < n; i += 2) *out++ = base + i, *out++ = base + i + 1;
            break;
          case Primitive::LineStrip:
            for (uint32_t i = 0; i + 1 < n; ++i) *out++ = base + i, *out++ = base + i + 1;
            break;
          case Primitive::Triangles:
            for (uint32_t i = 0; i + 2 < n; i += 3) add(i, i + 1, i + 2);
            break;
          case Primitive::TriangleStrip:
            for (uint32_t i = 0; i + 2 < n; ++i) (i % 2 == 0) ? add(i, i + 1, i + 2) : add(i + 1, i, i + 2);
            break;
          case Primitive::TriangleFan:
          default:  // quads, the fan (0, 1, 2), (0, 2, 3) of each
            for (uint32_t i = 1; i + 1 < n; ++i) add(0, i, i + 1);
            break;
        }
      }
    }
  }

  // The farthest position the window is given: beyond it window systems
  // refuse the request or wrap it around.
  static constexpr int kMaxCoordinate = 32000;

  // A window is never larger than the screen it is on, as on the desktop
  // the games were made for.
  void LargestClientSize(int& width, int& height) const {
    SDL_DisplayMode desktop;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
      width = desktop.w;
      height = desktop.h;
    } else {
      width = std::max(1, backWidth_);
      height = std::max(1, backHeight_);
    }
  }

  static int ClampCoordinate(int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }

  static SDL_SystemCursor SystemCursor(CursorShape shape) {
    switch (shape) {
      case CursorShape::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
      case CursorShape::Beam: return SDL_SYSTEM_CURSOR_IBEAM;
      case CursorShape::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
      case CursorShape::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
      case CursorShape::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
      case CursorShape::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
      case CursorShape::Wait: return SDL_SYSTEM_CURSOR_WAIT;
      case CursorShape::WaitArrow: return SDL_SYSTEM_CURSOR_WAITARROW;
      case CursorShape::No: return SDL_SYSTEM_CURSOR_NO;
      case CursorShape::Hand: return SDL_SYSTEM_CURSOR_HAND;
      case CursorShape::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
      default: return SDL_SYSTEM_CURSOR_ARROW;
    }
  }

  static int Watch(void* self, SDL_Event* e) {
    auto* d = static_cast<CGLDevice*>(self);
    if (e->type != SDL_WINDOWEVENT || e->window.windowID != SDL_GetWindowID(d->window_)) return 0;
    switch (e->window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED: d->news_.resized = true; break;
      case SDL_WINDOWEVENT_EXPOSED: d->news_.exposed = true; break;
      default: break;
    }
    return 0;
  }

  // Other windows of the program (the loading form, message boxes) may
  // take the thread's current context away; every GL entry takes it back.
  void Current() {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  }

  // Whether drawing now has a depth buffer: only the back buffer gets one.
  bool HasDepth() const { return depthBuffer_ != 0 && target_ == 0; }

  // The texture drawing goes to now, with its size.
  Texture CurrentTarget() const {
    if (target_ != 0)
      if (auto it = textures_.find(target_); it != textures_.end()) return it->second;
    return BackBuffer();
  }
  GLuint CurrentFramebuffer() const { return CurrentTarget().framebuffer; }
  Texture BackBuffer() const { return {backTexture_, backFramebuffer_, heldWidth_, heldHeight_}; }

  // Makes the back buffer's texture reach at least `right` x `bottom`
  // (within the back buffer): a larger texture with the old one's texels
  // in its top-left corner and, beyond them, the colour of the last clear
  // of the whole back buffer (opaque black at first), which is what lies
  // beyond the texture. Drawing, presents and reads of the back buffer
  // come here first; most games never leave the window's part of it.
  void HoldBack(int right, int bottom) {
    right = std::min(right, backWidth_);
    bottom = std::min(bottom, backHeight_);
    if (right > heldWidth_ || bottom > heldHeight_)
      ResizeBack(std::max(right, heldWidth_), std::max(bottom, heldHeight_));
  }

  // Drawing on the back buffer reaches as far as the viewport.
  void HoldViewport() {
    const int right = std::min(viewport_.x + std::max(0, viewport_.w), backWidth_);
    const int bottom = std::min(viewport_.y + std::max(0, viewport_.h), backHeight_);
    HoldBack(right, bottom);
    drawnWidth_ = std::max(drawnWidth_, right);
    drawnHeight_ = std::max(drawnHeight_, bottom);
  }

  // A present of a window-sized rectangle of the back buffer to all of
  // the window: when nothing was drawn beyond the rectangle, the texture
  // takes the window's size, so that presents can exchange it with the
  // canvas (a window grown or shrunk to a room's size after the texture
  // was made for the window before).
  void FitBack(const GfxRect& source, const GfxRect& dest) {
    const GfxRect window{0, 0, canvasWidth_, canvasHeight_};
    if (source != window || dest != window || depthBuffer_ || canvasWidth_ > backWidth_ ||
        canvasHeight_ > backHeight_ || (heldWidth_ == canvasWidth_ && heldHeight_ == canvasHeight_) ||
        drawnWidth_ > canvasWidth_ || drawnHeight_ > canvasHeight_)
      return;
    ResizeBack(canvasWidth_, canvasHeight_);
  }

  // The back buffer's texture at w x h, keeping the texels both sizes hold.
  void ResizeBack(int w, int h) {
    RestoreBack();
    GLuint texture = 0, framebuffer = 0, depth = 0;
    if (MakeBack(w, h, texture, framebuffer, depth)) {
      const int cw = std::min(w, heldWidth_), ch = std::min(h, heldHeight_);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
      glBlitFramebuffer(0, 0, cw, ch, 0, 0, cw, ch, GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0),
                        GL_NEAREST);
      ReplaceBack(texture, framebuffer, depth, w, h);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
  }

  // A clear of all of the back buffer: what lies beyond the texture takes
  // the colour too, and nothing is drawn on the texture any more (the
  // next present may fit it to the window).
  void ClearWholeBack(uint32_t argb) {
    backStale_ = false;
    beyond_ = argb;
    drawnWidth_ = drawnHeight_ = 0;
    ClearBound(argb, depthBuffer_ != 0);
  }

  // A texture for the back buffer of w x h, with a depth buffer when the
  // back buffer has one, all of it the colour beyond the texture and the
  // depth cleared; its framebuffer stays bound.
  bool MakeBack(int w, int h, GLuint& texture, GLuint& framebuffer, GLuint& depth) {
    depth = 0;
    if (!MakeTarget(w, h, texture, framebuffer)) return false;
    if (depthBuffer_) {
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        glDeleteRenderbuffers(1, &depth);
        return false;
      }
    }
    ClearBound(beyond_, depth != 0);
    return true;
  }

  void ReplaceBack(GLuint texture, GLuint framebuffer, GLuint depth, int w, int h) {
    glDeleteFramebuffers(1, &backFramebuffer_);
    glDeleteTextures(1, &backTexture_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    backTexture_ = texture;
    backFramebuffer_ = framebuffer;
    depthBuffer_ = depth;
    heldWidth_ = w;
    heldHeight_ = h;
  }

  // Clears all of the bound framebuffer to `argb`, and its depth.
  static void ClearBound(uint32_t argb, bool depth) {
    glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
  }

  // After a present that exchanged the back buffer and the canvas: the
  // presented picture back into the back buffer.
  void RestoreBack() {
    if (!backStale_) return;
    backStale_ = false;
    CopyPixels(Canvas(), 0, 0, BackBuffer(), 0, 0, heldWidth_, heldHeight_);
  }
  Texture Canvas() const { return {canvasTexture_, canvasFramebuffer_, canvasWidth_, canvasHeight_}; }

  // A texture to draw from, holding `pixels` (or undefined texels).
  bool MakeImage(int width, int height, const uint32_t* pixels, GLuint& texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture_ = -1;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (glGetError() == GL_NO_ERROR) return true;
    glDeleteTextures(1, &texture);
    texture = 0;
    return false;
  }

  bool MakeTarget(int width, int height, GLuint& texture, GLuint& framebuffer) {
    framebuffer = 0;
    if (!MakeImage(width, height, nullptr, texture)) return false;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
    if (ok) {
      // New targets start transparent black, like fresh video memory.
      ClearBound(0, false);
    } else {
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteTextures(1, &texture);
      framebuffer = texture = 0;
    }
    return ok;
  }

  // Copies a w x h rectangle of texels between two textures of the same
  // format as they are: no drawing, so nothing for the driver to compile.
  // Like a blit, it copies only what lies inside both textures.
  void CopyPixels(const Texture& source, int sx, int sy, const Texture& dest, int dx, int dy, int w, int h) {
    // Moves the start of the span right by `by` in both textures.
    auto cut = [](int by, int& s, int& d, int& length) {
      s += by;
      d += by;
      length -= by;
    };
    if (sx < 0) cut(-sx, sx, dx, w);
    if (dx < 0) cut(-dx, sx, dx, w);
    if (sy < 0) cut(-sy, sy, dy, h);
    if (dy < 0) cut(-dy, sy, dy, h);
    w = std::min({w, source.width - sx, dest.width - dx});
    h = std::min({h, source.height - sy, dest.height - dy});
    if (w <= 0 || h <= 0) return;
    glCopyImageSubData(source.id, GL_TEXTURE_2D, 0, sx, sy, 0, dest.id, GL_TEXTURE_2D, 0, dx, dy, 0, w, h, 1);
  }

  bool BuildPipeline() {
    copyImage_ = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    clearTexture_ = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_clear_texture");
    const bool clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    const std::string version = std::string("#version 330 core\n") + (clipControl ? "#define ZERO_TO_ONE\n" : "");
    version_ = version;
    std::memcpy(transform_, kIdentity, sizeof transform_);
    std::memcpy(world_, kIdentity, sizeof world_);
    normalMatrix_[0] = normalMatrix_[4] = normalMatrix_[8] = 1.0f;
    if (!UseProgram(0)) return false;

    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glGenBuffers(1, &mixedIndexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GfxVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GfxVertex),
                          reinterpret_cast<const void*>(offsetof(GfxVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GfxVertex),
                          reinterpret_cast<const void*>(offsetof(GfxVertex, u)));

    glGenSamplers(4, samplers_);
    for (int i = 0; i < 4; ++i) {
      const GLint filter = (i & 1) ? GL_LINEAR : GL_NEAREST;
      const GLint wrap = (i & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
      glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
      glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wrap);
      glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wrap);
    }
    // The 3D vertices have their own buffer and layout.
    glGenVertexArrays(1, &vertexArray3D_);
    glBindVertexArray(vertexArray3D_);
    glGenBuffers(1, &vertexBuffer3D_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer3D_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GfxVertex3D), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GfxVertex3D),
                          reinterpret_cast<const void*>(offsetof(GfxVertex3D, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GfxVertex3D),
                          reinterpret_cast<const void*>(offsetof(GfxVertex3D, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(GfxVertex3D),
                          reinterpret_cast<const void*>(offsetof(GfxVertex3D, nx)));
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Image vertices have no normal: the attribute's constant is 0.
    glVertexAttrib3f(3, 0.0f, 0.0f, 0.0f);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    // The classic device sees faces in screen coordinates with y downward;
    // ours have y upward, so its counter-clockwise faces are our clockwise
    // ones.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    return glGetError() == GL_NO_ERROR;
  }

  void ApplyState() {
    if (state_.alphaBlend)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    glBlendFunc(BlendFactor(state_.srcBlend), BlendFactor(state_.dstBlend));
    glBindSampler(0, samplers_[(state_.linearFilter ? 1 : 0) | (state_.wrap ? 2 : 0)]);
    if (state_.depthTest)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
    if (state_.cullCounterClockwise)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    // Flat shading takes the colour of the first vertex of each triangle
    // (the second of a fan's), as the classic device does. Smooth shading
    // keeps GL's own convention, which llvmpipe's interpolation is
    // measured against: the other one moves some colours by a step.
    glProvokingVertex(state_.smoothShading ? GL_LAST_VERTEX_CONVENTION : GL_FIRST_VERTEX_CONVENTION);
    ++uniformVersion_;  // the fog
  }

  struct Program {
    GLuint id = 0;
    GLint transform = -1, world = -1, pixel = -1, normalMatrix = -1;
    GLint lightCount = -1, lightPlace = -1, lightColor = -1, lightAttenuation = -1;
    GLint fogColor = -1, fog = -1;
    uint64_t version = 0;  // the uniforms it holds; current when equal to uniformVersion_
  };

  // The program of a combination of switches: the texture stage (0 none,
  // 1 modulate, 2 select) in the low two bits, then lighting, fog, flat
  // shading, the alpha test and the world transform, which is left out
  // while it is the identity (lighting, which works in world coordinates,
  // always has it).
  enum : int { kLighting = 4, kFog = 8, kFlat = 16, kAlphaTest = 32, kWorld = 64 };

  Program* ProgramFor(int key) {
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.id ? &it->second : nullptr;
    std::string defines = "#define STAGE " + std::to_string(key & 3) + "\n";
    if (key & kLighting) defines += "#define LIGHTING\n";
    if (key & kFog) defines += "#define FOG\n";
    if (key & kFlat) defines += "#define FLAT\n";
    if (key & kAlphaTest) defines += "#define ALPHA_TEST\n";
    if (key & kWorld) defines += "#define WORLD\n";
    Program& p = programs_[key];
    GLuint vs = CompileShader(GL_VERTEX_SHADER, version_ + defines, kVertexShader);
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, version_ + defines, kFragmentShader);
    if (!vs || !fs) {
      if (vs) glDeleteShader(vs);
      if (fs) glDeleteShader(fs);
      return nullptr;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(p.id);
      p.id = 0;
      return nullptr;
    }
    glUseProgram(p.id);
    p.transform = glGetUniformLocation(p.id, "transform");
    p.world = glGetUniformLocation(p.id, "world");
    p.pixel = glGetUniformLocation(p.id, "pixel");
    p.normalMatrix = glGetUniformLocation(p.id, "normalMatrix");
    p.lightCount = glGetUniformLocation(p.id, "lightCount");
    p.lightPlace = glGetUniformLocation(p.id, "lightPlace");
    p.lightColor = glGetUniformLocation(p.id, "lightColor");
    p.lightAttenuation = glGetUniformLocation(p.id, "lightAttenuation");
    p.fogColor = glGetUniformLocation(p.id, "fogColor");
    p.fog = glGetUniformLocation(p.id, "fog");
    if (GLint image = glGetUniformLocation(p.id, "image"); image >= 0) glUniform1i(image, 0);
    p.version = 0;
    if (current_) glUseProgram(current_->id);
    return &p;
  }

  // Makes a program current with the uniforms in force; false when it
  // cannot be built (then the previous program stays).
  bool UseProgram(int key) {
    Program* p = ProgramFor(key);
    if (!p) return false;
    if (p != current_) glUseProgram(p->id);
    current_ = p;
    currentKey_ = key;
    if (p->version == uniformVersion_) return true;
    p->version = uniformVersion_;
    glUniformMatrix4fv(p->transform, 1, GL_FALSE, transform_);
    if (key & kWorld) glUniformMatrix4fv(p->world, 1, GL_FALSE, world_);
    glUniform2f(p->pixel, pixel_[0], pixel_[1]);
    if (key & kLighting) {
      glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, normalMatrix_);
      float place[32] = {}, color[32] = {}, attenuation[8] = {};
      const size_t n = std::min<size_t>(lights_.size(), 8);
      for (size_t i = 0; i < n; ++i) {
        const GfxLight& l = lights_[i];
        place[i * 4] = l.x, place[i * 4 + 1] = l.y, place[i * 4 + 2] = l.z, place[i * 4 + 3] = l.point ? 1.0f : 0.0f;
        color[i * 4] = l.red, color[i * 4 + 1] = l.green, color[i * 4 + 2] = l.blue, color[i * 4 + 3] = l.range;
        attenuation[i] = l.attenuation;
      }
      glUniform1i(p->lightCount, static_cast<GLint>(n));
      glUniform4fv(p->lightPlace, 8, place);
      glUniform4fv(p->lightColor, 8, color);
      glUniform1fv(p->lightAttenuation, 8, attenuation);
    }
    if (key & kFog) {
      const uint32_t c = state_.fogColor;
      glUniform4f(p->fogColor, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f, 1.0f);
      // Under a perspective the w of clip space is the eye depth; under an
      // orthographic projection w is 1 and the device depth serves.
      const bool eye = transform_[3] != 0.0f || transform_[7] != 0.0f || transform_[11] != 0.0f;
      glUniform3f(p->fog, state_.fogStart, state_.fogEnd, eye ? 1.0f : 0.0f);
    }
    return true;
  }

  // Binds the program and texture of the next draw.
  void Prepare() {
    if (target_ == 0) {
      RestoreBack();
      HoldViewport();
    }
    const bool textured = texture_ != 0;
    int key = !textured ? 0 : state_.modulate ? 1 : 2;
    if (state_.lighting) key |= kLighting;
    if (state_.fog) key |= kFog;
    if (!state_.smoothShading) key |= kFlat;
    if (state_.depthTest) key |= kAlphaTest;
    if (state_.lighting || !worldIdentity_) key |= kWorld;
    if (key != currentKey_ || current_->version != uniformVersion_) UseProgram(key);
    if (boundTexture_ == texture_) return;
    boundTexture_ = texture_;
    auto it = textures_.find(texture_);
    glBindTexture(GL_TEXTURE_2D, it == textures_.end() ? 0 : it->second.id);
  }

  void EnsureIndices(size_t quads) {
    if (quads <= indexQuads_) return;
    size_t n = std::max<size_t>(quads, 1024);
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
      const auto b = static_cast<uint32_t>(q * 4);
      // The fan (0, 1, 2), (0, 2, 3) of each quad.
      const uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(tri, tri + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    indexQuads_ = n;
  }

  void ResizeCanvas() {
    Current();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    w = std::max(1, w);
    h = std::max(1, h);
    if (w == canvasWidth_ && h == canvasHeight_ && canvasFramebuffer_) return;
    Flush();
    RestoreBack();
    GLuint texture = 0, framebuffer = 0;
    if (!MakeTarget(w, h, texture, framebuffer)) {
      glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
      return;
    }
    // Keep what the window showed where the new size overlaps the old.
    if (canvasFramebuffer_) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, canvasFramebuffer_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
      const int cw = std::min(w, canvasWidth_), ch = std::min(h, canvasHeight_);
      glBlitFramebuffer(0, 0, cw, ch, 0, 0, cw, ch, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glDeleteFramebuffers(1, &canvasFramebuffer_);
      glDeleteTextures(1, &canvasTexture_);
    }
    canvasTexture_ = texture;
    canvasFramebuffer_ = framebuffer;
    canvasWidth_ = w;
    canvasHeight_ = h;
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
  }

  // Copies a rectangle of the back buffer (bound for reading) into the
  // staging target of its size.
  bool StageSource(const GfxRect& source) {
    if (source.w != stageWidth_ || source.h != stageHeight_ || !stageFramebuffer_) {
      if (stageFramebuffer_) {
        glDeleteFramebuffers(1, &stageFramebuffer_);
        glDeleteTextures(1, &stageTexture_);
        stageFramebuffer_ = stageTexture_ = 0;
      }
      if (!MakeTarget(source.w, source.h, stageTexture_, stageFramebuffer_)) return false;
      stageWidth_ = source.w;
      stageHeight_ = source.h;
      glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, stageFramebuffer_);
    glBlitFramebuffer(source.x, source.y, source.x + source.w, source.y + source.h, 0, 0, source.w, source.h,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return true;
  }

  // Shows the canvas in the window; the canvas stores its top row first,
  // the window's framebuffer its bottom row. A headless window is never
  // seen: the canvas alone is the picture (what ReadWindow reads).
  void ShowCanvas() {
    if (headless_) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, canvasFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, canvasWidth_, canvasHeight_, 0, h, canvasWidth_, h - canvasHeight_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    SDL_GL_SwapWindow(window_);
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool headless_ = false;
  bool videoStarted_ = false;
  bool copyImage_ = false;     // glCopyImageSubData is there
  bool backStale_ = false;     // the back buffer holds the picture before the last present
  uint32_t beyond_ = 0xFF000000u;  // the colour of the back buffer beyond its texture
  bool clearTexture_ = false;  // glClearTexSubImage is there
  // The system cursors made so far, by shape.
  SDL_Cursor* cursors_[static_cast<size_t>(CursorShape::SizeAll) + 1] = {};
  bool fullScreen_ = false;
  bool modeChanged_ = false;
  WindowNews news_;

  std::map<int, Program> programs_;
  std::string version_;
  Program* current_ = nullptr;
  int currentKey_ = -1;
  uint64_t uniformVersion_ = 1;
  float world_[16] = {};
  bool worldIdentity_ = true;
  float normalMatrix_[9] = {};
  std::vector<GfxLight> lights_;
  GLuint vertexArray3D_ = 0, vertexBuffer3D_ = 0;
  GLuint depthBuffer_ = 0;
  float pixel_[2] = {1, 1};
  GLuint vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  GLuint samplers_[4] = {};
  GLint maxTextureSize_ = 4096;
  size_t indexQuads_ = 0;

  GLuint backTexture_ = 0, backFramebuffer_ = 0;
  int backWidth_ = 0, backHeight_ = 0;  // the back buffer: the screen's size
  int heldWidth_ = 0, heldHeight_ = 0;  // the part of it its texture holds
  int drawnWidth_ = 0, drawnHeight_ = 0;  // the part drawn on since it was last cleared whole
  GLuint canvasTexture_ = 0, canvasFramebuffer_ = 0;
  GLuint stageTexture_ = 0, stageFramebuffer_ = 0;
  int stageWidth_ = 0, stageHeight_ = 0;
  int canvasWidth_ = 0, canvasHeight_ = 0;

  std::map<int, Texture> textures_;
  int nextHandle_ = 1;
  int target_ = 0;
  int texture_ = 0;
  int boundTexture_ = -1;
  GfxRect viewport_{-1, -1, -1, -1};
  float transform_[16] = {};
  RenderState state_;
  // The batch: vertices, and the runs of primitives they make.
  std::vector<GfxVertex> batch_;
  std::vector<Run> runs_;
  // The size of the vertex buffer's store.
  size_t vertexBufferBytes_ = 0;
  // The runs whose indices the mixed index buffer holds, and room to make
  // indices in.
  std::vector<Run> indexedRuns_;
  std::vector<uint32_t> indices_;
  BatchMode batchMode_ = BatchMode::Triangles;
  bool batching_ = true;
  GLuint mixedIndexBuffer_ = 0;
  uint64_t drawCalls_ = 0;
};

}  // namespace

const char* VertexShaderText() { return kVertexShader; }
const char* FragmentShaderText() { return kFragmentShader; }

std::unique_ptr<IGraphicsDevice> CreateGraphicsDevice(bool headless, int clientWidth, int clientHeight,
                                                      DeviceFailure& failure) {
  auto device = std::make_unique<CGLDevice>();
  failure = device->Open(headless, clientWidth, clientHeight);
  if (failure != DeviceFailure::None) return nullptr;
  return device;
}

}  // namespace platform
