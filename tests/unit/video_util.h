// Small video files made by the tests themselves with the system's media
// libraries, so that no binary fixture is needed: frames of two colours
// each (the left half one, the right half its complement), losslessly
// coded, with a tone for their sound when asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_video {

struct Recipe {
  int width = 64;
  int height = 48;
  int fps = 25;
  std::vector<uint32_t> colors;  // 0xRRGGBB of the left half, one per frame
  bool sound = false;            // a 440 Hz tone in stereo at 44100 Hz
};

// The colour of the right half of a frame whose left half is `color`.
inline uint32_t Complement(uint32_t color) { return 0xFFFFFFu ^ color; }

// Writes the video (FFV1 in a NUT container); false when the libraries
// cannot make it.
bool WriteVideo(const std::string& path, const Recipe& recipe);

}  // namespace test_video
