#include "platform/Platform_Video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {

// The media libraries are opened the first time a video is, not when the
// runner starts: linked in, they and the codec libraries they pull in add
// a tenth of a second to every start of the program.
#define KV_MEDIA_FUNCTIONS(X) \
  X(util, av_channel_layout_compare) \
  X(util, av_channel_layout_copy) \
  X(util, av_channel_layout_default) \
  X(util, av_channel_layout_uninit) \
  X(util, av_dict_free) \
  X(util, av_dict_set) \
  X(format, av_find_best_stream) \
  X(util, av_frame_alloc) \
  X(util, av_frame_free) \
  X(util, av_frame_unref) \
  X(format, av_guess_frame_rate) \
  X(util, av_log_set_level) \
  X(codec, av_packet_alloc) \
  X(codec, av_packet_free) \
  X(codec, av_packet_unref) \
  X(format, av_read_frame) \
  X(codec, avcodec_alloc_context3) \
  X(codec, avcodec_find_decoder) \
  X(codec, avcodec_free_context) \
  X(codec, avcodec_open2) \
  X(codec, avcodec_parameters_to_context) \
  X(codec, avcodec_receive_frame) \
  X(codec, avcodec_send_packet) \
  X(format, avformat_close_input) \
  X(format, avformat_find_stream_info) \
  X(format, avformat_open_input) \
  X(resample, swr_alloc_set_opts2) \
  X(resample, swr_convert) \
  X(resample, swr_free) \
  X(resample, swr_get_out_samples) \
  X(resample, swr_init) \
  X(scale, sws_freeContext) \
  X(scale, sws_getCachedContext) \
  X(scale, sws_scale)

struct RMediaApi {
#define X(lib, name) decltype(&::name) name = nullptr;
  KV_MEDIA_FUNCTIONS(X)
#undef X
};

#define KV_SONAME(base, major) "lib" base ".so." AV_STRINGIFY(major)

// The functions, or nothing when a library or a function is missing.
const RMediaApi* LoadMedia() {
  static const RMediaApi* loaded = [] () -> const RMediaApi* {
    struct Library {
      const char* soname;
      void* handle = nullptr;
    };
    Library util{KV_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR)}, codec{KV_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR)},
        format{KV_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)}, scale{KV_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)},
        resample{KV_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR)};
    for (Library* l : {&util, &codec, &format, &scale, &resample})
      if (!(l->handle = dlopen(l->soname, RTLD_NOW | RTLD_LOCAL))) return nullptr;
    static RMediaApi api;
#define X(lib, name)                                                   \
  api.name = reinterpret_cast<decltype(&::name)>(dlsym(lib.handle, #name)); \
  if (!api.name) return nullptr;
    KV_MEDIA_FUNCTIONS(X)
#undef X
    // The libraries stay loaded for the rest of the run.
    return &api;
  }();
  return loaded;
}

const RMediaApi* av = nullptr;

// The image limits every picture of the engine keeps to.
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 26;
// Packets read without a frame coming out before a file counts as ended:
// a damaged stream must not keep the player reading garbage for ever.
constexpr int kMaxPacketsWithoutFrame = 4096;

bool SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// The media libraries write their complaints about damaged files to the
// terminal; the engine reports failures in its own words.
void QuietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av->av_log_set_level(AV_LOG_QUIET); });
}

