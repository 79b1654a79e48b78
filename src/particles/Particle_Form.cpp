#include "particles/Particle_Form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "particles/Particle_Main.h"
#include "resources/Graphics_Image.h"
#include "resources/Sprite_Main.h"

namespace particles {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCentre = kShapeImageSize / 2.0;

std::array<std::unique_ptr<CSprite>, kShapeCount> g_ShapeSprites;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A coverage of 1 inside the edge at `edge` and 0 outside, with a
// one-pixel soft rim, for a distance `d` from the centre of the shape.
double Inside(double d, double edge) { return Clamp01(edge - d + 0.5); }

// Value noise of our own: the images must be the same on every run and
// must not touch the game's random generator.
double Hash(int32_t x, int32_t y, uint32_t salt) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + salt * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777215.0;
}

double SmoothNoise(double x, double y, uint32_t salt) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const double a = Hash(ix, iy, salt), b = Hash(ix + 1, iy, salt);
  const double c = Hash(ix, iy + 1, salt), d = Hash(ix + 1, iy + 1, salt);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Three octaves of noise in 0 ... 1, features about `scale` pixels wide.
double Turbulence(double x, double y, double scale, uint32_t salt) {
  double sum = 0, weight = 0, amplitude = 1;
  for (int octave = 0; octave < 3; ++octave) {
    sum += amplitude * SmoothNoise(x / scale + 17.3 * octave, y / scale - 9.1 * octave, salt + octave);
    weight += amplitude;
    amplitude /= 2;
    scale /= 2;
  }
  return sum / weight;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double t = Clamp01(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy));
  return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

