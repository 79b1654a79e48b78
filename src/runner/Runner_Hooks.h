// The places where the start-up sequence calls into subsystems that this
// version of the runner does not have yet. Each hook does what the runner
// can honestly do without its subsystem; the subsystem takes its hook over
// (and removes it from here) when it arrives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hooks {

// Sound: starting the sound system, the master volume, and the samples
// that sounds are handed to. Until the sound system exists it is never
// ready, and sounds stay unloaded (handle -1).
void StartSoundSystem();
void SetMasterVolume(double volume);
void ShutDownSoundSystem();
bool SoundSystemReady();
// A sample of the kind (normal, music, 3D) decoded from a sound file in
// memory; -1 when the data cannot be decoded.
int32_t CreateSoundSample(int32_t kind, const std::vector<uint8_t>& data);
// A sample played by the multimedia player from a file; -1 on failure.
int32_t CreateMultimediaSample(const std::string& file);
void SetSoundEffects(int32_t sample, int32_t effects);
void SetSoundVolume(int32_t sample, double volume);
void SetSoundPan(int32_t sample, double pan);
void ReleaseSoundSample(int32_t sample);

// Input: the game window's keyboard and mouse handlers.
void InstallInputHandlers();


// The debug window of games built in debug mode.
void ShowDebugWindow();

// The game information window that F1 opens; modal until closed.
void ShowGameInformation();

}  // namespace hooks
