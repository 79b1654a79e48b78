#include "sound/Sound_System.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/Platform_Audio.h"
#include "platform/Platform_File.h"
#include "platform/Platform_UI.h"
#include "runner/Support_Number.h"

namespace sound {

namespace {

constexpr int32_t kNormal = 0, kMusic = 1, k3D = 2, kMultimedia = 3;
// More copies of one sound than this at once add nothing that can be heard;
// the oldest gives way.
constexpr size_t kMaxVoices = 64;
// Mixing goes in blocks of this many frames so that buffers stay small.
constexpr size_t kBlock = 1024;
constexpr size_t kMaxPlayerName = 127;

struct Voice {
  double pos = 0;
  bool loop = false;
};

struct Sample {
  bool inUse = false;
  int32_t kind = kNormal;
  std::shared_ptr<const platform::AudioClip> clip;
  std::string file;  // kind 3: what the player plays
  bool fileDecoded = false;
  std::vector<Voice> voices;
  int32_t effectBits = 0;
  CEffectChain chain;
  // Frames the chain has put out nothing audible since the last voice ended.
  size_t quietFrames = 0;
  bool ringing = false;
  double volume = 0;  // hundredths of a decibel
  double volumeTarget = 0;
  double volumeStep = 0;  // per frame while fading
  int32_t pan = 0;
  double position[3] = {0, 0, 0};
  double velocity[3] = {0, 0, 0};
  double minDistance = 1, maxDistance = 1e9;
  double coneDirection[3] = {0, 0, 1};
  int32_t coneInside = 360, coneOutside = 360;
  int32_t coneOutsideVolume = 0;
  // The output's spatial stream that places a 3D sample; -1 while it has
  // none (the mixer then places it itself).
  int32_t spatial = -1;
};

// The multimedia player: one file at a time.
struct Player {
  std::string currentFile;
  bool playing = false;
  std::shared_ptr<const platform::AudioClip> clip;
  double pos = 0;
  bool loop = false;
};

struct System {
  bool ready = false;
  bool performance = false;
  std::unique_ptr<platform::IAudioOutput> output;
  bool loopback = false;
  std::string captureFile;
  std::vector<int16_t> ownCapture;  // the mix itself, when a device plays it
  std::vector<Sample> samples;
  Player player;
  int32_t master = 1000;
  double tempo = 1.0;
  std::string soundFont;
  int64_t stepRemainder = 0;
  std::vector<float> bus, mix;
  // The sound of a video being shown: queued frames from `streamPos` on.
  std::vector<float> stream;
  size_t streamPos = 0;
  // 3D samples in one channel, and, when a device plays and the mix is
  // captured, what the spatial streams add to it (placed by the mixer).
  std::vector<float> mono, spatialCapture;
};

System g_System;
// The player's own gain (--volume), on top of the game's master volume; it
// outlives every start of the sound system.
double g_PlayerGain = 1.0;

Sample* Get(int32_t handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= g_System.samples.size()) return nullptr;
  Sample& s = g_System.samples[static_cast<size_t>(handle)];
  return s.inUse ? &s : nullptr;
}

// A sample of kind 0 to 2 that is really mixed (not a multimedia one).
Sample* GetMixed(int32_t handle) {
  Sample* s = Get(handle);
  return s && s->kind != kMultimedia ? s : nullptr;
}

int32_t Allocate(int32_t kind) {
  if (!g_System.performance) kind = kMultimedia;
  size_t slot = 0;
  while (slot < g_System.samples.size() && g_System.samples[slot].inUse) ++slot;
  if (slot == g_System.samples.size()) g_System.samples.emplace_back();
  Sample& s = g_System.samples[slot];
  s = Sample();
  s.inUse = true;
  s.kind = kind;
  return static_cast<int32_t>(slot);
}

double UnitsToGain(double units) { return std::pow(10.0, units / 2000.0); }

double MasterGain() { return UnitsToGain(g_System.master - 1000.0) * g_PlayerGain; }

// Adds a voice's next frames to `bus`; false once it has ended.
bool MixVoice(const platform::AudioClip& clip, Voice& v, double rate, float* bus, size_t frames) {
  const size_t n = clip.FrameCount();
  if (n == 0) return false;
  const float* in = clip.samples.data();
  const double end = static_cast<double>(n);
  for (size_t f = 0; f < frames; ++f) {
    if (v.pos >= end) {
      if (!v.loop) return false;
      v.pos = std::fmod(v.pos, end);
    }
    const size_t i = static_cast<size_t>(v.pos);
    if (rate == 1.0) {
      bus[2 * f] += in[2 * i];
      bus[2 * f + 1] += in[2 * i + 1];
    } else {
      const size_t j = i + 1 < n ? i + 1 : (v.loop ? 0 : i);
      const float t = static_cast<float>(v.pos - static_cast<double>(i));
      bus[2 * f] += in[2 * i] + (in[2 * j] - in[2 * i]) * t;
      bus[2 * f + 1] += in[2 * i + 1] + (in[2 * j + 1] - in[2 * i + 1]) * t;
    }
    v.pos += rate;
  }
  if (v.pos >= end && !v.loop) return false;
  return true;
}

// The gains of the two sides for a pan in hundredths of a decibel: the far
// side is turned down, the near side stays full.
void PanGains(double units, float& left, float& right) {
  left = right = 1.0f;
  if (units > 0) left = static_cast<float>(UnitsToGain(-units));
  if (units < 0) right = static_cast<float>(UnitsToGain(units));
}

// Where a 3D sample is heard: its distance gain and its pan.
void Place3D(const Sample& s, float& left, float& right) {
  const double* p = s.position;
  const double distance = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  const double minD = std::max(s.minDistance, 1e-6);
  const double clamped = std::min(std::max(distance, minD), std::max(s.maxDistance, minD));
  double units = 2000.0 * std::log10(minD / clamped);
  const double* o = s.coneDirection;
  const double olen = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
  if (distance > 0 && olen > 0 && s.coneInside < 360) {
    // The angle between where the sound points and where the listener is.
    const double cosine = -(o[0] * p[0] + o[1] * p[1] + o[2] * p[2]) / (olen * distance);
    const double angle = 2.0 * std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
    const double inside = std::clamp(s.coneInside, 0, 360), outside = std::clamp(s.coneOutside, 0, 360);
    if (angle > inside) {
      const double t = angle >= outside || outside <= inside ? 1.0 : (angle - inside) / (outside - inside);
      units += t * s.coneOutsideVolume;
    }
  }
  const double pan = distance > 0 ? std::clamp(p[0] / distance, -1.0, 1.0) : 0.0;
  const float gain = static_cast<float>(UnitsToGain(units));
  left = gain * static_cast<float>(std::min(1.0, 1.0 - pan));
  right = gain * static_cast<float>(std::min(1.0, 1.0 + pan));
}

// How much faster a 3D sample plays because it moves: sound travels 343
// units a second (a unit being a metre) and the listener stands still, so
// a sound coming closer is higher and one going away lower.
double DopplerFactor(const Sample& s) {
  const double* p = s.position;
  const double* v = s.velocity;
  const double distance = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  if (distance <= 0) return 1.0;
  constexpr double kSpeedOfSound = 343.0;
  const double away = (v[0] * p[0] + v[1] * p[1] + v[2] * p[2]) / distance;
  return std::clamp(kSpeedOfSound / (kSpeedOfSound + std::clamp(away, -kSpeedOfSound / 2, kSpeedOfSound)), 0.5, 2.0);
}

// Mixes one sample's voices, runs its chain and adds it to `mix`.
void MixSample(Sample& s, float* mix, size_t frames) {
  if (s.voices.empty() && !s.ringing) {
    // A silent 3D sample gives its spatial stream back once the stream has
    // played out, so that voices go to the sounds that play.
    if (s.spatial >= 0 && g_System.output && g_System.output->SpatialDone(s.spatial)) {
      g_System.output->CloseSpatial(s.spatial);
      s.spatial = -1;
    }
    return;
  }
  std::vector<float>& bus = g_System.bus;
  std::fill(bus.begin(), bus.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0.0f);
  double rate = s.kind == kMusic ? g_System.tempo : 1.0;
  if (s.kind == k3D) rate = DopplerFactor(s);
  const bool hadVoices = !s.voices.empty();
  if (s.clip) {
    for (size_t k = 0; k < s.voices.size();) {
      if (MixVoice(*s.clip, s.voices[k], rate, bus.data(), frames)) {
        ++k;
      } else {
        s.voices.erase(s.voices.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
  } else {
    s.voices.clear();
  }
  if (!s.chain.Empty()) {
    s.chain.Process(bus.data(), frames);
    // After its last voice a sample rings on until its chain has been quiet
    // for longer than its longest delay.
    if (hadVoices) {
      s.ringing = true;
      s.quietFrames = 0;
    } else {
      float peak = 0;
      for (size_t i = 0; i < frames * 2; ++i) peak = std::max(peak, std::abs(bus[i]));
      s.quietFrames = peak < 1e-5f ? s.quietFrames + frames : 0;
      if (s.quietFrames > s.chain.Memory() + kBlock) {
        s.ringing = false;
        s.chain.Reset();
      }
    }
  }
  float left = 1, right = 1;
  if (s.kind == k3D) {
    if (s.spatial < 0 && g_System.output) s.spatial = g_System.output->OpenSpatial();
  } else {
    PanGains(s.pan, left, right);
  }
  float* mono = g_System.mono.data();
  const double masterGain = MasterGain();
  for (size_t f0 = 0; f0 < frames; f0 += 32) {
    // The volume is capped at full: the platform takes no gain above it.
    const double gain = UnitsToGain(std::min(s.volume, 0.0)) * masterGain;
    const size_t f1 = std::min(frames, f0 + 32);
    if (s.kind == k3D) {
      const float g = 0.5f * static_cast<float>(gain);
      for (size_t f = f0; f < f1; ++f) mono[f] = (bus[2 * f] + bus[2 * f + 1]) * g;
    } else {
      const float gl = static_cast<float>(gain) * left, gr = static_cast<float>(gain) * right;
      for (size_t f = f0; f < f1; ++f) {
        mix[2 * f] += bus[2 * f] * gl;
        mix[2 * f + 1] += bus[2 * f + 1] * gr;
      }
    }
    if (s.volumeStep != 0) {
      s.volume += s.volumeStep * static_cast<double>(f1 - f0);
      if ((s.volumeStep > 0 && s.volume >= s.volumeTarget) || (s.volumeStep < 0 && s.volume <= s.volumeTarget)) {
        s.volume = s.volumeTarget;
        s.volumeStep = 0;
      }
    }
  }
  if (s.kind != k3D) return;
  float* placed = mix;
  if (s.spatial >= 0) {
    // The audio library places the stream; the mixer's own placement only
    // goes into the capture of a device run.
    platform::SpatialPlacement where;
    for (int i = 0; i < 3; ++i) {
      where.position[i] = static_cast<float>(s.position[i]);
      where.coneDirection[i] = static_cast<float>(s.coneDirection[i]);
    }
    where.minDistance = static_cast<float>(s.minDistance);
    where.maxDistance = static_cast<float>(s.maxDistance);
    where.coneInside = static_cast<float>(s.coneInside);
    where.coneOutside = static_cast<float>(s.coneOutside);
    where.coneOutsideGain = static_cast<float>(UnitsToGain(s.coneOutsideVolume));
    g_System.output->PlaceSpatial(s.spatial, where);
    g_System.output->QueueSpatial(s.spatial, mono, frames);
    placed = g_System.spatialCapture.empty() ? nullptr : g_System.spatialCapture.data();
  }
  if (!placed) return;
  Place3D(s, left, right);
  for (size_t f = 0; f < frames; ++f) {
    placed[2 * f] += mono[f] * left;
    placed[2 * f + 1] += mono[f] * right;
  }
}

void MixPlayer(float* mix, size_t frames) {
  Player& p = g_System.player;
  if (!p.playing || !p.clip) return;
  std::vector<float>& bus = g_System.bus;
  std::fill(bus.begin(), bus.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0.0f);
  Voice v{p.pos, p.loop};
  // A looping file starts again as soon as its length has passed.
  p.playing = MixVoice(*p.clip, v, 1.0, bus.data(), frames);
  p.pos = v.pos;
  const float gain = static_cast<float>(MasterGain());
  for (size_t i = 0; i < frames * 2; ++i) mix[i] += bus[i] * gain;
}

// The video's sound goes through the master volume like the multimedia
// player's.
void MixStream(float* mix, size_t frames) {
  std::vector<float>& q = g_System.stream;
  const size_t n = std::min(frames * 2, q.size() - g_System.streamPos);
  if (n == 0) return;
  const float gain = static_cast<float>(MasterGain());
  const float* in = q.data() + g_System.streamPos;
  for (size_t i = 0; i < n; ++i) mix[i] += in[i] * gain;
  g_System.streamPos += n;
  // What has played is dropped once it is most of the queue, so the queue
  // does not grow for as long as the video plays.
  if (g_System.streamPos * 2 >= q.size()) {
    q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(g_System.streamPos));
    g_System.streamPos = 0;
  }
}

std::shared_ptr<const platform::AudioClip> Decode(const std::vector<uint8_t>& data) {
  auto clip = std::make_shared<platform::AudioClip>();
  if (!platform::DecodeAudio(data, g_System.soundFont, *clip)) return nullptr;
  return clip;
}

}  // namespace

void StartSoundSystem(bool loopback, const std::string& captureFile) {
  if (g_System.ready) ShutDownSoundSystem();
  g_System = System();
  g_System.ready = true;
  g_System.loopback = loopback;
  g_System.captureFile = captureFile;
  platform::AudioOpenError error;
  g_System.output = platform::OpenAudioOutput(loopback, error);
  if (error == platform::AudioOpenError::NoDevice) platform::UI().ShowMessage("Failed to create Direct Music Performance.");
  if (error == platform::AudioOpenError::NoContext) platform::UI().ShowMessage("Failed to initialize Direct Music Audio.");
  g_System.performance = g_System.output != nullptr;
}

void ShutDownSoundSystem() {
  if (!g_System.ready) return;
  if (!g_System.captureFile.empty()) platform::WriteWavFile(g_System.captureFile, CapturedAudio());
  g_System = System();
}

bool SoundSystemReady() { return g_System.ready; }
bool HasPerformance() { return g_System.performance; }

int32_t SampleFromMemory(const std::vector<uint8_t>& data, int32_t kind) {
  if (!g_System.ready || !g_System.performance) return -1;
  std::shared_ptr<const platform::AudioClip> clip = Decode(data);
  if (!clip) return -1;
  const int32_t handle = Allocate(std::clamp(kind, kNormal, k3D));
  g_System.samples[static_cast<size_t>(handle)].clip = std::move(clip);
  return handle;
}

int32_t SampleFromFile(const std::string& file, int32_t kind) {
  if (!g_System.ready || !platform::FileExists(file)) return -1;
  const int32_t handle = Allocate(kind);
  Sample& s = g_System.samples[static_cast<size_t>(handle)];
  if (s.kind != kMultimedia) {
    std::vector<uint8_t> bytes;
    if (platform::ReadWholeFile(file, bytes)) s.clip = Decode(bytes);
    if (!s.clip) s.kind = kMultimedia;
  }
  if (s.kind == kMultimedia) s.file = file;
  return handle;
}

void FreeSample(int32_t handle) {
  Sample* s = Get(handle);
  if (!s) return;
  Stop(handle);
  if (s->spatial >= 0 && g_System.output) g_System.output->CloseSpatial(s->spatial);
  g_System.samples[static_cast<size_t>(handle)] = Sample();
}

int32_t SampleKind(int32_t handle) {
  const Sample* s = Get(handle);
  return s ? s->kind : -1;
}

void Play(int32_t handle, bool loop) {
  Sample* s = Get(handle);
  if (!s) return;
  if (s->kind == kMultimedia) {
    if (s->file.size() >= kMaxPlayerName) {
      platform::UI().ShowMessage("Music file name too long for player.");
      return;
    }
    if (!platform::FileExists(s->file)) return;
    Player& p = g_System.player;
    p = Player();
    p.currentFile = s->file;
    if (!s->fileDecoded) {
      std::vector<uint8_t> bytes;
      if (platform::ReadWholeFile(s->file, bytes)) s->clip = Decode(bytes);
      s->fileDecoded = true;
    }
    // A file the player cannot read is opened and stays silent.
    p.clip = s->clip;
    p.playing = p.clip != nullptr;
    p.loop = loop;
    return;
  }
  if (s->kind == kMusic) {
    // Background music is the one main piece: it replaces the one before.
    for (Sample& other : g_System.samples)
      if (other.inUse && other.kind == kMusic) other.voices.clear();
  }
  if (s->voices.size() >= kMaxVoices) s->voices.erase(s->voices.begin());
  s->voices.push_back(Voice{0, loop});
}

void Stop(int32_t handle) {
  Sample* s = Get(handle);
  if (!s) return;
  if (s->kind == kMultimedia) {
    Player& p = g_System.player;
    if (p.currentFile == s->file) {
      p.playing = false;
      p.loop = false;
    }
    return;
  }
  s->voices.clear();
}

void StopAll() {
  for (size_t i = 0; i < g_System.samples.size(); ++i) Stop(static_cast<int32_t>(i));
}

bool IsPlaying(int32_t handle) {
  const Sample* s = Get(handle);
  if (!s) return false;
  if (s->kind == kMultimedia) return g_System.player.currentFile == s->file && g_System.player.playing;
  return !s->voices.empty();
}

void SetVolume(int32_t handle, double value, int32_t ms) {
  Sample* s = GetMixed(handle);
  if (!s) return;
  const double target = VolumeToUnits(value);
  s->volumeTarget = target;
  const double frames = static_cast<double>(ms) * platform::kAudioRate / 1000.0;
  if (ms <= 0 || frames < 1 || target == s->volume) {
    s->volume = target;
    s->volumeStep = 0;
  } else {
    s->volumeStep = (target - s->volume) / frames;
  }
}

void SetPan(int32_t handle, double value) {
  if (Sample* s = GetMixed(handle)) s->pan = PanToUnits(value);
}

int32_t VolumeUnits(int32_t handle) {
  const Sample* s = Get(handle);
  return s ? static_cast<int32_t>(std::lround(s->volume)) : 0;
}

int32_t PanUnits(int32_t handle) {
  const Sample* s = Get(handle);
  return s ? s->pan : 0;
}

void SetEffects(int32_t handle, int32_t bits) {
  Sample* s = GetMixed(handle);
  if (!s) return;
  s->effectBits = std::max(bits, 0);
  s->chain.Build(s->effectBits);
  s->ringing = false;
  s->quietFrames = 0;
}

bool SetEffectParameters(int32_t handle, EffectKind kind, const std::vector<double>& values) {
  Sample* s = GetMixed(handle);
  CEffect* effect = s ? s->chain.First(kind) : nullptr;
  if (!effect) return false;
  effect->SetParameters(values);
  return true;
}

std::vector<double> EffectParameters(int32_t handle, EffectKind kind) {
  Sample* s = GetMixed(handle);
  CEffect* effect = s ? s->chain.First(kind) : nullptr;
  return effect ? effect->Parameters() : std::vector<double>{};
}

namespace {
Sample* Get3D(int32_t handle) {
  Sample* s = Get(handle);
  return s && s->kind == k3D ? s : nullptr;
}

// Places and directions are taken only as finite vectors whose squares
// stay finite: anything else is refused as an invalid parameter, and the
// sound keeps its place.
bool Usable(double x, double y, double z) {
  constexpr double kLargest = 1e150;
  return std::abs(x) < kLargest && std::abs(y) < kLargest && std::abs(z) < kLargest;
}
}  // namespace

void Set3DPosition(int32_t handle, double x, double y, double z) {
  Sample* s = Get3D(handle);
  if (s && Usable(x, y, z)) s->position[0] = x, s->position[1] = y, s->position[2] = z;
}

void Set3DVelocity(int32_t handle, double x, double y, double z) {
  Sample* s = Get3D(handle);
  if (s && Usable(x, y, z)) s->velocity[0] = x, s->velocity[1] = y, s->velocity[2] = z;
}

void Set3DDistance(int32_t handle, double minimum, double maximum) {
  Sample* s = Get3D(handle);
  // An infinite maximum means no maximum; NaN or an infinite minimum is
  // refused.
  if (!s || !std::isfinite(minimum) || std::isnan(maximum)) return;
  s->minDistance = std::max(minimum, 0.0);
  s->maxDistance = maximum;
}

void Set3DCone(int32_t handle, double x, double y, double z, int32_t inside, int32_t outside, double outsideVolume) {
  Sample* s = Get3D(handle);
  if (!s || !Usable(x, y, z)) return;
  s->coneDirection[0] = x, s->coneDirection[1] = y, s->coneDirection[2] = z;
  s->coneInside = inside;
  s->coneOutside = outside;
  s->coneOutsideVolume = std::clamp(RoundToInt32(outsideVolume * 10000.0 - 10000.0), -10000, 0);
}

void SetPlayerGain(double gain) { g_PlayerGain = std::max(gain, 0.0); }

void SetMasterVolume(double value) { g_System.master = MasterVolumeToUnits(value); }
int32_t MasterVolumeUnits() { return g_System.master; }
void SetTempo(double factor) { g_System.tempo = TempoFactor(factor); }
double Tempo() { return g_System.tempo; }

void SetSearchDirectory(const std::string& directory) {
  // The first sound font found there plays the MIDI music loaded from now on.
  std::error_code ec;
  std::vector<std::string> fonts;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".sf2" || ext == ".sf3") fonts.push_back(entry.path().string());
  }
  std::sort(fonts.begin(), fonts.end());
  if (!fonts.empty()) g_System.soundFont = fonts.front();
}

