// Sounds: the sound file's bytes and settings, handed to the sound system
// when they are first needed, and the sound table.
#pragma once

#include <cstdint>
#include <string>

#include "resources/Resource_Records.h"
#include "resources/Resource_Table.h"

class CStream;

// Sound kinds.
enum SoundKind : int32_t { SOUND_NORMAL = 0, SOUND_MUSIC = 1, SOUND_3D = 2, SOUND_MULTIMEDIA = 3 };

class CSound : public records::SoundData {
public:
  CSound() = default;
  explicit CSound(records::SoundData stored) : records::SoundData(std::move(stored)) {}
  ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  int32_t handle = -1;        // the sound system's sample; -1 when not loaded
  std::string temporaryFile;  // where a multimedia sound plays from

  // Hands the sound to the sound system; a sound the system cannot decode
  // from memory becomes a multimedia sound played from a file.
  void Load();
  // Releases the sample; the handle becomes -1.
  void Discard();
  // The sample, loading it first when needed.
  int32_t Handle();
  // Reads a sound file: its bytes, its extension as the file type and its
  // name. False when the file cannot be read.
  bool LoadFile(const std::string& file);
};

extern CResourceTable<CSound> g_Sounds;

bool ReadSoundSection(CStream& s);
// Appends a sound read from a file, named "__newsound" followed by its
// index; -1 (and no new slot) when the file cannot be read.
int32_t AddSound(const std::string& file, int32_t kind, bool preload);
// Replaces the sound in slot `index` with one read from a file. A file
// that cannot be read leaves the slot holding a reset sound.
bool ReplaceSound(int64_t index, const std::string& file, int32_t kind, bool preload);
bool DeleteSound(int64_t index);
// Loads every sound whose preload flag is set.
bool PrepareSounds();
