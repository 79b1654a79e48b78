#include "sound/Sound_Effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/Platform_Audio.h"

namespace sound {

namespace {

constexpr double kRate = platform::kAudioRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

struct Range {
  double min, max, def;
};

// An effect whose parameters are a fixed list of clamped numbers; Update
// turns them into whatever the processing needs.
class CParamEffect : public CEffect {
public:
  explicit CParamEffect(std::vector<Range> ranges) : ranges_(std::move(ranges)) {
    for (const Range& r : ranges_) values_.push_back(r.def);
  }
  void SetParameters(const std::vector<double>& values) override {
    for (size_t i = 0; i < values.size() && i < ranges_.size(); ++i)
      if (std::isfinite(values[i])) values_[i] = std::clamp(values[i], ranges_[i].min, ranges_[i].max);
    Update();
  }
  std::vector<double> Parameters() const override { return values_; }

protected:
  virtual void Update() = 0;
  double P(size_t i) const { return values_[i]; }

private:
  std::vector<Range> ranges_;
  std::vector<double> values_;
};

// A delay line for fixed delays, processed in runs: the history lies in
// one straight stretch of memory, so that a run reads and writes through
// plain pointers (which the compiler can turn into vector operations).
// When the stretch is used up, the history moves back to its start.
class CSlidingLine {
public:
  // Delays up to `longest` frames in runs of up to `run` frames.
  void Resize(size_t longest, size_t run) {
    history_ = longest;
    run_ = run;
    // Moving the history back costs about one frame's copy for every frame
    // written when the room after it is at least as long as it.
    buffer_.assign(longest + std::max({run * 32, longest, size_t{4096}}), 0.0f);
    write_ = history_;
  }
  void Clear() {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    write_ = history_;
  }
  // Where the next run of up to `run` frames goes: frame i of the run is
  // written at Begin()[i], and Begin()[i - d] is the frame of d frames
  // before it (d up to `longest`).
  float* Begin() {
    if (write_ + run_ > buffer_.size()) {
      const auto end = buffer_.begin() + static_cast<std::ptrdiff_t>(write_);
      std::copy(end - static_cast<std::ptrdiff_t>(history_), end, buffer_.begin());
      write_ = history_;
    }
    return buffer_.data() + write_;
  }
  // The run that Begin() started has `frames` frames.
  void Advance(size_t frames) { write_ += frames; }
  size_t Longest() const { return history_; }

private:
  std::vector<float> buffer_;
  size_t history_ = 0, run_ = 1, write_ = 0;
};

// A low-frequency oscillator: triangle or sine between -1 and 1. The sine
// comes from a table: the oscillator runs for every frame of every sound.
double Lfo(double phase, bool sine) {
  phase -= std::floor(phase);
  if (!sine) return 4.0 * std::abs(phase - 0.5) - 1.0;
  static const std::array<float, 1025> table = [] {
    std::array<float, 1025> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / 1024.0));
    return t;
  }();
  const double pos = phase * 1024.0;
  const size_t i = std::min<size_t>(static_cast<size_t>(pos), 1023);
  const double t = pos - static_cast<double>(i);
  return table[i] + (table[i + 1] - table[i]) * t;
}

