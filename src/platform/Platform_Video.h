// Video files, decoded for the engine to show in a window of its own.
//
// The engine relies on these promises:
// - A video opens from a plain file of the machine, never through any
//   other protocol or the network, in any container and codec that the
//   system's media libraries know.
// - Frames come in the order they are shown, each with its time in seconds
//   from the first frame (which is at 0); times never go backwards, and a
//   frame comes at most kMaxVideoFrameGap seconds after the one before.
// - Pixels are words 0xAARRGGBB with alpha 255, rows top first, scaled to
//   the output size (the video's own size until another is set).
// - The sound of the file is decoded on the way while frames are read, and
//   kept as interleaved stereo float frames at kAudioRate until taken; at
//   most kMaxWaitingVideoAudio frames wait (more are dropped).
// - A damaged file fails to open or ends early. Nothing reads outside the
//   file, no call throws, and memory stays bounded: the video and output
//   sizes keep to the image limits (16384 pixels a side, 2^26 in all).
// - Everything is called on the one thread that runs the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform_Audio.h"

namespace platform {

constexpr double kMaxVideoFrameGap = 10.0;
constexpr size_t kMaxWaitingVideoAudio = static_cast<size_t>(kAudioRate) * 20;

struct VideoFrame {
  int width = 0;
  int height = 0;
  double time = 0;  // seconds from the first frame
  std::vector<uint32_t> pixels;
};

class IVideoFile {
public:
  virtual ~IVideoFile() = default;
  // The video's own size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Frames per second as the file gives it; 0 when it does not say.
  virtual double FrameRate() const = 0;
  virtual bool HasAudio() const = 0;
  // Frames from now on come `width` x `height` pixels large; false, with
  // the size unchanged, when that size lies outside the image limits.
  virtual bool SetOutputSize(int width, int height) = 0;
  // The next frame; false at the end of the video, or where the rest of a
  // damaged file cannot be decoded.
  virtual bool NextFrame(VideoFrame& out) = 0;
  // Appends the sound decoded so far to `stereo` and forgets it.
  virtual void TakeAudio(std::vector<float>& stereo) = 0;
};

// Opens the video file at `path`; nothing, with a line for the user in
// `error`, when it does not exist, holds no video or cannot be decoded.
std::unique_ptr<IVideoFile> OpenVideoFile(const std::string& path, std::string& error);

}  // namespace platform