struct FormatCloser {
  void operator()(AVFormatContext* f) const { av->avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { av->avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av->av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av->av_packet_free(&p); }
};
struct ScalerFreer {
  void operator()(SwsContext* s) const { av->sws_freeContext(s); }
};
struct ResamplerFreer {
  void operator()(SwrContext* s) const { av->swr_free(&s); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// A decoder for one stream of the file; nothing when the system has none.
CodecPtr OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = av->avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  CodecPtr ctx(av->avcodec_alloc_context3(codec));
  if (!ctx || av->avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
  ctx->thread_count = 1;
  if (av->avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
  return ctx;
}

class CVideoFile final : public IVideoFile {
public:
  CVideoFile() = default;
  CVideoFile(const CVideoFile&) = delete;
  CVideoFile& operator=(const CVideoFile&) = delete;
  ~CVideoFile() override { av->av_channel_layout_uninit(&inLayout_); }

  bool Open(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      error = "no such file";
      return false;
    }
    // Only plain files, also for the files a playlist format would name.
    AVDictionary* options = nullptr;
    av->av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const std::string url = "file:" + path;
    const int opened = av->avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av->av_dict_free(&options);
    if (opened < 0) {
      error = "not a video file the system can read";
      return false;
    }
    format_.reset(raw);
    if (av->avformat_find_stream_info(format_.get(), nullptr) < 0) {
      error = "the file's streams cannot be read";
      return false;
    }
    videoIndex_ = av->av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex_ < 0) {
      error = "the file holds no video";
      return false;
    }
    AVStream* vs = format_->streams[videoIndex_];
    video_ = OpenDecoder(vs);
    if (!video_) {
      error = "the system has no decoder for the file's video";
      return false;
    }
    width_ = video_->width;
    height_ = video_->height;
    if (!SizeAllowed(width_, height_)) {
      error = "the video's size is not usable";
      return false;
    }
    outWidth_ = width_;
    outHeight_ = height_;
    const AVRational rate = av->av_guess_frame_rate(format_.get(), vs, nullptr);
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    if (!std::isfinite(frameRate_) || frameRate_ < 0 || frameRate_ > 1000) frameRate_ = 0;
    timeBase_ = av_q2d(vs->time_base);
    audioIndex_ = av->av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    if (audioIndex_ >= 0) {
      audio_ = OpenDecoder(format_->streams[audioIndex_]);
      if (!audio_) audioIndex_ = -1;
    }
    // Streams we do not play are not even read out of the container.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
      if (static_cast<int>(i) != videoIndex_ && static_cast<int>(i) != audioIndex_)
        format_->streams[i]->discard = AVDISCARD_ALL;
    frame_.reset(av->av_frame_alloc());
    packet_.reset(av->av_packet_alloc());
    if (!frame_ || !packet_) {
      error = "out of memory";
      return false;
    }
    return true;
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  double FrameRate() const override { return frameRate_; }
  bool HasAudio() const override { return audio_ != nullptr; }

  bool SetOutputSize(int width, int height) override {
    if (!SizeAllowed(width, height)) return false;
    outWidth_ = width;
    outHeight_ = height;
    return true;
  }

  bool NextFrame(VideoFrame& out) override {
    if (ended_) return false;
    int packets = 0;
    for (;;) {
      const int received = av->avcodec_receive_frame(video_.get(), frame_.get());
      if (received == 0) {
        const bool made = Convert(out);
        av->av_frame_unref(frame_.get());
        if (made) return true;
        continue;
      }
      if (received != AVERROR(EAGAIN) || draining_ || ++packets > kMaxPacketsWithoutFrame) return End();
      if (!ReadPacket()) {
        // The end of the file: what the decoders still hold comes out.
        draining_ = true;
        av->avcodec_send_packet(video_.get(), nullptr);
        if (audio_ && av->avcodec_send_packet(audio_.get(), nullptr) == 0) ReceiveAudio();
      }
    }
  }

  void TakeAudio(std::vector<float>& stereo) override {
    stereo.insert(stereo.end(), audioWaiting_.begin(), audioWaiting_.end());
    audioWaiting_.clear();
  }

private:
  bool End() {
    ended_ = true;
    return false;
  }

  // Reads the next packet and hands it to its decoder (a sound packet is
  // decoded at once). False at the end of the file or where it cannot be
  // read further.
  bool ReadPacket() {
    if (av->av_read_frame(format_.get(), packet_.get()) < 0) return false;
    if (packet_->stream_index == videoIndex_) {
      // A packet the decoder refuses is skipped, as players do.
      av->avcodec_send_packet(video_.get(), packet_.get());
    } else if (packet_->stream_index == audioIndex_ && audio_) {
      if (av->avcodec_send_packet(audio_.get(), packet_.get()) == 0) ReceiveAudio();
    }
    av->av_packet_unref(packet_.get());
    return true;
  }

  void ReceiveAudio() {
    while (av->avcodec_receive_frame(audio_.get(), frame_.get()) == 0) {
      AppendAudio(*frame_);
      av->av_frame_unref(frame_.get());
    }
  }

  // Resamples a decoded block of sound to stereo float at kAudioRate.
  void AppendAudio(const AVFrame& f) {
    if (f.nb_samples <= 0 || f.sample_rate <= 0 || f.ch_layout.nb_channels <= 0) return;
    if (!resampler_ || f.sample_rate != inRate_ || f.format != inFormat_ ||
        av->av_channel_layout_compare(&f.ch_layout, &inLayout_) != 0) {
      resampler_.reset();
      av->av_channel_layout_uninit(&inLayout_);
      if (av->av_channel_layout_copy(&inLayout_, &f.ch_layout) < 0) return;
      AVChannelLayout stereo{};
      av->av_channel_layout_default(&stereo, 2);
      SwrContext* swr = nullptr;
      if (av->swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, kAudioRate, &inLayout_,
                              static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr) < 0)
        return;
      resampler_.reset(swr);
      if (av->swr_init(swr) < 0) {
        resampler_.reset();
        return;
      }
      inRate_ = f.sample_rate;
      inFormat_ = f.format;
    }
    const int room = av->swr_get_out_samples(resampler_.get(), f.nb_samples);
    if (room <= 0) return;
    std::vector<float> block(static_cast<size_t>(room) * 2);
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(block.data())};
    const int made = av->swr_convert(resampler_.get(), outPlanes, room, const_cast<const uint8_t**>(f.extended_data),
                                 f.nb_samples);
    if (made <= 0) return;
    const size_t frames = std::min(static_cast<size_t>(made), kMaxWaitingVideoAudio - audioWaiting_.size() / 2);
    audioWaiting_.insert(audioWaiting_.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(frames * 2));
  }

