// What the plain OpenGL programs beside the engine's benchmarks share: the
// vertex the engine's shaders take, and its layout in the bound vertex
// array.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace plain_gl {

struct Vertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};

// The attributes of Vertex in the bound vertex array and buffer: place,
// colour (BGRA bytes) and texture coordinates.
inline void SetVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
}

// A vertex array with a vertex and an index buffer, all bound, in the
// layout above.
inline void MakeVertexArray() {
  GLuint vao, vbo, ibo;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glGenBuffers(1, &ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  SetVertexLayout();
}

// The shaders of a textured, coloured triangle in window pixels (`scale`
// is two over the window size), and one compiled.
inline constexpr const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
uniform vec2 scale;
out vec4 vColor;
out vec2 vUv;
void main() {
  gl_Position = vec4(position.x * scale.x - 1.0, 1.0 - position.y * scale.y, 0.0, 1.0);
  vColor = color;
  vUv = uv;
}
)";
inline constexpr const char* kFs = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D image;
out vec4 fragColor;
void main() { fragColor = texture(image, vUv) * vColor; }
)";

inline GLuint Shader(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

}  // namespace plain_gl
