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

}  // namespace plain_gl
