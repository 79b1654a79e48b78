// A 32-bit image in memory: row-major, top row first, each pixel a word
// 0xAARRGGBB (in memory B, G, R, A). Alpha 0 is fully transparent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Leaves new elements uninitialised, for pixel memory that is about to be
// overwritten in full (by inflating, say).
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class CBitmap32 {
public:
  // An empty image: no pixel memory.
  CBitmap32() = default;
  // An image of width x height pixels, all 0 (transparent black). Sizes of
  // 0 or less give an empty image.
  CBitmap32(int32_t width, int32_t height);
  // An image whose pixels the caller overwrites in full at once.
  static CBitmap32 Uninitialized(int32_t width, int32_t height);

  bool Exists() const { return exists_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  uint32_t* Pixels() { return pixels_.data(); }
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const uint32_t* Row(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  uint32_t& At(int32_t x, int32_t y) { return Row(y)[x]; }
  uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }

  void Clear();

  bool operator==(const CBitmap32&) const = default;

private:
  bool exists_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t, DefaultInitAllocator<uint32_t>> pixels_;
};

// Packs a pixel word from its channels.
constexpr uint32_t MakePixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
