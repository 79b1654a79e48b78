// The places where the start-up sequence calls into subsystems that this
// version of the runner does not have yet. Each hook does what the runner
// can honestly do without its subsystem; the subsystem takes its hook over
// (and removes it from here) when it arrives.
#pragma once

class CStream;

namespace hooks {

// Section readers of the resource kinds whose records are not readable yet:
// an empty section loads, a section holding any resource fails.
bool ReadSoundSection(CStream& s);
bool ReadPathSection(CStream& s);
bool ReadFontSection(CStream& s);
bool ReadTimeLineSection(CStream& s);
bool ReadObjectSection(CStream& s);
bool ReadRoomSection(CStream& s);

// Compiling the actions of time lines and objects, whose records are not
// readable yet: their tables stay empty, so there is nothing to compile.
bool CompileTimeLines();
bool CompileObjects();

// Sound: starting the sound system, the master volume, preparing sounds.
void StartSoundSystem();
void SetMasterVolume(double volume);
bool PrepareSounds();
void ShutDownSoundSystem();

// Graphics: the display mode, the game window, the device and the textures.
bool PrepareDisplay();
void ReleaseDevice();

// Input: the game window's keyboard and mouse handlers.
void InstallInputHandlers();

// The debug window of games built in debug mode.
void ShowDebugWindow();

// The main loop: starts the game and returns when it has ended.
void RunMainLoop();

}  // namespace hooks