// tanh, closely enough for a distortion and without its cost.
float SoftClip(float x) {
  // Written as plain selections so that loops over it become vector code.
  x = x < -3.0f ? -3.0f : x;
  x = x > 3.0f ? 3.0f : x;
  const float x2 = x * x;
  return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Chorus and flanger: the sound mixed with a copy whose delay swings
// around the base delay. Parameters: wet/dry mix (%), depth (% of the delay
// that the swing reaches), feedback (%), frequency (Hz), waveform (0
// triangle, 1 sine), delay (ms), phase between the sides (0 to 4: -180,
// -90, 0, 90, 180 degrees).
class CModulatedDelay : public CParamEffect {
public:
  CModulatedDelay(EffectKind kind, std::vector<Range> ranges, double maxDelayMs)
      : CParamEffect(std::move(ranges)), kind_(kind) {
    const size_t frames = static_cast<size_t>(maxDelayMs * 2 * kRate / 1000.0) + 4;
    for (CSlidingLine& line : lines_) line.Resize(frames, kChunk);
    Update();
  }
  EffectKind Kind() const override { return kind_; }
  void Process(float* s, size_t frames) override {
    // The oscillator moves slowly: it is worked out every 32 frames and
    // the delay glides in a straight line in between. Both sides go through
    // in one pass.
    const double longest = static_cast<double>(lines_[0].Longest() - 2);
    const float dryGain = 1.0f - mix_, wetGain = mix_, feedback = feedback_;
    for (size_t f0 = 0; f0 < frames; f0 += kChunk) {
      const size_t n = std::min(kChunk, frames - f0);
      const double next = lfoPhase_ + lfoStep_ * static_cast<double>(n);
      float start[2], slope[2];
      for (size_t c = 0; c < 2; ++c) {
        const double offset = c == 1 ? sideOffset_ : 0.0;
        const double from = std::clamp(delayFrames_ * (1.0 + depth_ * Lfo(lfoPhase_ + offset, sine_)), 1.0, longest);
        const double to = std::clamp(delayFrames_ * (1.0 + depth_ * Lfo(next + offset, sine_)), 1.0, longest);
        start[c] = static_cast<float>(from);
        slope[c] = static_cast<float>((to - from) / static_cast<double>(n));
      }
      float* out = s + 2 * f0;
      float* left = lines_[0].Begin();
      float* right = lines_[1].Begin();
      if (std::min({start[0], start[1], start[0] + slope[0] * static_cast<float>(n),
                    start[1] + slope[1] * static_cast<float>(n)}) >= static_cast<float>(n + 1)) {
        // Delays longer than the run (the usual case): the run reads only
        // what earlier runs wrote, so the reads can all go first and the
        // rest becomes vector code.
        float wet[2][kChunk];
        for (size_t c = 0; c < 2; ++c) {
          const float* line = c == 0 ? left : right;
          for (size_t k = 0; k < n; ++k) {
            const float delay = start[c] + slope[c] * static_cast<float>(k);
            const int32_t whole = static_cast<int32_t>(delay);
            const float t = delay - static_cast<float>(whole);
            const float* at = line + (static_cast<std::ptrdiff_t>(k) - whole);
            wet[c][k] = at[0] + (at[-1] - at[0]) * t;
          }
        }
        for (size_t k = 0; k < n; ++k) {
          const float dryL = out[2 * k], dryR = out[2 * k + 1];
          left[k] = dryL + feedback * wet[0][k];
          right[k] = dryR + feedback * wet[1][k];
          out[2 * k] = dryL * dryGain + wet[0][k] * wetGain;
          out[2 * k + 1] = dryR * dryGain + wet[1][k] * wetGain;
        }
        for (CSlidingLine& line : lines_) line.Advance(n);
        lfoPhase_ = next - std::floor(next);
        continue;
      }
      for (size_t k = 0; k < n; ++k) {
        // Delays are at most a few thousand frames: a 32-bit conversion
        // is exact and much cheaper than one to size_t.
        const float kf = static_cast<float>(k);
        const float delayL = start[0] + slope[0] * kf, delayR = start[1] + slope[1] * kf;
        const int32_t wholeL = static_cast<int32_t>(delayL), wholeR = static_cast<int32_t>(delayR);
        const float tL = delayL - static_cast<float>(wholeL), tR = delayR - static_cast<float>(wholeR);
        const float* atL = left + (static_cast<std::ptrdiff_t>(k) - wholeL);
        const float* atR = right + (static_cast<std::ptrdiff_t>(k) - wholeR);
        const float aL = atL[0], bL = atL[-1];
        const float aR = atR[0], bR = atR[-1];
        const float wetL = aL + (bL - aL) * tL, wetR = aR + (bR - aR) * tR;
        const float dryL = out[2 * k], dryR = out[2 * k + 1];
        left[k] = dryL + feedback * wetL;
        right[k] = dryR + feedback * wetR;
        out[2 * k] = dryL * dryGain + wetL * wetGain;
        out[2 * k + 1] = dryR * dryGain + wetR * wetGain;
      }
      for (CSlidingLine& line : lines_) line.Advance(n);
      lfoPhase_ = next - std::floor(next);
    }
  }
  void Reset() override {
    for (CSlidingLine& line : lines_) line.Clear();
    lfoPhase_ = 0;
  }
  size_t Memory() const override { return lines_[0].Longest(); }

protected:
  void Update() override {
    mix_ = static_cast<float>(P(0) / 100.0);
    depth_ = P(1) / 100.0;
    feedback_ = static_cast<float>(P(2) / 100.0);
    lfoStep_ = P(3) / kRate;
    sine_ = std::lround(P(4)) == 1;
    delayFrames_ = P(5) * kRate / 1000.0;
    sideOffset_ = (static_cast<double>(std::lround(P(6))) - 2.0) * 0.25;
  }

private:
  // The oscillator is worked out once a run of this many frames.
  static constexpr size_t kChunk = 32;
  EffectKind kind_;
  std::array<CSlidingLine, 2> lines_;
  float mix_ = 0.5f, feedback_ = 0;
  double depth_ = 0, lfoStep_ = 0, delayFrames_ = 0, sideOffset_ = 0, lfoPhase_ = 0;
  bool sine_ = true;
};

// Echo: wet/dry mix (%), feedback (%), left and right delay (ms), pan delay
// (0 or 1: when 1 the repeats swap sides each time).
class CEcho : public CParamEffect {
public:
  CEcho() : CParamEffect({{0, 100, 50}, {0, 100, 50}, {1, 2000, 500}, {1, 2000, 500}, {0, 1, 0}}) {
    for (CSlidingLine& line : lines_) line.Resize(static_cast<size_t>(2 * kRate) + 2, kRun);
    Update();
  }
  EffectKind Kind() const override { return EffectKind::Echo; }
  void Process(float* s, size_t frames) override {
    // Runs no longer than the shorter delay: a run reads only what earlier
    // runs wrote.
    const size_t run = std::min({kRun, delay_[0], delay_[1]});
    const auto dL = static_cast<std::ptrdiff_t>(delay_[0]), dR = static_cast<std::ptrdiff_t>(delay_[1]);
    const float dryGain = 1.0f - mix_, wetGain = mix_, feedback = feedback_;
    for (size_t f0 = 0; f0 < frames; f0 += run) {
      const size_t n = std::min(run, frames - f0);
      float* left = lines_[0].Begin();
      float* right = lines_[1].Begin();
      float* out = s + 2 * f0;
      for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(n); ++i) {
        const float wetL = left[i - dL], wetR = right[i - dR];
        const float dryL = out[2 * i], dryR = out[2 * i + 1];
        left[i] = dryL + feedback * (swap_ ? wetR : wetL);
        right[i] = dryR + feedback * (swap_ ? wetL : wetR);
        out[2 * i] = dryL * dryGain + wetL * wetGain;
        out[2 * i + 1] = dryR * dryGain + wetR * wetGain;
      }
      for (CSlidingLine& line : lines_) line.Advance(n);
    }
  }
  void Reset() override {
    for (CSlidingLine& line : lines_) line.Clear();
  }
  size_t Memory() const override { return std::max(delay_[0], delay_[1]); }

protected:
  void Update() override {
    mix_ = static_cast<float>(P(0) / 100.0);
    feedback_ = static_cast<float>(P(1) / 100.0);
    delay_[0] = std::max<size_t>(1, static_cast<size_t>(std::lround(P(2) * kRate / 1000.0)));
    delay_[1] = std::max<size_t>(1, static_cast<size_t>(std::lround(P(3) * kRate / 1000.0)));
    swap_ = std::lround(P(4)) == 1;
  }

private:
  static constexpr size_t kRun = 64;
  std::array<CSlidingLine, 2> lines_;
  std::array<size_t, 2> delay_{};
  float mix_ = 0.5f, feedback_ = 0.5f;
  bool swap_ = false;
};