  // Scales the decoded frame into `out`; false for a frame that cannot be
  // shown (a damaged one of no size or an unknown pixel format).
  bool Convert(VideoFrame& out) {
    const AVFrame& f = *frame_;
    if (!SizeAllowed(f.width, f.height) || f.format < 0) return false;
    SwsContext* scaler =
        av->sws_getCachedContext(scaler_.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format), outWidth_,
                             outHeight_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    scaler_.reset(scaler);
    if (!scaler) return false;
    out.width = outWidth_;
    out.height = outHeight_;
    out.pixels.resize(static_cast<size_t>(outWidth_) * static_cast<size_t>(outHeight_));
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.pixels.data())};
    const int strides[1] = {outWidth_ * 4};
    if (av->sws_scale(scaler, f.data, f.linesize, 0, f.height, planes, strides) <= 0) return false;
    for (uint32_t& p : out.pixels) p |= 0xFF000000u;
    out.time = FrameTime(f);
    return true;
  }

  // The frame's time from the first frame's, kept in order and within the
  // longest gap; a frame without a time follows the one before by one
  // frame period.
  double FrameTime(const AVFrame& f) {
    const double period = frameRate_ > 0 ? 1.0 / frameRate_ : 0.04;
    double t = lastTime_ + period;
    if (f.best_effort_timestamp != AV_NOPTS_VALUE) {
      const double stamp = static_cast<double>(f.best_effort_timestamp) * timeBase_;
      if (!haveFirst_) {
        first_ = stamp;
        haveFirst_ = true;
      }
      t = stamp - first_;
    }
    if (!std::isfinite(t)) t = lastTime_ + period;
    t = shownAny_ ? std::clamp(t, lastTime_, lastTime_ + kMaxVideoFrameGap) : 0.0;
    shownAny_ = true;
    lastTime_ = t;
    return t;
  }

  FormatPtr format_;
  CodecPtr video_, audio_;
  FramePtr frame_;
  PacketPtr packet_;
  std::unique_ptr<SwsContext, ScalerFreer> scaler_;
  std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
  AVChannelLayout inLayout_{};
  int inRate_ = 0, inFormat_ = -1;
  int videoIndex_ = -1, audioIndex_ = -1;
  int width_ = 0, height_ = 0, outWidth_ = 0, outHeight_ = 0;
  double frameRate_ = 0, timeBase_ = 0;
  double first_ = 0, lastTime_ = 0;
  bool haveFirst_ = false, shownAny_ = false;
  bool draining_ = false, ended_ = false;
  std::vector<float> audioWaiting_;
};

}  // namespace

std::unique_ptr<IVideoFile> OpenVideoFile(const std::string& path, std::string& error) {
  if (!av && !(av = LoadMedia())) {
    error = "the media libraries cannot be loaded";
    return nullptr;
  }
  QuietLibraries();
  auto video = std::make_unique<CVideoFile>();
  if (!video->Open(path, error)) return nullptr;
  return video;
}

}  // namespace platform
