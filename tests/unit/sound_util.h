// Small sound files made on the spot, and level measurements of rendered
// 16-bit stereo audio.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace sound_util {

// A mono 16-bit WAV file at `rate` holding `samples` (from -1 to 1).
inline std::vector<uint8_t> Wav(const std::vector<float>& samples, uint32_t rate = 44100) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  for (char c : std::string_view("RIFF")) out.push_back(static_cast<uint8_t>(c));
  put(36 + dataBytes, 4);
  for (char c : std::string_view("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  for (char c : std::string_view("data")) out.push_back(static_cast<uint8_t>(c));
  put(dataBytes, 4);
  for (float s : samples) put(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(s * 32767.0f))), 2);
  return out;
}

// A sine of `hz` lasting `seconds` at amplitude `level`.
inline std::vector<float> Sine(double hz, double seconds, float level = 0.5f, uint32_t rate = 44100) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = level * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(i) / rate));
  return out;
}

// A click: `frames` frames at `level`, then nothing.
inline std::vector<float> Click(size_t frames = 44, float level = 0.8f) { return std::vector<float>(frames, level); }

// The root-mean-square level of one side (0 left, 1 right) of interleaved
// stereo, over frames [from, to).
inline double Rms(const std::vector<int16_t>& stereo, int side, size_t from, size_t to) {
  to = std::min(to, stereo.size() / 2);
  if (from >= to) return 0;
  double sum = 0;
  for (size_t f = from; f < to; ++f) {
    const double v = stereo[2 * f + static_cast<size_t>(side)] / 32767.0;
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

// The first frame at or after `from` where either side reaches `threshold`
// (a fraction of full scale); the frame count when none does.
inline size_t FirstLoud(const std::vector<int16_t>& stereo, double threshold, size_t from = 0) {
  const size_t frames = stereo.size() / 2;
  for (size_t f = from; f < frames; ++f)
    if (std::abs(stereo[2 * f]) / 32767.0 >= threshold || std::abs(stereo[2 * f + 1]) / 32767.0 >= threshold) return f;
  return frames;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace sound_util