// Gargle: the amplitude swings between silence and full at the rate (Hz),
// as a triangle (wave shape 0) or a square (1).
class CGargle : public CParamEffect {
public:
  CGargle() : CParamEffect({{1, 1000, 20}, {0, 1, 0}}) { Update(); }
  EffectKind Kind() const override { return EffectKind::Gargle; }
  void Process(float* s, size_t frames) override {
    for (size_t f = 0; f < frames; ++f) {
      const double p = phase_;
      const float gain = static_cast<float>(square_ ? (p < 0.5 ? 1.0 : 0.0) : 1.0 - 2.0 * std::abs(p - 0.5));
      s[2 * f] *= gain;
      s[2 * f + 1] *= gain;
      phase_ += step_;
      if (phase_ >= 1.0) phase_ -= 1.0;
    }
  }
  void Reset() override { phase_ = 0; }

protected:
  void Update() override {
    step_ = P(0) / kRate;
    square_ = std::lround(P(1)) == 1;
  }

private:
  double phase_ = 0, step_ = 0;
  bool square_ = false;
};

// A second-order filter section (transposed direct form II), one state per
// side.
struct CBiquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  std::array<double, 2> z1{}, z2{};
  // Runs both sides of `frames` interleaved frames in place.
  void Process(float* s, size_t frames) {
    Process(s, frames, [](float&, float&) {});
  }
  // The same with a stage in front of the filter, `before(left, right)`,
  // run in the same pass so that its chains and the filter's overlap.
  template <class Before>
  void Process(float* s, size_t frames, Before before) {
    double l1 = z1[0], l2 = z2[0], r1 = z1[1], r2 = z2[1];
    for (size_t f = 0; f < frames; ++f) {
      float inL = s[2 * f], inR = s[2 * f + 1];
      before(inL, inR);
      const double xl = inL, xr = inR;
      const double yl = b0 * xl + l1, yr = b0 * xr + r1;
      // Grouped so that the chain from one output to the next is short.
      l1 = (b1 * xl + l2) - a1 * yl;
      r1 = (b1 * xr + r2) - a1 * yr;
      l2 = b2 * xl - a2 * yl;
      r2 = b2 * xr - a2 * yr;
      s[2 * f] = static_cast<float>(yl);
      s[2 * f + 1] = static_cast<float>(yr);
    }
    z1 = {l1, r1};
    z2 = {l2, r2};
  }
  void Clear() { z1 = z2 = {}; }
  void Set(double nb0, double nb1, double nb2, double na0, double na1, double na2) {
    b0 = nb0 / na0, b1 = nb1 / na0, b2 = nb2 / na0, a1 = na1 / na0, a2 = na2 / na0;
  }
  // A peaking filter: `gainDb` at `centre`, `octaves` wide.
  void Peaking(double centre, double octaves, double gainDb) {
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = kTwoPi * std::min(centre, kRate * 0.45) / kRate;
    const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / std::sin(w0));
    Set(1 + alpha * a, -2 * std::cos(w0), 1 - alpha * a, 1 + alpha / a, -2 * std::cos(w0), 1 - alpha / a);
  }
  // A band-pass filter with a peak gain of 1.
  void BandPass(double centre, double width) {
    const double w0 = kTwoPi * std::min(centre, kRate * 0.45) / kRate;
    const double q = std::max(centre / std::max(width, 1.0), 0.1);
    const double alpha = std::sin(w0) / (2 * q);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w0), 1 - alpha);
  }
};

