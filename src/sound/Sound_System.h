// The sound system: a table of samples (one per loaded sound) and the mixer
// that plays them.
//
// Kinds 0 (normal) and 2 (3D) play as many times at once as the game asks;
// kind 1 (background music) replaces the music that played before; kind 3
// goes through the multimedia player, which plays one file at a time from
// the temporary directory. Every sample of kinds 0 to 2 has its own volume
// (in hundredths of a decibel), pan, effect chain and, for kind 2, a place
// in space; the mixer sums them under the master volume and hands one
// step's worth of audio at a time to the platform's output.
//
// All sample operations ignore a handle outside the table or a free slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/Sound_Effects.h"

namespace sound {

// Starts the sound system (shutting down one that runs). With `loopback`
// the audio goes to a loopback device that needs no sound card; otherwise
// to the audio device, and when none can be opened the failure is shown
// and the game runs silent. `captureFile`, when not empty, receives
// everything played as a 16-bit WAV file at shut-down.
void StartSoundSystem(bool loopback, const std::string& captureFile = {});
// Frees every sample and closes the output (writing the capture file).
void ShutDownSoundSystem();
bool SoundSystemReady();
// Whether samples are played by the mixer's own device; false after the
// output failed to open, when every sample becomes a multimedia one.
bool HasPerformance();

// A sample of the kind (0 to 2) decoded from a sound file in memory; -1
// when the data cannot be decoded (the caller then falls back to the
// multimedia player) or when there is no performance.
int32_t SampleFromMemory(const std::vector<uint8_t>& data, int32_t kind);
// A sample played from a file; -1 when the file does not exist. Kinds 0 to
// 2 decode the file (falling back to kind 3 when they cannot).
int32_t SampleFromFile(const std::string& file, int32_t kind);
void FreeSample(int32_t handle);
// The kind the sample ended up with; -1 for no sample.
int32_t SampleKind(int32_t handle);

void Play(int32_t handle, bool loop);
void Stop(int32_t handle);
void StopAll();
bool IsPlaying(int32_t handle);

// Volume (0 silent, 1 full) reached over `ms` milliseconds; pan from -1
// (left) to 1 (right). Both do nothing for kind 3.
void SetVolume(int32_t handle, double value, int32_t ms);
void SetPan(int32_t handle, double value);
// The sample's current volume and pan in the units of the classic audio
// interface (hundredths of a decibel, and -10000 to 10000).
int32_t VolumeUnits(int32_t handle);
int32_t PanUnits(int32_t handle);

// The effect chain of the bit set; 0 removes every effect.
void SetEffects(int32_t handle, int32_t bits);
// Sets the parameters of the first effect of the kind in the sample's
// chain; false when the chain has none.
bool SetEffectParameters(int32_t handle, EffectKind kind, const std::vector<double>& values);
std::vector<double> EffectParameters(int32_t handle, EffectKind kind);

// 3D sounds (kind 2 only). The listener stands at the origin looking along
// +z with +x to its right.
void Set3DPosition(int32_t handle, double x, double y, double z);
void Set3DVelocity(int32_t handle, double x, double y, double z);
void Set3DDistance(int32_t handle, double minimum, double maximum);
void Set3DCone(int32_t handle, double x, double y, double z, int32_t inside, int32_t outside, double outsideVolume);

// Master volume (1 normal, 0 silent) and tempo of the background music.
void SetMasterVolume(double value);
// The player's gain on top of the master volume (1 unchanged), for the
// whole process.
void SetPlayerGain(double gain);
int32_t MasterVolumeUnits();
void SetTempo(double factor);
double Tempo();
// Where sound fonts for MIDI music (and other files sounds refer to) are
// looked for.
void SetSearchDirectory(const std::string& directory);

// The value mappings of the classic interface.
int32_t VolumeToUnits(double value);        // value x 9600 - 9600, unclamped
int32_t PanToUnits(double value);           // value x 10000, within -10000..10000
int32_t MasterVolumeToUnits(double value);  // value x 11000 - 10000, within -10000..1000
double TempoFactor(double factor);          // within 0.01..100

// The sound of a video being shown: stereo frames queued here are mixed
// in the order given, under the master volume, after everything else; the
// stream falls silent when it runs out. Nothing is queued while the sound
// system is not running.
void QueueStream(const float* samples, size_t frames);
// Drops what the stream has not played yet.
void ClearStream();
// Frames queued and not played yet.
size_t StreamQueued();

// Mixes the next `frames` frames and hands them to the output.
void RenderFrames(size_t frames);
// Mixes one step's worth of audio at `roomSpeed` steps a second: over any
// run of steps the frames add up to the exact duration.
void RenderStepAudio(int32_t roomSpeed);
// Everything the loopback output rendered so far (interleaved 16-bit
// stereo at the output rate); empty on a device.
const std::vector<int16_t>& CapturedAudio();

}  // namespace sound
