// Drawing through the engine against a plain OpenGL program that draws the
// same triangles with one batched call a frame, both headless on the same
// kind of context (SDL's offscreen driver): sprites, filled circles,
// filled rectangles and texts of ten characters in the default font.
// Prints shapes (or texts) per second for both and the ratio. The machine
// may be shared, so the two sides are measured in turns, a twentieth of a
// second each, and every figure is the median of several such rounds; the
// last lines tell how far apart the rounds' ratios were.
//
//   bench_draw [seconds per side and round] [rounds]
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../plain_gl.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "resources/Font_Main.h"
#include "graphics/Graphics_Texture.h"
#include "resources/Resource_Textures.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kSprite = 16;

struct Placement {
  double x, y, angle;
};

// The same pseudo-random positions for both sides.
std::vector<Placement> Placements(int n) {
  std::vector<Placement> out(static_cast<size_t>(n));
  uint32_t s = 12345;
  for (Placement& p : out) {
    s = s * 1103515245u + 12345u;
    p.x = (s >> 8) % (kWidth - kSprite);
    s = s * 1103515245u + 12345u;
    p.y = (s >> 8) % (kHeight - kSprite);
    p.angle = 0;
  }
  return out;
}

CBitmap32 SpriteImage() {
  CBitmap32 b(kSprite, kSprite);
  for (int y = 0; y < kSprite; ++y)
    for (int x = 0; x < kSprite; ++x)
      b.At(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 16) << 16 | static_cast<uint32_t>(y * 16) << 8 | 0x80u;
  return b;
}

using Clock = std::chrono::steady_clock;

// What one frame of a side draws, waiting until it is drawn.
using Frame = std::function<void()>;

struct Rates {
  double engine = 0, plain = 0;  // frames per second
};

// The frame rates of the two sides over about `seconds` each, measured in
// turns of a twentieth of a second, so that both see the same load.
Rates Race(double seconds, int first, const Frame& engine, const Frame& plain) {
  const Frame* sides[2] = {&engine, &plain};
  engine();  // warm up
  plain();
  double time[2] = {}, frames[2] = {};
  constexpr double kTurn = 0.05;
  for (int side = first; time[0] < seconds || time[1] < seconds; side ^= 1) {
    const auto start = Clock::now();
    double elapsed = 0;
    do {
      (*sides[side])();
      ++frames[side];
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < kTurn);
    time[side] += elapsed;
  }
  return {frames[0] / time[0], frames[1] / time[1]};
}

// -- plain OpenGL ---------------------------------------------------------------

using plain_gl::Vertex;

using plain_gl::kFs;
using plain_gl::kVs;
using plain_gl::Shader;

constexpr const char* kFsColor = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The plain program's context: a hidden window with its own context beside
// the engine's, the
// same off-screen target as the engine's back buffer, one program, normal
// blending, and one vertex buffer drawn through a fixed index list.
class PlainGL {
public:
  explicit PlainGL(const char* fragmentShader) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("plain", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
      std::exit(1);
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, Shader(GL_VERTEX_SHADER, kVs));
    glAttachShader(prog, Shader(GL_FRAGMENT_SHADER, fragmentShader));
    glLinkProgram(prog);
    glUseProgram(prog);
    glUniform2f(glGetUniformLocation(prog, "scale"), 2.0f / kWidth, 2.0f / kHeight);
    GLuint fbTex, fb;
    glGenTextures(1, &fbTex);
    glBindTexture(GL_TEXTURE_2D, fbTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 768, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fbTex, 0);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    plain_gl::MakeVertexArray();
  }
  ~PlainGL() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
  }
  PlainGL(const PlainGL&) = delete;
  PlainGL& operator=(const PlainGL&) = delete;

  // Index lists of `count` fans of `perShape` vertices each.
  void FanIndices(int count, int perShape) {
    indices_.clear();
    for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i)
      for (uint32_t k = 1; k + 1 < static_cast<uint32_t>(perShape); ++k)
        for (uint32_t j : {0u, k, k + 1}) indices_.push_back(i * static_cast<uint32_t>(perShape) + j);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * 4), indices_.data(),
                 GL_STATIC_DRAW);
  }
  // A texture of the image, point sampled.
  static void Texture(const CBitmap32& image) {
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.Width(), image.Height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 image.Pixels());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  // Makes the context current, when the engine's is (as the engine does
  // for its own at every call).
  void Current() {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  }
  // One frame: clear, the vertices `build` writes, one draw call, and a
  // pixel read that waits for the frame to be drawn.
  template <class Build>
  void Frame(std::vector<Vertex>& verts, Build build) {
    Current();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    build(verts.data());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    uint32_t px;
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &px);
  }