// Parametric equalizer: centre (Hz), bandwidth (semitones), gain (dB).
class CEqualizer : public CParamEffect {
public:
  CEqualizer() : CParamEffect({{80, 16000, 8000}, {1, 36, 12}, {-15, 15, 0}}) { Update(); }
  EffectKind Kind() const override { return EffectKind::Equalizer; }
  void Process(float* s, size_t frames) override {
    if (!flat_) filter_.Process(s, frames);
  }
  void Reset() override { filter_.Clear(); }

protected:
  void Update() override {
    flat_ = P(2) == 0.0;
    filter_.Peaking(P(0), P(1) / 12.0, P(2));
  }

private:
  CBiquad filter_;
  bool flat_ = true;
};

// The late reverberation shared by both reverbs: four damped comb filters
// in parallel, summed with different signs into the two sides, then two
// all-pass filters per side (of slightly different lengths, so that the
// tail is wide).
class CReverbCore {
public:
  CReverbCore() {
    static constexpr std::array<double, 4> kCombMs = {29.7, 37.1, 41.1, 43.7};
    static constexpr std::array<double, 2> kAllPassMs = {5.0, 1.7};
    for (size_t k = 0; k < 4; ++k) {
      combLength_[k] = static_cast<size_t>(kCombMs[k] * kRate / 1000.0);
      combs_[k].Resize(combLength_[k], kChunk);
    }
    for (size_t c = 0; c < 2; ++c) {
      for (size_t k = 0; k < 2; ++k) {
        allPassLength_[c][k] = static_cast<size_t>((kAllPassMs[k] + 0.3 * static_cast<double>(c)) * kRate / 1000.0);
        allPasses_[c][k].Resize(allPassLength_[c][k], kChunk);
      }
    }
  }
  // Decay to -60 dB in `seconds`; high frequencies decay in `hfRatio` of it.
  void SetDecay(double seconds, double hfRatio) {
    seconds = std::max(seconds, 0.001);
    for (size_t k = 0; k < 4; ++k)
      feedback_[k] = static_cast<float>(std::pow(10.0, -3.0 * static_cast<double>(combLength_[k]) / kRate / seconds));
    damping_ = static_cast<float>(std::clamp(1.0 - hfRatio, 0.0, 0.95) * 0.6);
  }
  // The longest run of frames Process takes at once: shorter than every
  // line, so that no frame of a run reads what the same run wrote.
  static constexpr size_t kChunk = 64;

