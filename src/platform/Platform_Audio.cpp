#include "platform/Platform_Audio.h"

#define AL_ALEXT_PROTOTYPES
#include <dlfcn.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fluidsynth.h>
#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string_view>

namespace platform {

namespace {

// Turns frames of any channel count and rate into stereo at kAudioRate.
// Mono is copied to both sides; of more channels the first two are kept.
void AppendConverted(const float* in, size_t frames, int channels, int rate, AudioClip& out) {
  if (frames == 0 || channels <= 0 || rate <= 0) return;
  auto side = [&](size_t f, int c) { return in[f * static_cast<size_t>(channels) + static_cast<size_t>(std::min(c, channels - 1))]; };
  if (rate == kAudioRate) {
    for (size_t f = 0; f < frames && out.FrameCount() < kMaxClipFrames; ++f) {
      out.samples.push_back(side(f, 0));
      out.samples.push_back(side(f, 1));
    }
    return;
  }
  // Linear interpolation is plenty for game sounds and keeps decoding fast.
  const double step = static_cast<double>(rate) / kAudioRate;
  const size_t outFrames = std::min(static_cast<size_t>(static_cast<double>(frames) / step), kMaxClipFrames);
  for (size_t o = 0; o < outFrames && out.FrameCount() < kMaxClipFrames; ++o) {
    const double pos = static_cast<double>(o) * step;
    const size_t i = static_cast<size_t>(pos);
    const size_t j = std::min(i + 1, frames - 1);
    const float t = static_cast<float>(pos - static_cast<double>(i));
    for (int c = 0; c < 2; ++c) out.samples.push_back(side(i, c) * (1 - t) + side(j, c) * t);
  }
}

// ---- libsndfile, reading from memory ----

struct MemoryFile {
  const std::vector<uint8_t>* data;
  sf_count_t pos;
};

sf_count_t MemLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->data->size()); }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(m->data->size());
  sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? size : 0;
  m->pos = std::clamp<sf_count_t>(base + offset, 0, size);
  return m->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(m->data->size());
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - m->pos);
  if (n > 0) std::memcpy(ptr, m->data->data() + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

bool DecodeWithSndfile(const std::vector<uint8_t>& data, AudioClip& out) {
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  MemoryFile file{&data, 0};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) return false;
  bool ok = info.channels > 0 && info.channels <= 64 && info.samplerate > 0 && info.samplerate <= 768000;
  if (ok) {
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    for (;;) {
      const sf_count_t got = sf_readf_float(sf, block.data(), 4096);
      if (got <= 0) break;
      AppendConverted(block.data(), static_cast<size_t>(got), info.channels, info.samplerate, out);
      if (out.FrameCount() >= kMaxClipFrames) break;
    }
  }
  sf_close(sf);
  return ok && out.FrameCount() > 0;
}

// ---- mpg123 ----