private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::vector<uint32_t> indices_;
};

// -- the rows ------------------------------------------------------------------

// The engine's device for one round, point sampling as the plain side does.
class EngineDevice {
public:
  EngineDevice() {
    if (!CreateDevice(kWidth, kHeight, false)) std::exit(1);
    g_RenderState.interpolation = false;
    ApplyRenderState();
  }
  ~EngineDevice() {
    ReleaseDefaultFont();
    ReleaseDevice();
  }
  EngineDevice(const EngineDevice&) = delete;
  EngineDevice& operator=(const EngineDevice&) = delete;
};

// n sprites a frame, at the same places on both sides.
Rates SpriteRound(int n, double seconds, int first) {
  EngineDevice device;
  const std::vector<Placement> places = Placements(n);
  const int32_t tex = CreateImageTexture(SpriteImage());
  const Frame engine = [&] {
    SetViewport(0, 0, kWidth, kHeight);
    Device()->Clear(0xFF000000u);
    for (const Placement& p : places) DrawTextureTransformed(tex, 0xFFFFFF, 1, p.angle, 1, 1, p.x, p.y, 8, 8);
    // Reading a pixel waits until the frame is drawn.
    (void)GetPixel(0, 0);
  };

  PlainGL gl(kFs);
  PlainGL::Texture(SpriteImage());
  gl.FanIndices(n, 4);
  std::vector<Vertex> verts(static_cast<size_t>(n) * 4);
  const Frame plain = [&] {
    // The vertices are built every frame, as a game's moving sprites need.
    gl.Frame(verts, [&](Vertex* v) {
      for (const Placement& p : places) {
        const float x = static_cast<float>(p.x - 8.5), y = static_cast<float>(p.y - 8.5);
        *v++ = {x, y, 0, 0xFFFFFFFFu, 0, 0};
        *v++ = {x + kSprite, y, 0, 0xFFFFFFFFu, 1, 0};
        *v++ = {x + kSprite, y + kSprite, 0, 0xFFFFFFFFu, 1, 1};
        *v++ = {x, y + kSprite, 0, 0xFFFFFFFFu, 0, 1};
      }
    });
  };
  const Rates r = Race(seconds, first, engine, plain);
  FreeTexture(tex);
  return {r.engine * n, r.plain * n};
}

// n filled circles (radius 6, 24 segments) or rectangles (12 x 8) in the
// drawing colour, half transparent; the plain side draws the same fans,
// untextured, their vertices built every frame.
enum class Shape { Circle, Rectangle };