  // The reverberation of up to kChunk frames (mono in, stereo out).
  void Process(const float* in, float* outL, float* outR, size_t n) {
    const float keep = damping_, take = 1 - damping_;
    // A run is shorter than every comb, so what the combs put out in this
    // run was written before it: it can be read straight from the lines
    // while the run's new values go in further on. Only the low-pass of
    // each comb is a chain from frame to frame; everything around it is
    // done a whole run at a time, where the compiler uses vector code.
    std::array<float*, 4> write;
    std::array<const float*, 4> y;
    for (size_t k = 0; k < 4; ++k) {
      write[k] = combs_[k].Begin();
      y[k] = write[k] - combLength_[k];
    }
    float low[4][kChunk];
    for (size_t k = 0; k < 4; ++k)
      for (size_t i = 0; i < n; ++i) low[k][i] = y[k][i] * take;
    // The four chains side by side keep the processor busy.
    std::array<float, 4> state = lowpass_;
    for (size_t i = 0; i < n; ++i) {
      for (size_t k = 0; k < 4; ++k) {
        state[k] = low[k][i] + state[k] * keep;
        low[k][i] = state[k];
      }
    }
    lowpass_ = state;
    for (size_t k = 0; k < 4; ++k) {
      const float feedback = feedback_[k];
      float* __restrict to = write[k];
      for (size_t i = 0; i < n; ++i) to[i] = in[i] + low[k][i] * feedback;
    }
    for (size_t i = 0; i < n; ++i) {
      outL[i] = (y[0][i] + y[1][i] + y[2][i] + y[3][i]) * 0.25f;
      outR[i] = (y[0][i] - y[1][i] + y[2][i] - y[3][i]) * 0.25f;
    }
    for (CSlidingLine& line : combs_) line.Advance(n);
    for (size_t c = 0; c < 2; ++c) {
      float* x = c == 0 ? outL : outR;
      for (size_t k = 0; k < 2; ++k) {
        CSlidingLine& line = allPasses_[c][k];
        AllPass(x, line.Begin(), allPassLength_[c][k], n);
        line.Advance(n);
      }
    }
  }
  void Clear() {
    for (CSlidingLine& line : combs_) line.Clear();
    for (auto& side : allPasses_)
      for (CSlidingLine& line : side) line.Clear();
    lowpass_.fill(0);
  }

private:
  // An all-pass over a run no longer than its delay: what it reads and
  // what it writes never meet.
  static void AllPass(float* __restrict x, float* __restrict to, size_t length, size_t n) {
    const float* __restrict from = to - length;
    for (size_t i = 0; i < n; ++i) {
      const float delayed = from[i];
      const float v = x[i] + 0.5f * delayed;
      to[i] = v;
      x[i] = delayed - 0.5f * v;
    }
  }

  std::array<CSlidingLine, 4> combs_;
  std::array<size_t, 4> combLength_{};
  std::array<float, 4> feedback_{};
  std::array<float, 4> lowpass_{};
  std::array<std::array<CSlidingLine, 2>, 2> allPasses_;
  std::array<std::array<size_t, 2>, 2> allPassLength_{};
  float damping_ = 0;
};

// Waves reverb: input gain (dB), reverb mix (dB), reverb time (ms), high
// frequency decay ratio. The dry sound passes at the input gain.
class CWavesReverb : public CParamEffect {
public:
  CWavesReverb() : CParamEffect({{-96, 0, 0}, {-96, 0, 0}, {0.001, 3000, 1000}, {0.001, 0.999, 0.001}}) { Update(); }
  EffectKind Kind() const override { return EffectKind::Reverb; }
  void Process(float* s, size_t frames) override {
    constexpr size_t kChunk = CReverbCore::kChunk;
    float in[kChunk], wl[kChunk], wr[kChunk];
    for (size_t f0 = 0; f0 < frames; f0 += kChunk) {
      const size_t n = std::min(kChunk, frames - f0);
      float* out = s + 2 * f0;
      const float half = 0.5f * inGain_;
      for (size_t i = 0; i < n; ++i) in[i] = (out[2 * i] + out[2 * i + 1]) * half;
      core_.Process(in, wl, wr, n);
      for (size_t i = 0; i < n; ++i) {
        out[2 * i] = out[2 * i] * inGain_ + wl[i] * mix_;
        out[2 * i + 1] = out[2 * i + 1] * inGain_ + wr[i] * mix_;
      }
    }
  }
  void Reset() override { core_.Clear(); }
  size_t Memory() const override { return static_cast<size_t>(0.05 * kRate); }

protected:
  void Update() override {
    inGain_ = static_cast<float>(DbToGain(P(0)));
    mix_ = static_cast<float>(DbToGain(P(1)));
    core_.SetDecay(P(2) / 1000.0, P(3));
  }

private:
  CReverbCore core_;
  float inGain_ = 1, mix_ = 1;
};

