// The effects a sound can be sent through: the classic set of standard
// effects (chorus, echo, flanger, gargle, parametric equalizer, waves
// reverb, compressor, distortion, I3DL2 reverb), each processing the
// sound's stereo stream in place, chained in one fixed order.
//
// Each effect takes its parameters in the units and ranges of the standard
// effect of its name, starts from that effect's defaults, and clamps values
// outside a range to its nearest end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sound {

// The effect bits of a sound.
enum EffectBit : int32_t {
  SE_CHORUS = 1,
  SE_ECHO = 2,
  SE_FLANGER = 4,
  SE_GARGLE = 8,
  SE_REVERB = 16,
  SE_COMPRESSOR = 32,
  SE_EQUALIZER = 64,
  SE_DISTORTION = 128,
  SE_I3DL2REVERB = 256,
};

enum class EffectKind { Chorus, Echo, Flanger, Gargle, Equalizer, Reverb, Compressor, Distortion, I3DL2Reverb };

class CEffect {
public:
  virtual ~CEffect() = default;
  virtual EffectKind Kind() const = 0;
  // Processes `frames` interleaved stereo frames in place.
  virtual void Process(float* samples, size_t frames) = 0;
  // Sets every parameter at once, in the order of the effect's language
  // function; missing ones keep their value.
  virtual void SetParameters(const std::vector<double>& values) = 0;
  virtual std::vector<double> Parameters() const = 0;
  // Forgets the sound that went through (delay lines, envelopes).
  virtual void Reset() = 0;
  // How long the effect can stay silent and still sound later (the longest
  // delay of its lines), in frames.
  virtual size_t Memory() const { return 0; }
};

std::unique_ptr<CEffect> MakeEffect(EffectKind kind);

// The effects of a bit set in chain order: chorus, echo, flanger, gargle,
// equalizer, reverb, compressor, equalizer again, distortion, I3DL2 reverb.
std::vector<EffectKind> ChainOrder(int32_t bits);

class CEffectChain {
public:
  // Replaces the chain by the effects of `bits` (none for 0).
  void Build(int32_t bits);
  bool Empty() const { return effects_.empty(); }
  void Process(float* samples, size_t frames);
  void Reset();
  // The first effect of the kind in the chain, or null.
  CEffect* First(EffectKind kind);
  size_t Memory() const;
  const std::vector<std::unique_ptr<CEffect>>& Effects() const { return effects_; }

private:
  std::vector<std::unique_ptr<CEffect>> effects_;
};

}  // namespace sound