Rates ShapeRound(Shape shape, int n, double seconds, int first) {
  EngineDevice device;
  const std::vector<Placement> places = Placements(n);
  ResetDrawState();
  DrawSetAlpha(0.5);
  DrawSetColor(0x40C0FF);
  const int32_t color = DrawGetColor();
  const int32_t colors[4] = {color, color, color, color};
  const Frame engine = [&] {
    SetViewport(0, 0, kWidth, kHeight);
    Device()->Clear(0xFF000000u);
    for (const Placement& p : places) {
      if (shape == Shape::Circle)
        DrawEllipse(p.x - 6, p.y - 6, p.x + 6, p.y + 6, color, color, false);
      else
        DrawRectangle(p.x, p.y, p.x + 12, p.y + 8, colors, false);
    }
    (void)GetPixel(0, 0);
  };

  PlainGL gl(kFsColor);
  constexpr int kSegments = 24;
  float cosTable[kSegments + 1], sinTable[kSegments + 1];
  for (int k = 0; k <= kSegments; ++k) {
    cosTable[k] = static_cast<float>(std::cos(2 * 3.14159265358979 * k / kSegments));
    sinTable[k] = static_cast<float>(std::sin(2 * 3.14159265358979 * k / kSegments));
  }
  const int perShape = shape == Shape::Circle ? kSegments + 2 : 4;
  gl.FanIndices(n, perShape);
  const uint32_t c = 0x80FFC040u;
  std::vector<Vertex> verts(static_cast<size_t>(n) * static_cast<size_t>(perShape));
  const Frame plain = [&] {
    gl.Frame(verts, [&](Vertex* v) {
      for (const Placement& p : places) {
        const float x = static_cast<float>(p.x) + 0.5f, y = static_cast<float>(p.y) + 0.5f;
        if (shape == Shape::Circle) {
          *v++ = {x, y, 0, c, 0, 0};
          for (int k = 0; k <= kSegments; ++k) *v++ = {x + 6 * cosTable[k], y + 6 * sinTable[k], 0, c, 0, 0};
        } else {
          *v++ = {x, y, 0, c, 0, 0};
          *v++ = {x + 12, y, 0, c, 0, 0};
          *v++ = {x + 12, y + 8, 0, c, 0, 0};
          *v++ = {x, y + 8, 0, c, 0, 0};
        }
      }
    });
  };
  const Rates r = Race(seconds, first, engine, plain);
  return {r.engine * n, r.plain * n};
}

// n ten-character texts in the default font, in the drawing colour; the
// plain side draws the same quads of the font's atlas cells, the vertices
// built every frame from the glyph table.
std::vector<std::string> Texts(int n) {
  std::vector<std::string> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = "Score " + std::to_string(1000 + i % 9000);
  return out;
}

Rates TextRound(int n, double seconds, int first) {
  EngineDevice device;
  const std::vector<Placement> places = Placements(n);
  const std::vector<std::string> texts = Texts(n);
  ResetDrawState();
  DrawSetColor(0xFFFFFF);
  DrawSetFont(-1);
  const Frame engine = [&] {
    SetViewport(0, 0, kWidth, kHeight);
    Device()->Clear(0xFF000000u);
    RTextFrame frame;
    for (size_t i = 0; i < places.size(); ++i) {
      frame.x = places[i].x;
      frame.y = places[i].y;
      DrawText(texts[i], frame);
    }
    (void)GetPixel(0, 0);
  };

  const records::FontData& font = TextFont();
  PlainGL gl(kFs);
  CBitmap32 atlas(font.atlasWidth, font.atlasHeight);
  for (int y = 0; y < font.atlasHeight; ++y)
    for (int x = 0; x < font.atlasWidth; ++x)
      atlas.At(x, y) = static_cast<uint32_t>(font.atlas[static_cast<size_t>(y * font.atlasWidth + x)]) << 24 | 0xFFFFFFu;
  PlainGL::Texture(atlas);
  size_t quads = 0;
  for (const std::string& t : texts) quads += t.size();
  gl.FanIndices(static_cast<int>(quads), 4);
  std::vector<Vertex> verts(quads * 4);
  const float tw = 1.0f / static_cast<float>(font.atlasWidth), th = 1.0f / static_cast<float>(font.atlasHeight);
  const Frame plain = [&] {
    gl.Frame(verts, [&](Vertex* v) {
      for (size_t i = 0; i < texts.size(); ++i) {
        float pen = static_cast<float>(places[i].x);
        const float y = static_cast<float>(places[i].y) + 0.5f;
        for (unsigned char c : texts[i]) {
          const records::Glyph& g = font.glyphs[c];
          const float x = pen + static_cast<float>(g.offset) + 0.5f, w = static_cast<float>(g.width),
                      h = static_cast<float>(g.height);
          const float u0 = static_cast<float>(g.x) * tw, v0 = static_cast<float>(g.y) * th;
          const float u1 = u0 + w * tw, v1 = v0 + h * th;
          *v++ = {x, y, 0, 0xFFFFFFFFu, u0, v0};
          *v++ = {x + w, y, 0, 0xFFFFFFFFu, u1, v0};
          *v++ = {x + w, y + h, 0, 0xFFFFFFFFu, u1, v1};
          *v++ = {x, y + h, 0, 0xFFFFFFFFu, u0, v1};
          pen += static_cast<float>(g.advance);
        }
      }
    });
  };
  const Rates r = Race(seconds, first, engine, plain);
  return {r.engine * n, r.plain * n};
}