// Compressor: gain (dB, after compression), attack (ms), release (ms),
// threshold (dB), ratio (n:1), pre-delay (ms: how far the level detector
// looks ahead of the sound it turns down).
class CCompressor : public CParamEffect {
public:
  CCompressor() : CParamEffect({{-60, 60, 0}, {0.01, 500, 10}, {50, 3000, 200}, {-60, 0, -20}, {1, 100, 3}, {0, 4, 4}}) {
    for (CSlidingLine& line : lines_) line.Resize(static_cast<size_t>(0.004 * kRate) + 2, kRun);
    Update();
  }
  EffectKind Kind() const override { return EffectKind::Compressor; }
  void Process(float* s, size_t frames) override {
    float envelope = envelope_, reduce = reduce_;
    uint32_t counter = counter_;
    const float attack = attack_, release = release_, threshold = threshold_, gain = gain_, slope = slope_;
    const float keepAttack = 1.0f - attack, keepRelease = 1.0f - release;
    const auto delay = static_cast<std::ptrdiff_t>(std::min(delay_, lines_[0].Longest()));
    for (size_t f0 = 0; f0 < frames; f0 += kRun) {
      const auto n = static_cast<std::ptrdiff_t>(std::min(kRun, frames - f0));
      float* left = lines_[0].Begin();
      float* right = lines_[1].Begin();
      float* out = s + 2 * f0;
      for (std::ptrdiff_t i = 0; i < n; ++i) {
        const float l = out[2 * i], r = out[2 * i + 1];
        const float level = std::max(std::abs(l), std::abs(r));
        // Both ways worked out before choosing keeps the chain from frame
        // to frame short: one multiply-add and a selection.
        const float rising = envelope * keepAttack + level * attack;
        const float falling = envelope * keepRelease + level * release;
        envelope = level > envelope ? rising : falling;
        // The gain follows the envelope every 16 frames (a third of a
        // millisecond), and only a level above the threshold needs the
        // logarithm.
        if ((counter++ & 15) == 0) reduce = envelope > threshold ? std::exp(slope * std::log(envelope / threshold)) : 1.0f;
        float dl = l, dr = r;
        if (delay > 0) {
          // The level detector runs ahead of the sound it turns down.
          dl = left[i - delay];
          dr = right[i - delay];
          left[i] = l;
          right[i] = r;
        }
        out[2 * i] = dl * (reduce * gain);
        out[2 * i + 1] = dr * (reduce * gain);
      }
      if (delay > 0)
        for (CSlidingLine& line : lines_) line.Advance(static_cast<size_t>(n));
    }
    envelope_ = envelope;
    reduce_ = reduce;
    counter_ = counter;
  }
  void Reset() override {
    for (CSlidingLine& line : lines_) line.Clear();
    envelope_ = 0;
    reduce_ = 1;
    counter_ = 0;
  }
  size_t Memory() const override { return delay_; }

protected:
  void Update() override {
    gain_ = static_cast<float>(DbToGain(P(0)));
    attack_ = static_cast<float>(1.0 - std::exp(-1000.0 / (P(1) * kRate)));
    release_ = static_cast<float>(1.0 - std::exp(-1000.0 / (P(2) * kRate)));
    threshold_ = static_cast<float>(DbToGain(P(3)));
    // Above the threshold the level rises by 1/ratio of what the input does.
    slope_ = static_cast<float>(-(1.0 - 1.0 / P(4)));
    delay_ = static_cast<size_t>(std::lround(P(5) * kRate / 1000.0));
  }

private:
  static constexpr size_t kRun = 64;
  std::array<CSlidingLine, 2> lines_;
  float gain_ = 1, attack_ = 0, release_ = 0, threshold_ = 0.1f, envelope_ = 0, reduce_ = 1;
  uint32_t counter_ = 0;
  float slope_ = 0;
  size_t delay_ = 0;
};

