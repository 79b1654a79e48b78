// Audio: what the sound system needs of the platform.
//
// The engine mixes every sound itself, in 32-bit float stereo at one fixed
// rate, so that effects, fades and positions behave the same on every
// machine. The platform gives it two things:
//  - decoders that turn a sound file (in memory) into a clip at that rate;
//  - an output that plays blocks of mixed audio, either on the machine's
//    audio device or, headless, on a loopback device that renders each
//    block at once into memory so that a run can be checked afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Frames per second of every clip and of the output.
constexpr int32_t kAudioRate = 44100;

// Decoded audio: interleaved stereo float frames at kAudioRate.
struct AudioClip {
  std::vector<float> samples;
  size_t FrameCount() const { return samples.size() / 2; }
};

// The longest clip a decoder produces (longer sounds are cut): a bound on
// the memory a hostile or broken file can make us use.
constexpr size_t kMaxClipFrames = static_cast<size_t>(kAudioRate) * 60 * 10;

// Decodes a sound file held in memory: WAV, AIFF, FLAC and Ogg Vorbis
// through libsndfile, MP3 through mpg123, standard MIDI files through
// FluidSynth with the sound font `soundFont` (the system's General MIDI
// font when empty). False, with `out` empty, when no decoder can read it;
// never reads outside `data`.
bool DecodeAudio(const std::vector<uint8_t>& data, const std::string& soundFont, AudioClip& out);

// The General MIDI sound font of the system, or empty when there is none.
std::string DefaultSoundFont();

// Where a spatial stream is heard from. The listener stands at the origin
// looking along +z, with +x to its right and +y up. Within `minDistance`
// the stream is at full level; beyond it the level falls with the distance
// (half as loud twice as far) until `maxDistance`, and stays there. Outside
// a cone of `coneInside` degrees around `coneDirection` the level falls
// towards `coneOutsideGain`, reached at `coneOutside` degrees; a zero
// direction sounds the same all around.
struct SpatialPlacement {
  float position[3] = {0, 0, 0};
  float minDistance = 1, maxDistance = 1e9f;
  float coneDirection[3] = {0, 0, 1};
  float coneInside = 360, coneOutside = 360, coneOutsideGain = 1;
};

// Where mixed audio goes.
class IAudioOutput {
public:
  virtual ~IAudioOutput() = default;
  // A mono stream that the audio library places in space and mixes into
  // the output itself; -1 when it has no voice left for one.
  virtual int32_t OpenSpatial() = 0;
  virtual void CloseSpatial(int32_t stream) = 0;
  virtual void PlaceSpatial(int32_t stream, const SpatialPlacement& placement) = 0;
  // Queues the stream's next `frames` mono frames. A stream plays what it
  // was given in step with the blocks of Submit that follow, and falls
  // silent when it runs out.
  virtual void QueueSpatial(int32_t stream, const float* samples, size_t frames) = 0;
  // Whether the stream has played everything it was given.
  virtual bool SpatialDone(int32_t stream) = 0;
  // Plays `frames` stereo float frames. A loopback output renders them at
  // once through the audio library and appends the 16-bit result to its
  // capture; a device output queues them for the device.
  virtual void Submit(const float* samples, size_t frames) = 0;
  // Everything a loopback output has rendered so far (interleaved 16-bit
  // stereo); always empty for a device output.
  virtual const std::vector<int16_t>& Captured() const = 0;
};

enum class AudioOpenError { None, NoDevice, NoContext };

// Opens the audio device (or, with `loopback`, a loopback device that needs
// no sound card at all). Null with the reason in `error` when it cannot be
// opened.
std::unique_ptr<IAudioOutput> OpenAudioOutput(bool loopback, AudioOpenError& error);

// Writes interleaved 16-bit stereo samples at kAudioRate as a WAV file.
bool WriteWavFile(const std::string& file, const std::vector<int16_t>& samples);

}  // namespace platform
