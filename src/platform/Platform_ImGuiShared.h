// Inside the platform layer: what the runner's Dear ImGui windows share,
// their look and an offscreen target for pictures of them in tests.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Light, square, thin borders, nothing keeping a page off the window's
// edges.
inline void ApplyImGuiLook() {
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.ChildRounding = 0;
  style.FrameRounding = 0;
  style.PopupRounding = 0;
  style.TabRounding = 0;
  style.WindowBorderSize = 1;
  style.FrameBorderSize = 1;
  style.WindowPadding = ImVec2(4, 4);
  style.ItemSpacing = ImVec2(6, 4);
  style.DisplaySafeAreaPadding = ImVec2(0, 0);
}

// What a runner's ImGui window is made of. Everything made is the caller's
// to free, also after a failure.
struct RImGuiWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ImGuiContext* imgui = nullptr;
  bool sdlBackend = false, glBackend = false;
};

// Makes a window (flags besides OpenGL are the caller's) with an OpenGL 3.3
// core context and an ImGui context with the runner's look, makes both
// current and starts ImGui's SDL and OpenGL back-ends. `navigation`: the
// keyboard moves between the widgets. False when something could not be
// made.
inline bool OpenImGuiWindow(RImGuiWindow& w, const char* title, int x, int y, int width, int height, Uint32 flags,
                            bool navigation) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  w.window = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (!w.window) return false;
  w.context = SDL_GL_CreateContext(w.window);
  if (!w.context) return false;
  SDL_GL_SetSwapInterval(0);
  w.imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(w.imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  if (navigation) io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  ApplyImGuiLook();
  w.sdlBackend = ImGui_ImplSDL2_InitForOpenGL(w.window, w.context);
  w.glBackend = w.sdlBackend && ImGui_ImplOpenGL3_Init("#version 330 core");
  return w.glBackend;
}

// Renders the ImGui frame begun last into `framebuffer` (0: the window's
// back buffer), on the window background colour.
inline void RenderImGuiFrame(GLuint framebuffer) {
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, static_cast<GLsizei>(data->DisplaySize.x), static_cast<GLsizei>(data->DisplaySize.y));
  const ImVec4 back = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  glClearColor(back.x, back.y, back.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(data);
}

// A colour buffer of the current OpenGL context to draw a picture into.
class COffscreenTarget {
public:
  COffscreenTarget(int width, int height) : width_(width), height_(height) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  }
  ~COffscreenTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
  }
  COffscreenTarget(const COffscreenTarget&) = delete;
  COffscreenTarget& operator=(const COffscreenTarget&) = delete;

  bool Complete() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  GLuint Framebuffer() const { return framebuffer_; }

  // The picture as 0xAARRGGBB, rows top first; false after a GL error.
  bool Read(std::vector<uint32_t>& pixels) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    std::vector<uint32_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    // GL keeps the bottom row first.
    pixels.resize(rows.size());
    for (int y = 0; y < height_; ++y)
      std::copy_n(rows.begin() + static_cast<ptrdiff_t>(y) * width_, width_,
                  pixels.begin() + static_cast<ptrdiff_t>(height_ - 1 - y) * width_);
    return glGetError() == GL_NO_ERROR;
  }

private:
  int width_, height_;
  GLuint texture_ = 0, framebuffer_ = 0;
};

}  // namespace platform
