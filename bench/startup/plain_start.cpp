// The least a program must do to show a first frame the way the runner
// does: start SDL's video on the same driver, create the same hidden
// window and OpenGL 3.3 core context, compile and link the same shader
// programs the runner uses for its first frame (the plain colour one and
// the textured one), upload a texture, draw one textured quad with it and
// show the frame. bench/startup/run times this program against the
// runner's start-up to its first drawn step.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../plain_gl.h"
#include "platform/Platform_Graphics.h"

namespace {

GLuint Compile(GLenum kind, const std::string& head, const char* text) {
  const GLuint s = glCreateShader(kind);
  const char* parts[2] = {head.c_str(), text};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  return ok ? s : 0;
}

GLuint Program(int stage) {
  const std::string head = "#version 330 core\n#define STAGE " + std::to_string(stage) + "\n";
  const GLuint vs = Compile(GL_VERTEX_SHADER, head, platform::VertexShaderText());
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, head, platform::FragmentShaderText());
  if (!vs || !fs) return 0;
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  return ok ? p : 0;
}

}  // namespace

int main() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_Window* window = SDL_CreateWindow("plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 1;
  const GLuint plain = Program(0), textured = Program(1);
  if (!plain || !textured) return 1;

  std::vector<uint32_t> pixels(32 * 32, 0xFF3080C0u);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());

  using plain_gl::Vertex;
  const Vertex quad[6] = {{0, 0, 0, ~0u, 0, 0},   {32, 0, 0, ~0u, 1, 0},  {32, 32, 0, ~0u, 1, 1},
                          {0, 0, 0, ~0u, 0, 0},   {32, 32, 0, ~0u, 1, 1}, {0, 32, 0, ~0u, 0, 1}};
  GLuint array = 0, buffer = 0;
  glGenVertexArrays(1, &array);
  glBindVertexArray(array);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  plain_gl::SetVertexLayout();

  glViewport(0, 0, 640, 480);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(textured);
  const float transform[16] = {2.0f / 640, 0, 0, 0, 0, -2.0f / 480, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  glUniformMatrix4fv(glGetUniformLocation(textured, "transform"), 1, GL_FALSE, transform);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  SDL_GL_SwapWindow(window);
  glFinish();

  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return glGetError() == GL_NO_ERROR ? 0 : 1;
}