bool InStar(double x, double y) {
  // A five-pointed star, one point up: inside when the point lies within
  // the star's polygon (crossing count over its ten corners).
  std::array<double, 20> corners{};
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 == 0 ? 30.0 : 12.0;
    const double angle = -kPi / 2 + i * kPi / 5;
    corners[2 * i] = radius * std::cos(angle);
    corners[2 * i + 1] = radius * std::sin(angle);
  }
  bool inside = false;
  for (int i = 0, j = 9; i < 10; j = i++) {
    const double xi = corners[2 * i], yi = corners[2 * i + 1], xj = corners[2 * j], yj = corners[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// The coverage of shape k at (x, y), measured from the image's centre.
double Coverage(int32_t shape, double x, double y) {
  const double r = std::hypot(x, y);
  switch (shape) {
    case 0:  // pixel: a dot of 2 x 2 pixels at the centre
      return std::fabs(x) < 1 && std::fabs(y) < 1 ? 1 : 0;
    case 1:  // disk
      return Inside(r, 30);
    case 2:  // square
      return Inside(std::max(std::fabs(x), std::fabs(y)), 28);
    case 3:  // line: a thin horizontal bar across the image
      return Inside(std::fabs(y), 1.5) * Inside(std::fabs(x), 30);
    case 4: {  // star, smoothed by four by four samples a pixel
      int count = 0;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) count += InStar(x - 0.375 + i * 0.25, y - 0.375 + j * 0.25) ? 1 : 0;
      return count / 16.0;
    }
    case 5:  // circle: an outline
      return Inside(std::fabs(r - 28), 1.5);
    case 6:  // ring: a soft band
      return r > 31 ? 0 : std::exp(-std::pow((r - 22) / 5.0, 2));
    case 7:  // sphere: bright in the middle, fading towards the rim
      return r >= 30.5 ? 0 : std::sqrt(Clamp01(1 - std::pow(r / 30.5, 2)));
    case 8: {  // flare: a glow with a faint cross of rays
      const double glow = std::pow(Clamp01(1 - r / 31), 2.2);
      const double rays = std::max(std::exp(-std::fabs(y) * 1.2) * Clamp01(1 - std::fabs(x) / 31),
                                   std::exp(-std::fabs(x) * 1.2) * Clamp01(1 - std::fabs(y) / 31));
      return Clamp01(glow + 0.6 * rays);
    }
    case 9: {  // spark: four sharp rays from a small bright core
      const double horizontal = Clamp01(1 - std::fabs(x) / 31);
      const double vertical = Clamp01(1 - std::fabs(y) / 31);
      const double rays = std::max(Clamp01(1 - std::fabs(y) / (0.5 + 3 * horizontal)) * horizontal,
                                   Clamp01(1 - std::fabs(x) / (0.5 + 3 * vertical)) * vertical);
      const double core = std::pow(Clamp01(1 - r / 8), 1.5);
      return Clamp01(rays + core);
    }
    case 10: {  // explosion: a ragged fiery ball
      const double body = Clamp01(1 - r / 31);
      const double noise = Turbulence(x + 32, y + 32, 12, 10);
      return Clamp01(body * 1.8 * (0.35 + 0.65 * noise));
    }
    case 11: {  // cloud: a soft, lumpy puff
      const double body = std::pow(Clamp01(1 - r / 31.5), 0.7);
      const double noise = Turbulence(x + 32, y + 32, 20, 20);
      return Clamp01(body * (0.45 + 0.75 * noise) - 0.1);
    }
    case 12: {  // smoke: thin, wispy and uneven
      const double body = std::pow(Clamp01(1 - r / 31.5), 1.4);
      const double noise = Turbulence(x + 32, y + 32, 10, 30);
      return Clamp01(body * (noise * 1.6 - 0.2));
    }
    case 13: {  // snow: a flake of six spokes, each with two pairs of twigs
      double d = 1e9;
      for (int i = 0; i < 6; ++i) {
        const double a = i * kPi / 3, ca = std::cos(a), sa = std::sin(a);
        d = std::min(d, SegmentDistance(x, y, 0, 0, 27 * ca, 27 * sa));
        for (double at : {12.0, 20.0}) {
          const double bx = at * ca, by = at * sa, twig = at == 12.0 ? 8.0 : 5.0;
          for (double side : {-1.0, 1.0}) {
            const double ta = a + side * kPi / 4;
            d = std::min(d, SegmentDistance(x, y, bx, by, bx + twig * std::cos(ta), by + twig * std::sin(ta)));
          }
        }
      }
      return Inside(d, 1.2);
    }
    default:
      return 0;
  }
}

}  // namespace

CBitmap32 ShapeImage(int32_t index) {
  if (index < 0 || index >= kShapeImageCount) return {};
  CBitmap32 image(kShapeImageSize, kShapeImageSize);
  for (int32_t py = 0; py < kShapeImageSize; ++py)
    for (int32_t px = 0; px < kShapeImageSize; ++px) {
      uint32_t grey = 255;
      if (index > 0) grey = static_cast<uint32_t>(std::lround(255 * Coverage(index - 1, px + 0.5 - kCentre, py + 0.5 - kCentre)));
      image.At(px, py) = 0xFF000000u | grey * 0x010101u;
    }
  return image;
}

void BuildShapeSprites() {
  if (g_ShapeSprites[0]) return;
  const CBitmap32 colour = ShapeImage(0);
  const auto origin = static_cast<int32_t>(kCentre);
  for (int32_t k = 0; k < kShapeCount; ++k) {
    auto sprite = std::make_unique<CSprite>();
    sprite->LoadFromBitmap(colour, true, false, false, false, true, origin, origin);
    AlphaFrom(sprite->frames[0], ShapeImage(k + 1));
    sprite->CreateTextures();
    g_ShapeSprites[static_cast<size_t>(k)] = std::move(sprite);
  }
}

const CSprite* ShapeSprite(int32_t shape) {
  if (shape < 0 || shape >= kShapeCount) return nullptr;
  return g_ShapeSprites[static_cast<size_t>(shape)].get();
}

void FreeShapeSprites() {
  for (auto& sprite : g_ShapeSprites) sprite.reset();
}

}  // namespace particles
