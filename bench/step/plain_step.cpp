// What drawing one step of bench/step's room costs a plain OpenGL program:
// the same number of the same 8 x 8 textured quads (the pixels of dot.png,
// point sampled, blended as the runner blends sprites), in a window of the
// size the runner gives the room's window (the room, cut to the screen),
// moving as the room's instances move.
//
// A frame does what the runner's frame does, and nothing more:
//   - clears the window to the room's background colour (the runner clears
//     the room's viewport, which covers the window);
//   - builds the quads' vertices from the instances' places into one
//     buffer (the runner builds them from the instances every step);
//   - draws them all with one call through a fixed index list (the quads
//     off the window are clipped by GL);
//   - swaps the window's buffers, without waiting until the frame is
//     drawn: the renderer draws it while the next frame is being built, as
//     it does in the runner, whose present hands the frame to the window's
//     picture without waiting for it. Each run ends with a wait until every
//     frame is drawn (glFinish), so that no frame goes untimed.
// Moving the instances is the game's logic, not drawing; it is timed with
// the frames here (it is a few additions an instance), while the runner's
// logic runs beside the renderer.
//
// The program measures in-process, after the window and the programs are
// made and a few frames have warmed the renderer up: RUNS runs of FRAMES
// frames each; it prints the median, fastest and slowest run's
// milliseconds a frame.
//
//   bench_step_plain COUNT SIDE DOT_PNG [FRAMES] [RUNS]
// COUNT quads in a room SIDE x SIDE pixels; the instances start where the
// room's maker places them, with its speeds.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "../plain_gl.h"
#include "resources/Graphics_Picture.h"

namespace {

using plain_gl::kFs;
using plain_gl::kVs;
using plain_gl::Shader;

// An instance of the room: where it is and how it moves.
struct Mover {
  double x, y, hspeed, vspeed;
};

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_step_plain COUNT SIDE DOT_PNG [FRAMES] [RUNS]\n");
    return 2;
  }
  const int count = std::atoi(argv[1]), side = std::atoi(argv[2]);
  const int frames = argc > 4 ? std::atoi(argv[4]) : 300, runs = argc > 5 ? std::atoi(argv[5]) : 5;
  const std::optional<CBitmap32> dot = LoadImageFile(argv[3], false, false);
  if (count < 1 || side < 1 || frames < 1 || runs < 1 || !dot) {
    std::fprintf(stderr, "bad arguments\n");
    return 2;
  }

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no video: %s\n", SDL_GetError());
    return 1;
  }
  // The room's window: the room, cut to the screen.
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 1;
  const int width = std::min(side, desktop.w), height = std::min(side, desktop.h);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_Window* window = SDL_CreateWindow("plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);

  GLuint prog = glCreateProgram();
  glAttachShader(prog, Shader(GL_VERTEX_SHADER, kVs));
  glAttachShader(prog, Shader(GL_FRAGMENT_SHADER, kFs));
  glLinkProgram(prog);
  glUseProgram(prog);
  glUniform2f(glGetUniformLocation(prog, "scale"), 2.0f / static_cast<float>(width),
              2.0f / static_cast<float>(height));
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  constexpr int kSprite = 8;
  GLuint tex;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, dot->Width(), dot->Height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
               dot->Pixels());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  plain_gl::MakeVertexArray();
  std::vector<uint32_t> indices;
  indices.reserve(static_cast<size_t>(count) * 6);
  for (uint32_t q = 0; q < static_cast<uint32_t>(count); ++q)
    for (uint32_t j : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + j);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);

  // The room's maker: half balls, half rocks, all moving and bouncing off
  // the room's edges (the kinds draw alike).
  std::vector<Mover> movers(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    movers[static_cast<size_t>(i)] = {static_cast<double>((i * 37) % side), static_cast<double>((i * 53) % side),
                                      static_cast<double>(i % 7 - 3), static_cast<double>(i % 5 - 2)};
  auto move = [&] {
    for (Mover& m : movers) {
      m.x += m.hspeed;
      m.y += m.vspeed;
      if (m.x < 0 || m.x > side) m.hspeed = -m.hspeed;
      if (m.y < 0 || m.y > side) m.vspeed = -m.vspeed;
    }
  };

  // The room's background colour, 192 grey.
  glClearColor(192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1.0f);
  std::vector<plain_gl::Vertex> verts(static_cast<size_t>(count) * 4);
  auto frame = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    plain_gl::Vertex* v = verts.data();
    for (const Mover& m : movers) {
      const float x = static_cast<float>(m.x), y = static_cast<float>(m.y);
      *v++ = {x, y, 0, 0xFFFFFFFFu, 0, 0};
      *v++ = {x + kSprite, y, 0, 0xFFFFFFFFu, 1, 0};
      *v++ = {x + kSprite, y + kSprite, 0, 0xFFFFFFFFu, 1, 1};
      *v++ = {x, y + kSprite, 0, 0xFFFFFFFFu, 0, 1};
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(plain_gl::Vertex)), verts.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    SDL_GL_SwapWindow(window);
  };

  for (int i = 0; i < 10; ++i) {
    move();
    frame();
  }
  glFinish();
  std::vector<double> perFrame;
  for (int r = 0; r < runs; ++r) {
    const Clock::time_point start = Clock::now();
    for (int f = 0; f < frames; ++f) {
      move();
      frame();
    }
    glFinish();
    const Clock::duration drawing = Clock::now() - start;
    perFrame.push_back(std::chrono::duration<double, std::milli>(drawing).count() / frames);
  }
  std::sort(perFrame.begin(), perFrame.end());
  const bool ok = glGetError() == GL_NO_ERROR;
  std::printf("%.4f %.4f %.4f\n", perFrame[perFrame.size() / 2], perFrame.front(), perFrame.back());
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok ? 0 : 1;
}