int32_t VolumeToUnits(double value) {
  return static_cast<int32_t>(std::clamp<int64_t>(RoundToInt(std::clamp(value * 9600.0, -1e12, 1e12)) - 9600, INT32_MIN, INT32_MAX));
}
int32_t PanToUnits(double value) { return std::clamp(RoundToInt32(value * 10000.0), -10000, 10000); }
int32_t MasterVolumeToUnits(double value) { return std::clamp(RoundToInt32(value * 11000.0 - 10000.0), -10000, 1000); }
double TempoFactor(double factor) { return std::isnan(factor) ? 1.0 : std::clamp(factor, 0.01, 100.0); }

void RenderFrames(size_t frames) {
  if (!g_System.ready) return;
  const bool captureOwn = !g_System.captureFile.empty() && !g_System.loopback;
  g_System.bus.resize(kBlock * 2);
  g_System.mix.resize(kBlock * 2);
  g_System.mono.resize(kBlock);
  if (captureOwn) g_System.spatialCapture.resize(kBlock * 2);
  while (frames > 0) {
    const size_t n = std::min(frames, kBlock);
    float* mix = g_System.mix.data();
    std::fill(mix, mix + n * 2, 0.0f);
    std::fill(g_System.spatialCapture.begin(), g_System.spatialCapture.end(), 0.0f);
    for (Sample& s : g_System.samples)
      if (s.inUse && s.kind != kMultimedia) MixSample(s, mix, n);
    MixPlayer(mix, n);
    MixStream(mix, n);
    if (g_System.output) g_System.output->Submit(mix, n);
    if (captureOwn) {
      const float* spatial = g_System.spatialCapture.data();
      for (size_t i = 0; i < n * 2; ++i) {
        const float v = std::clamp(mix[i] + spatial[i], -1.0f, 1.0f);
        g_System.ownCapture.push_back(static_cast<int16_t>(std::lrint(v * 32767.0f)));
      }
    }
    frames -= n;
  }
}

void QueueStream(const float* samples, size_t frames) {
  if (!g_System.ready || !samples) return;
  g_System.stream.insert(g_System.stream.end(), samples, samples + frames * 2);
}

void ClearStream() {
  g_System.stream.clear();
  g_System.streamPos = 0;
}

size_t StreamQueued() { return (g_System.stream.size() - g_System.streamPos) / 2; }

void RenderStepAudio(int32_t roomSpeed) {
  const int64_t speed = std::max(roomSpeed, 1);
  g_System.stepRemainder += platform::kAudioRate;
  const int64_t frames = g_System.stepRemainder / speed;
  g_System.stepRemainder -= frames * speed;
  RenderFrames(static_cast<size_t>(frames));
}

const std::vector<int16_t>& CapturedAudio() {
  if (g_System.output && g_System.loopback) return g_System.output->Captured();
  return g_System.ownCapture;
}

}  // namespace sound
