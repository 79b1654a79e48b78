// Fuzzes the decoding of sound files as a game carries them: WAV, AIFF,
// FLAC and Ogg through libsndfile, MP3 through mpg123 and MIDI through
// FluidSynth, with our memory reader and rate conversion around them.
#include <cstdint>
#include <vector>

#include "platform/Platform_Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  platform::AudioClip clip;
  if (platform::DecodeAudio(file, "", clip)) {
    // A decoded clip is whole stereo frames within the length bound.
    if (clip.samples.size() % 2 != 0 || clip.FrameCount() > platform::kMaxClipFrames) __builtin_trap();
  }
  return 0;
}
