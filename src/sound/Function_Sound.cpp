/*
 * Connects the language's sound functions to the sound system. Each wrapper turns its script
 * arguments into a sample handle and plain numbers, then calls the matching sound:: routine. Most
 * wrappers find the sound through SampleOf, so a missing sound is reported and -1 goes on as the
 * sample. The effect wrappers share EffectParameters, which collects the reals after the sound and
 * rounds the integer ones. RegisterSoundFunctions enters every wrapper under its script name with
 * the number of arguments it reads.
 */
#include "sound/Function_Sound.h"

#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "resources/Sound_Main.h"
#include "runner/Support_Number.h"
#include "sound/Sound_System.h"

namespace {

using args::Int;

// The sample of the sound in the first argument, loading the sound when
// needed; -1 after reporting a missing sound (or for one without sample).
int32_t SampleOf(const RValue& arg) {
  CSound* snd = args::Resource(g_Sounds, arg, "Sound does not exist.");
  return snd ? snd->Handle() : -1;
}

void F_SoundPlay(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { sound::Play(SampleOf(args[0]), false); }
void F_SoundLoop(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { sound::Play(SampleOf(args[0]), true); }
void F_SoundStop(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { sound::Stop(SampleOf(args[0])); }
void F_SoundStopAll(CInstance*, CInstance*, int32_t, RValue&, RValue*) { sound::StopAll(); }

void F_SoundIsPlaying(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // Uses g_Sounds.Get rather than SampleOf, so no "Sound does not exist." message is given here; a
  // null sound, or one whose sample is not playing, yields 0.
  CSound* snd = g_Sounds.Get(args::Int64(args[0]));
  result = RValue(snd && sound::IsPlaying(snd->Handle()) ? 1.0 : 0.0);
}

void F_SoundVolume(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The same call as sound_fade, with 0 in place of its third, integer argument.
  sound::SetVolume(SampleOf(args[0]), args[1].real, 0);
}
void F_SoundFade(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  sound::SetVolume(SampleOf(args[0]), args[1].real, Int(args[2]));
}
void F_SoundPan(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { sound::SetPan(SampleOf(args[0]), args[1].real); }
void F_SoundBackgroundTempo(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { sound::SetTempo(args[0].real); }
void F_SoundGlobalVolume(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { sound::SetMasterVolume(args[0].real); }
void F_SoundSetSearchDirectory(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  sound::SetSearchDirectory(std::string(args[0].str.View()));
}
void F_SoundEffectSet(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  sound::SetEffects(SampleOf(args[0]), Int(args[1]));
}

// Sets the parameters of an effect from arguments 1 to `count`; the ones at
// the positions in `whole` (1-based) are integers and are rounded.
void EffectParameters(RValue* args, sound::EffectKind kind, int count, std::initializer_list<int> whole) {
  const int32_t sample = SampleOf(args[0]);
  // A missing sound stops here, before any argument after the first is read.
  if (sample < 0) return;
  std::vector<double> values;
  // values[i - 1] holds argument i; for chorus, count 7 reads args[1] to args[7] into values[0] to
  // values[6].
  for (int i = 1; i <= count; ++i) values.push_back(args[i].real);
  // Replaces the real at each listed position with Int of the same argument; for echo, {5} turns
  // values[4] into Int(args[5]). Every position must lie within 1..count, or the index runs past
  // the end of values.
  for (int i : whole) values[static_cast<size_t>(i - 1)] = static_cast<double>(Int(args[i]));
  sound::SetEffectParameters(sample, kind, values);
}

void F_SoundEffectChorus(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Chorus takes seven parameters, of which the fifth and seventh are rounded.
  EffectParameters(args, sound::EffectKind::Chorus, 7, {5, 7});
}
void F_SoundEffectCompressor(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Compressor takes six parameters, all passed as reals.
  EffectParameters(args, sound::EffectKind::Compressor, 6, {});
}
void F_SoundEffectEcho(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  EffectParameters(args, sound::EffectKind::Echo, 5, {5});
}
void F_SoundEffectFlanger(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Flanger rounds the same positions as chorus.
  EffectParameters(args, sound::EffectKind::Flanger, 7, {5, 7});
}
void F_SoundEffectGargle(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Both gargle parameters are integers.
  EffectParameters(args, sound::EffectKind::Gargle, 2, {1, 2});
}
void F_SoundEffectEqualizer(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  EffectParameters(args, sound::EffectKind::Equalizer, 3, {});
}
void F_SoundEffectReverb(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Reverb takes four parameters, all passed as reals.
  EffectParameters(args, sound::EffectKind::Reverb, 4, {});
}

void F_Sound3DPosition(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  sound::Set3DPosition(SampleOf(args[0]), args[1].real, args[2].real, args[3].real);
}
void F_Sound3DVelocity(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  sound::Set3DVelocity(SampleOf(args[0]), args[1].real, args[2].real, args[3].real);
}
void F_Sound3DDistance(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  sound::Set3DDistance(SampleOf(args[0]), args[1].real, args[2].real);
}
void F_Sound3DCone(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Arguments 4 and 5 are rounded to integers; the remaining ones after the sound go on as reals.
  sound::Set3DCone(SampleOf(args[0]), args[1].real, args[2].real, args[3].real, Int(args[4]), Int(args[5]), args[6].real);
}

}  // namespace

// Each count matches the arguments its wrapper reads. The effect functions take one more than the
// count given to EffectParameters, because the sound comes first in argument 0: chorus reads 7
// parameters plus the sound, so 8.
void RegisterSoundFunctions() {
  RegisterFunction("sound_play", F_SoundPlay, 1);
  RegisterFunction("sound_loop", F_SoundLoop, 1);
  RegisterFunction("sound_stop", F_SoundStop, 1);
  RegisterFunction("sound_stop_all", F_SoundStopAll, 0);
  RegisterFunction("sound_isplaying", F_SoundIsPlaying, 1);
  RegisterFunction("sound_volume", F_SoundVolume, 2);
  RegisterFunction("sound_fade", F_SoundFade, 3);
  RegisterFunction("sound_pan", F_SoundPan, 2);
  RegisterFunction("sound_background_tempo", F_SoundBackgroundTempo, 1);
  RegisterFunction("sound_global_volume", F_SoundGlobalVolume, 1);
  // The argument's text is copied into a std::string before sound::SetSearchDirectory receives it.
  RegisterFunction("sound_set_search_directory", F_SoundSetSearchDirectory, 1);
  RegisterFunction("sound_effect_set", F_SoundEffectSet, 2);
  RegisterFunction("sound_effect_chorus", F_SoundEffectChorus, 8);
  RegisterFunction("sound_effect_compressor", F_SoundEffectCompressor, 7);
  RegisterFunction("sound_effect_echo", F_SoundEffectEcho, 6);
  RegisterFunction("sound_effect_flanger", F_SoundEffectFlanger, 8);
  RegisterFunction("sound_effect_gargle", F_SoundEffectGargle, 3);
  RegisterFunction("sound_effect_equalizer", F_SoundEffectEqualizer, 4);
  RegisterFunction("sound_effect_reverb", F_SoundEffectReverb, 5);
  RegisterFunction("sound_3d_set_sound_position", F_Sound3DPosition, 4);
  RegisterFunction("sound_3d_set_sound_velocity", F_Sound3DVelocity, 4);
  RegisterFunction("sound_3d_set_sound_distance", F_Sound3DDistance, 3);
  RegisterFunction("sound_3d_set_sound_cone", F_Sound3DCone, 7);
}