// -- the tables -----------------------------------------------------------------

// A row of a table: one round of it, the side to start with given.
struct Row {
  std::string label;
  std::function<Rates(int first)> round;
};

struct Result {
  double engine = 0, plain = 0;    // the medians of the rounds' rates
  double ratio = 0;                // the median of the rounds' ratios
  double lowest = 0, highest = 0;  // the rounds' lowest and highest ratio
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Every row `rounds` times, the rows taking turns and each round starting
// with the other side.
std::vector<Result> Measure(const std::vector<Row>& rows, int rounds) {
  std::vector<std::vector<double>> engine(rows.size()), plain(rows.size()), ratio(rows.size());
  for (int round = 0; round < rounds; ++round)
    for (size_t i = 0; i < rows.size(); ++i) {
      const Rates r = rows[i].round(round % 2);
      engine[i].push_back(r.engine);
      plain[i].push_back(r.plain);
      ratio[i].push_back(r.engine / r.plain);
    }
  std::vector<Result> out(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    out[i].engine = Median(engine[i]);
    out[i].plain = Median(plain[i]);
    out[i].ratio = Median(ratio[i]);
    out[i].lowest = *std::min_element(ratio[i].begin(), ratio[i].end());
    out[i].highest = *std::max_element(ratio[i].begin(), ratio[i].end());
  }
  return out;
}

// " label lowest-highest%" for each row.
std::string Spread(const std::vector<Row>& rows, const std::vector<Result>& results) {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "  %s %.1f-%.1f%%", rows[i].label.c_str(), 100.0 * results[i].lowest,
                  100.0 * results[i].highest);
    out += buffer;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no video: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<Row> sprites;
  for (int n : {1000, 5000, 20000})
    sprites.push_back({std::to_string(n), [n, seconds](int first) { return SpriteRound(n, seconds, first); }});
  // 10 000 filled circles, filled rectangles and texts a frame.
  const std::vector<Row> shapes = {
      {"circles", [seconds](int first) { return ShapeRound(Shape::Circle, 10000, seconds, first); }},
      {"rectangles", [seconds](int first) { return ShapeRound(Shape::Rectangle, 10000, seconds, first); }},
      {"texts", [seconds](int first) { return TextRound(10000, seconds, first); }},
  };
  const std::vector<Result> spriteResults = Measure(sprites, rounds);
  const std::vector<Result> shapeResults = Measure(shapes, rounds);

  std::printf("%-8s %16s %16s %8s\n", "sprites", "engine quads/s", "plain GL quads/s", "ratio");
  for (size_t i = 0; i < sprites.size(); ++i)
    std::printf("%-8s %16.0f %16.0f %7.1f%%\n", sprites[i].label.c_str(), spriteResults[i].engine,
                spriteResults[i].plain, 100.0 * spriteResults[i].ratio);
  std::printf("\n%-12s %16s %16s %8s\n", "10000 a frame", "engine shapes/s", "plain GL shapes/s", "ratio");
  for (size_t i = 0; i < shapes.size(); ++i)
    std::printf("%-12s %16.0f %16.0f %7.1f%%\n", shapes[i].label.c_str(), shapeResults[i].engine,
                shapeResults[i].plain, 100.0 * shapeResults[i].ratio);
  std::printf("\nmedians of %d rounds of %g s a side; the rounds' ratios ranged:\n", rounds, seconds);
  std::printf("sprites%s\n", Spread(sprites, spriteResults).c_str());
  std::printf("shapes%s\n", Spread(shapes, shapeResults).c_str());
  SDL_Quit();
  return 0;
}