bool LooksLikeMp3(const std::vector<uint8_t>& data) {
  if (data.size() >= 3 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') return true;
  return data.size() >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;
}

bool DecodeWithMpg123(const std::vector<uint8_t>& data, AudioClip& out) {
  if (!LooksLikeMp3(data)) return false;
  static const bool initialised = mpg123_init() == MPG123_OK;
  if (!initialised) return false;
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return false;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  long rate = 0;
  int channels = 0, encoding = 0;
  bool ok = mpg123_open_feed(mh) == MPG123_OK && mpg123_feed(mh, data.data(), data.size()) == MPG123_OK;
  std::vector<unsigned char> block(1 << 16);
  while (ok && out.FrameCount() < kMaxClipFrames) {
    size_t done = 0;
    const int r = mpg123_read(mh, block.data(), block.size(), &done);
    if (r == MPG123_NEW_FORMAT) {
      mpg123_getformat(mh, &rate, &channels, &encoding);
      continue;
    }
    if (done > 0 && channels > 0 && rate > 0) {
      std::vector<float> floats(done / sizeof(float));
      std::memcpy(floats.data(), block.data(), floats.size() * sizeof(float));
      AppendConverted(floats.data(), floats.size() / static_cast<size_t>(channels), channels, static_cast<int>(rate), out);
    }
    if (r != MPG123_OK) break;
  }
  mpg123_delete(mh);
  return out.FrameCount() > 0;
}

// ---- FluidSynth ----

// FluidSynth is opened the first time a MIDI sound is decoded: it and the
// libraries it needs take a long time to load, which games without MIDI
// music need not spend when they start.
#define KV_FLUID_FUNCTIONS(X)                                                                                   \
  X(fluid_set_log_function) X(new_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_setstr)             \
  X(fluid_settings_setint) X(new_fluid_synth) X(fluid_synth_sfload) X(new_fluid_player) X(fluid_player_add_mem) \
  X(fluid_player_play) X(fluid_player_get_status) X(fluid_synth_write_float) X(fluid_player_stop)              \
  X(delete_fluid_player) X(delete_fluid_synth) X(delete_fluid_settings)

struct RFluidApi {
#define X(name) decltype(&::name) name = nullptr;
  KV_FLUID_FUNCTIONS(X)
#undef X
};

// The functions, or nothing when the library or a function is missing.
const RFluidApi* LoadFluidSynth() {
  static const RFluidApi* loaded = []() -> const RFluidApi* {
    void* handle = dlopen(KV_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static RFluidApi api;
#define X(name)                                                            \
  api.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!api.name) return nullptr;
    KV_FLUID_FUNCTIONS(X)
#undef X
    // The library stays loaded for the rest of the run.
    return &api;
  }();
  return loaded;
}

void QuietLog(int, const char*, void*) {}

bool DecodeWithFluidSynth(const std::vector<uint8_t>& data, const std::string& soundFont, AudioClip& out) {
  // A standard MIDI file: a 6-byte header chunk with at least one track,
  // followed by the first track chunk.
  if (data.size() < 22 || std::memcmp(data.data(), "MThd", 4) != 0 || data[4] != 0 || data[5] != 0 || data[6] != 0 ||
      data[7] != 6 || (data[10] == 0 && data[11] == 0) || std::memcmp(data.data() + 14, "MTrk", 4) != 0)
    return false;
  const std::string font = soundFont.empty() ? DefaultSoundFont() : soundFont;
  if (font.empty()) return false;
  const RFluidApi* fluid = LoadFluidSynth();
  if (!fluid) return false;
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid->fluid_set_log_function(level, QuietLog, nullptr);
  fluid_settings_t* settings = fluid->new_fluid_settings();
  if (!settings) return false;
  fluid->fluid_settings_setnum(settings, "synth.sample-rate", kAudioRate);
  // The player must follow the rendered samples, not the wall clock.
  fluid->fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid->fluid_settings_setint(settings, "synth.lock-memory", 0);
  bool ok = false;
  if (fluid_synth_t* synth = fluid->new_fluid_synth(settings)) {
    if (fluid->fluid_synth_sfload(synth, font.c_str(), 1) != FLUID_FAILED) {
      if (fluid_player_t* player = fluid->new_fluid_player(synth)) {
        if (fluid->fluid_player_add_mem(player, data.data(), data.size()) == FLUID_OK && fluid->fluid_player_play(player) == FLUID_OK) {
          constexpr int kBlock = 1024;
          std::vector<float> block(kBlock * 2);
          // After the last event the notes ring on for a second.
          size_t tail = kAudioRate;
          while (out.FrameCount() < kMaxClipFrames) {
            const bool playing = fluid->fluid_player_get_status(player) == FLUID_PLAYER_PLAYING;
            if (!playing) {
              if (tail < kBlock) break;
              tail -= kBlock;
            }
            fluid->fluid_synth_write_float(synth, kBlock, block.data(), 0, 2, block.data(), 1, 2);
            AppendConverted(block.data(), kBlock, 2, kAudioRate, out);
          }
          ok = out.FrameCount() > static_cast<size_t>(kAudioRate);
          if (!ok) out.samples.clear();
        }
        fluid->fluid_player_stop(player);
        fluid->delete_fluid_player(player);
      }
    }
    fluid->delete_fluid_synth(synth);
  }
  fluid->delete_fluid_settings(settings);
  return ok;
}

// ---- outputs ----

// Converts float samples to 16 bits, rounding, without dither so that
// silence stays exact zeros.
int16_t ToShort(float v) {
  const float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(std::lrint(scaled));
}

// A streaming source: blocks are queued as buffers, and finished buffers
// are used again. Works on the current context.
class CStream {
public:
  bool Open() {
    alGetError();
    alGenSources(1, &source_);
    return alGetError() == AL_NO_ERROR;
  }
  void Close() {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    buffers_.clear();
    free_.clear();
    sizes_.clear();
  }
  ALuint Source() const { return source_; }
  // Takes back the buffers that have played.
  void Reclaim() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !sizes_.empty()) {
      ALuint b = 0;
      alSourceUnqueueBuffers(source_, 1, &b);
      free_.push_back(b);
      sizes_.pop_front();
    }
  }
  size_t QueuedBuffers() const { return sizes_.size(); }
  // Frames queued and not yet played.
  size_t PendingFrames() const {
    size_t total = 0;
    for (size_t n : sizes_) total += n;
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    return total - std::min(total, static_cast<size_t>(std::max(offset, 0)));
  }
  void Queue(ALenum format, const float* samples, size_t frames, size_t channels) {
    ALuint buffer = 0;
    if (!free_.empty()) {
      buffer = free_.back();
      free_.pop_back();
    } else {
      alGenBuffers(1, &buffer);
      buffers_.push_back(buffer);
    }
    alBufferData(buffer, format, samples, static_cast<ALsizei>(frames * channels * sizeof(float)), kAudioRate);
    alSourceQueueBuffers(source_, 1, &buffer);
    sizes_.push_back(frames);
  }
  bool Playing() const {
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

private:
  ALuint source_ = 0;
  std::vector<ALuint> buffers_;
  std::vector<ALuint> free_;
  std::deque<size_t> sizes_;
};

