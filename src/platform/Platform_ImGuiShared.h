// Inside the platform layer: what the runner's Dear ImGui windows share,
// their look and an offscreen target for pictures of them in tests.
#pragma once

#include <epoxy/gl.h>
#include <imgui.h>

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