// Distortion: gain (dB, after), edge (0 to 100: how hard the wave is
// clipped), centre and width (Hz) of the band kept after clipping, and the
// cut-off (Hz) of the low-pass filter before it.
class CDistortion : public CParamEffect {
public:
  CDistortion() : CParamEffect({{-60, 0, -18}, {0, 100, 15}, {100, 8000, 2400}, {100, 8000, 2400}, {100, 8000, 8000}}) {
    Update();
  }
  EffectKind Kind() const override { return EffectKind::Distortion; }
  void Process(float* s, size_t frames) override {
    // One pass: the low-pass and the band are each a chain from frame to
    // frame, and side by side the processor overlaps them. The band is
    // linear, so the output gain can go before it.
    const float cutoff = cutoff_, keep = 1.0f - cutoff_, drive = drive_, scale = norm_ * gain_;
    float l = lowpass_[0], r = lowpass_[1];
    band_.Process(s, frames, [&](float& left, float& right) {
      l = l * keep + left * cutoff;
      r = r * keep + right * cutoff;
      left = SoftClip(drive * l) * scale;
      right = SoftClip(drive * r) * scale;
    });
    lowpass_ = {l, r};
  }
  void Reset() override {
    band_.Clear();
    lowpass_ = {};
  }

protected:
  void Update() override {
    gain_ = static_cast<float>(DbToGain(P(0)));
    drive_ = static_cast<float>(1.0 + P(1) * 0.5);
    norm_ = 1.0f / SoftClip(drive_);
    band_.BandPass(P(2), P(3));
    cutoff_ = static_cast<float>(1.0 - std::exp(-kTwoPi * P(4) / kRate));
  }

private:
  CBiquad band_;
  std::array<float, 2> lowpass_{};
  float gain_ = 1, drive_ = 1, norm_ = 1, cutoff_ = 1;
};

// I3DL2 reverb: room (mB), room high-frequency level (mB), room roll-off,
// decay time (s), decay high-frequency ratio, reflections (mB), reflections
// delay (s), reverb (mB), reverb delay (s), diffusion (%), density (%), HF
// reference (Hz). Early reflections are a few taps after the reflections
// delay; the late reverb starts after the reverb delay.
class CI3DL2Reverb : public CParamEffect {
public:
  CI3DL2Reverb()
      : CParamEffect({{-10000, 0, -1000},
                      {-10000, 0, -100},
                      {0, 10, 0},
                      {0.1, 20, 1.49},
                      {0.1, 2, 0.83},
                      {-10000, 1000, -2602},
                      {0, 0.3, 0.007},
                      {-10000, 2000, 200},
                      {0, 0.1, 0.011},
                      {0, 100, 100},
                      {0, 100, 100},
                      {20, 20000, 5000}}) {
    // The longest tap: 2.2 times the longest reflections delay.
    line_.Resize(static_cast<size_t>(0.7 * kRate), CReverbCore::kChunk);
    Update();
  }
  EffectKind Kind() const override { return EffectKind::I3DL2Reverb; }
  void Process(float* s, size_t frames) override {
    static constexpr std::array<float, 4> kTapGain = {0.5f, 0.35f, 0.25f, 0.15f};
    constexpr size_t kChunk = CReverbCore::kChunk;
    float late[kChunk], wl[kChunk], wr[kChunk];
    std::array<std::ptrdiff_t, 4> taps;
    for (size_t k = 0; k < 4; ++k) taps[k] = static_cast<std::ptrdiff_t>(taps_[k]) - 1;
    const auto lateDelay = static_cast<std::ptrdiff_t>(reverbDelay_) - 1;
    for (size_t f0 = 0; f0 < frames; f0 += kChunk) {
      const auto n = static_cast<std::ptrdiff_t>(std::min(kChunk, frames - f0));
      float* out = s + 2 * f0;
      // The line is a plain delay: the whole run goes in first, then every
      // tap reads at or before where its frame went in.
      float* line = line_.Begin();
      const float half = 0.5f * room_;
      for (std::ptrdiff_t i = 0; i < n; ++i) line[i] = (out[2 * i] + out[2 * i + 1]) * half;
      line_.Advance(static_cast<size_t>(n));
      for (std::ptrdiff_t i = 0; i < n; ++i) late[i] = line[i - lateDelay];
      core_.Process(late, wl, wr, static_cast<size_t>(n));
      const float* early0 = line - taps[0];
      const float* early1 = line - taps[1];
      const float* early2 = line - taps[2];
      const float* early3 = line - taps[3];
      for (std::ptrdiff_t i = 0; i < n; ++i) {
        const float early = (kTapGain[0] * early0[i] + kTapGain[1] * early1[i] + kTapGain[2] * early2[i] +
                             kTapGain[3] * early3[i]) * reflections_;
        out[2 * i] += early + wl[i] * reverb_;
        out[2 * i + 1] += early + wr[i] * reverb_;
      }
    }
  }
  void Reset() override {
    line_.Clear();
    core_.Clear();
  }
  size_t Memory() const override { return line_.Longest(); }

protected:
  void Update() override {
    room_ = static_cast<float>(std::pow(10.0, P(0) / 2000.0));
    reflections_ = static_cast<float>(std::pow(10.0, P(5) / 2000.0));
    reflectionsDelay_ = static_cast<size_t>(P(6) * kRate);
    reverb_ = static_cast<float>(std::pow(10.0, P(7) / 2000.0) * 0.5);
    // Each delay counts the frame itself, and stays within the line.
    static constexpr std::array<double, 4> kTapFactor = {1.0, 1.3, 1.7, 2.2};
    for (size_t k = 0; k < 4; ++k)
      taps_[k] = std::min(static_cast<size_t>(static_cast<double>(reflectionsDelay_) * kTapFactor[k]) + 1, line_.Longest());
    reverbDelay_ = std::min(reflectionsDelay_ + static_cast<size_t>(P(8) * kRate) + 1, line_.Longest());
    core_.SetDecay(P(3), std::min(P(4), 1.0) * std::pow(10.0, P(1) / 2000.0));
  }

private:
  CSlidingLine line_;
  CReverbCore core_;
  float room_ = 1, reflections_ = 0, reverb_ = 0;
  size_t reflectionsDelay_ = 0, reverbDelay_ = 1;
  std::array<size_t, 4> taps_{1, 1, 1, 1};
};

}  // namespace