// The output of a context: one stereo stream carries the engine's mix,
// and mono streams placed in space carry the 3D sounds.
class COpenALOutput : public IAudioOutput {
  // Blocks a device may have waiting before new ones are dropped.
  static constexpr size_t kMostQueued = 12;

public:
  COpenALOutput(ALCdevice* device, ALCcontext* context, bool loopback)
      : device_(device), context_(context), loopback_(loopback) {
    alcMakeContextCurrent(context_);
    main_.Open();
    const ALuint source = main_.Source();
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    // Our mix is already the final stereo image: no virtual speakers.
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // The engine bends the pitch of moving sounds itself, before the
    // stream is queued.
    alDopplerFactor(0.0f);
  }
  ~COpenALOutput() override {
    alcMakeContextCurrent(context_);
    for (auto& stream : spatial_)
      if (stream) stream->Close();
    main_.Close();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  COpenALOutput(const COpenALOutput&) = delete;
  COpenALOutput& operator=(const COpenALOutput&) = delete;

  int32_t OpenSpatial() override {
    alcMakeContextCurrent(context_);
    auto stream = std::make_unique<CStream>();
    if (!stream->Open()) return -1;
    const ALuint source = stream->Source();
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    size_t slot = 0;
    while (slot < spatial_.size() && spatial_[slot]) ++slot;
    if (slot == spatial_.size()) spatial_.emplace_back();
    spatial_[slot] = std::move(stream);
    return static_cast<int32_t>(slot);
  }

  void CloseSpatial(int32_t id) override {
    if (CStream* stream = Spatial(id)) {
      alcMakeContextCurrent(context_);
      stream->Close();
      spatial_[static_cast<size_t>(id)].reset();
    }
  }

  void PlaceSpatial(int32_t id, const SpatialPlacement& p) override {
    CStream* stream = Spatial(id);
    if (!stream) return;
    alcMakeContextCurrent(context_);
    const ALuint source = stream->Source();
    // The audio library's listener looks along -z: z changes sign.
    alSource3f(source, AL_POSITION, p.position[0], p.position[1], -p.position[2]);
    alSource3f(source, AL_DIRECTION, p.coneDirection[0], p.coneDirection[1], -p.coneDirection[2]);
    const float minimum = std::max(p.minDistance, 1e-6f);
    alSourcef(source, AL_REFERENCE_DISTANCE, minimum);
    alSourcef(source, AL_MAX_DISTANCE, std::max(p.maxDistance, minimum));
    alSourcef(source, AL_CONE_INNER_ANGLE, std::clamp(p.coneInside, 0.0f, 360.0f));
    alSourcef(source, AL_CONE_OUTER_ANGLE, std::clamp(p.coneOutside, 0.0f, 360.0f));
    alSourcef(source, AL_CONE_OUTER_GAIN, std::clamp(p.coneOutsideGain, 0.0f, 1.0f));
  }

  void QueueSpatial(int32_t id, const float* samples, size_t frames) override {
    CStream* stream = Spatial(id);
    if (!stream || frames == 0) return;
    alcMakeContextCurrent(context_);
    stream->Reclaim();
    // Like the mix, a stream the device does not keep up with drops blocks
    // instead of queueing an ever longer delay.
    if (!loopback_ && stream->QueuedBuffers() > kMostQueued) return;
    if (!stream->Playing()) {
      // A stream that starts again waits for the mix already queued ahead
      // of it, so that it is heard with the block it belongs to.
      // A loopback device renders every block at once: nothing is ahead.
      main_.Reclaim();
      const size_t ahead = loopback_ ? 0 : main_.PendingFrames();
      if (ahead > 0) {
        silence_.assign(ahead, 0.0f);
        stream->Queue(AL_FORMAT_MONO_FLOAT32, silence_.data(), ahead, 1);
      }
      stream->Queue(AL_FORMAT_MONO_FLOAT32, samples, frames, 1);
      alSourcePlay(stream->Source());
      return;
    }
    stream->Queue(AL_FORMAT_MONO_FLOAT32, samples, frames, 1);
  }

  bool SpatialDone(int32_t id) override {
    CStream* stream = Spatial(id);
    if (!stream) return true;
    alcMakeContextCurrent(context_);
    stream->Reclaim();
    return stream->QueuedBuffers() == 0;
  }

  void Submit(const float* samples, size_t frames) override {
    if (frames == 0) return;
    alcMakeContextCurrent(context_);
    main_.Reclaim();
    const size_t queued = main_.QueuedBuffers();
    // A device that falls behind (or a run without waiting) drops blocks
    // rather than building up an ever longer delay.
    if (!loopback_ && queued > kMostQueued) return;
    main_.Queue(AL_FORMAT_STEREO_FLOAT32, samples, frames, 2);
    // A device starts once two blocks wait, so that the first does not run dry.
    if (!main_.Playing() && (loopback_ || queued + 1 >= 2)) alSourcePlay(main_.Source());
    if (!loopback_) return;
    rendered_.resize(frames * 2);
    alcRenderSamplesSOFT(device_, rendered_.data(), static_cast<ALCsizei>(frames));
    // Grows by the vector's own doubling: reserving exactly what each block
    // needs would copy the whole capture once a block.
    const size_t at = captured_.size();
    captured_.resize(at + frames * 2);
    for (size_t i = 0; i < rendered_.size(); ++i) captured_[at + i] = ToShort(rendered_[i]);
  }
  const std::vector<int16_t>& Captured() const override { return captured_; }

private:
  CStream* Spatial(int32_t id) {
    if (id < 0 || static_cast<size_t>(id) >= spatial_.size()) return nullptr;
    return spatial_[static_cast<size_t>(id)].get();
  }

  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  CStream main_;
  std::vector<std::unique_ptr<CStream>> spatial_;
  std::vector<float> rendered_;
  std::vector<float> silence_;
  std::vector<int16_t> captured_;
};

void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::string DefaultSoundFont() {
  for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return std::string();
}

bool DecodeAudio(const std::vector<uint8_t>& data, const std::string& soundFont, AudioClip& out) {
  out.samples.clear();
  if (data.empty()) return false;
  if (DecodeWithFluidSynth(data, soundFont, out)) return true;
  out.samples.clear();
  if (DecodeWithSndfile(data, out)) return true;
  out.samples.clear();
  if (DecodeWithMpg123(data, out)) return true;
  out.samples.clear();
  return false;
}

std::unique_ptr<IAudioOutput> OpenAudioOutput(bool loopback, AudioOpenError& error) {
  error = AudioOpenError::None;
  ALCdevice* device = loopback ? alcLoopbackOpenDeviceSOFT(nullptr) : alcOpenDevice(nullptr);
  if (!device) {
    error = AudioOpenError::NoDevice;
    return nullptr;
  }
  std::vector<ALCint> attrs = {ALC_FREQUENCY, kAudioRate, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_HRTF_SOFT, ALC_FALSE};
  if (loopback) {
    attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
  }
  attrs.push_back(0);
  ALCcontext* context = alcCreateContext(device, attrs.data());
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    error = AudioOpenError::NoContext;
    return nullptr;
  }
  return std::make_unique<COpenALOutput>(device, context, loopback);
}

bool WriteWavFile(const std::string& file, const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(std::min<size_t>(samples.size() * 2, 0xFFFFFF00u));
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  for (char c : std::string_view("RIFF")) out.push_back(static_cast<uint8_t>(c));
  PutLE(out, 36 + dataBytes, 4);
  for (char c : std::string_view("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);  // PCM
  PutLE(out, 2, 2);  // stereo
  PutLE(out, kAudioRate, 4);
  PutLE(out, kAudioRate * 4, 4);
  PutLE(out, 4, 2);
  PutLE(out, 16, 2);
  for (char c : std::string_view("data")) out.push_back(static_cast<uint8_t>(c));
  PutLE(out, dataBytes, 4);
  for (size_t i = 0; i < dataBytes / 2; ++i) PutLE(out, static_cast<uint16_t>(samples[i]), 2);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace platform