std::unique_ptr<CEffect> MakeEffect(EffectKind kind) {
  switch (kind) {
    case EffectKind::Chorus:
      return std::make_unique<CModulatedDelay>(
          kind, std::vector<Range>{{0, 100, 50}, {0, 100, 10}, {-99, 99, 25}, {0, 10, 1.1}, {0, 1, 1}, {0, 20, 16}, {0, 4, 3}},
          20.0);
    case EffectKind::Flanger:
      return std::make_unique<CModulatedDelay>(
          kind, std::vector<Range>{{0, 100, 50}, {0, 100, 100}, {-99, 99, -50}, {0, 10, 0.25}, {0, 1, 1}, {0, 4, 2}, {0, 4, 2}},
          4.0);
    case EffectKind::Echo: return std::make_unique<CEcho>();
    case EffectKind::Gargle: return std::make_unique<CGargle>();
    case EffectKind::Equalizer: return std::make_unique<CEqualizer>();
    case EffectKind::Reverb: return std::make_unique<CWavesReverb>();
    case EffectKind::Compressor: return std::make_unique<CCompressor>();
    case EffectKind::Distortion: return std::make_unique<CDistortion>();
    case EffectKind::I3DL2Reverb: return std::make_unique<CI3DL2Reverb>();
  }
  return nullptr;
}

std::vector<EffectKind> ChainOrder(int32_t bits) {
  std::vector<EffectKind> order;
  auto add = [&](int32_t bit, EffectKind kind) {
    if (bits & bit) order.push_back(kind);
  };
  add(SE_CHORUS, EffectKind::Chorus);
  add(SE_ECHO, EffectKind::Echo);
  add(SE_FLANGER, EffectKind::Flanger);
  add(SE_GARGLE, EffectKind::Gargle);
  add(SE_EQUALIZER, EffectKind::Equalizer);
  add(SE_REVERB, EffectKind::Reverb);
  add(SE_COMPRESSOR, EffectKind::Compressor);
  add(SE_EQUALIZER, EffectKind::Equalizer);
  add(SE_DISTORTION, EffectKind::Distortion);
  add(SE_I3DL2REVERB, EffectKind::I3DL2Reverb);
  return order;
}

void CEffectChain::Build(int32_t bits) {
  effects_.clear();
  if (bits <= 0) return;
  for (EffectKind kind : ChainOrder(bits)) effects_.push_back(MakeEffect(kind));
}

void CEffectChain::Process(float* samples, size_t frames) {
  for (auto& effect : effects_) effect->Process(samples, frames);
}

void CEffectChain::Reset() {
  for (auto& effect : effects_) effect->Reset();
}

CEffect* CEffectChain::First(EffectKind kind) {
  for (auto& effect : effects_)
    if (effect->Kind() == kind) return effect.get();
  return nullptr;
}

size_t CEffectChain::Memory() const {
  size_t most = 0;
  for (const auto& effect : effects_) most = std::max(most, effect->Memory());
  return most;
}

}  // namespace sound
