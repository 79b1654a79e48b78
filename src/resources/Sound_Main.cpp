/*
 * Gives each stored sound record a sound-system sample that is made lazily: Handle, PrepareSounds
 * or a preloading addition calls Load. Load first tries decoding the bytes from memory and, for a
 * multimedia sound or one that fails to decode, writes them to a temporary file and plays from
 * there. The rest reads the sound section into g_Sounds and adds, replaces or deletes sounds at
 * run time.
 */
#include "resources/Sound_Main.h"

#include "platform/Platform_File.h"
#include "resources/Resource_Section.h"
#include "runner/Runner_Format.h"
#include "runner/Support_File.h"
#include "sound/Sound_System.h"

CResourceTable<CSound> g_Sounds;

CSound::~CSound() { Discard(); }

void CSound::Load() {
  // Returns at once when a sample exists or the system is not ready, so Load may be called again
  // and again.
  if (handle >= 0 || !sound::SoundSystemReady()) return;
  if (kind >= SOUND_NORMAL && kind <= SOUND_3D && data) {
    handle = sound::SampleFromMemory(*data, kind);
    // The kind is changed for good, so later loads go straight to the file path.
    if (handle < 0) kind = SOUND_MULTIMEDIA;
  }
  if (kind == SOUND_MULTIMEDIA) {
    if (data) {
      std::string file = UniqueTempFileName(fileType);
      // The bytes are dropped only once the file is written; a failed write keeps them for another
      // try, and later loads reuse the file.
      if (platform::WriteFileAtomic(file, *data) == platform::CAtomicFileWriter::CommitResult::Written) {
        temporaryFile = file;
        data.reset();
      }
    }
    if (temporaryFile.empty()) return;
    handle = sound::SampleFromFile(temporaryFile, SOUND_MULTIMEDIA);
  }
  if (handle < 0) return;
  // Settings apply only once a sample exists.
  if (effects > 0) sound::SetEffects(handle, effects);
  sound::SetVolume(handle, volume, 0);
  sound::SetPan(handle, pan);
}

void CSound::Discard() {
  if (handle < 0) return;
  sound::FreeSample(handle);
  handle = -1;
}

int32_t CSound::Handle() {
  if (handle < 0) Load();
  return handle;
}

bool CSound::LoadFile(const std::string& file) {
  std::vector<uint8_t> bytes;
  // The bytes and names are replaced only after a successful read.
  if (!platform::ReadWholeFile(platform::ResolveGamePath(file), bytes)) return false;
  data = std::move(bytes);
  // For "music/theme.ogg" the name becomes "theme.ogg" and the type ".ogg"; without a dot the type
  // is empty.
  size_t slash = file.find_last_of("/\\");
  fileName = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = fileName.find_last_of('.');
  fileType = dot == std::string::npos ? std::string() : fileName.substr(dot);
  return true;
}

namespace {

bool ReadSoundRecord(CStream& s, int32_t index, const std::string& name) {
  records::SoundData data;
  if (!records::ReadSound(s, data)) return false;
  g_Sounds.Set(index, std::make_unique<CSound>(std::move(data)), name);
  return true;
}

// A sound of the kind and preload flag, read from the file; nothing when
// the file cannot be read.
std::unique_ptr<CSound> SoundFromFile(const std::string& file, int32_t kind, bool preload) {
  auto sound = std::make_unique<CSound>();
  sound->kind = kind;
  sound->preload = preload;
  if (!sound->LoadFile(file)) return nullptr;
  if (preload) sound->Load();
  return sound;
}

}  // namespace

bool ReadSoundSection(CStream& s) {
  g_Sounds.Clear();
  return ReadResourceSection(s, format::kSoundSectionVersion, ReadSoundRecord,
                             [](int32_t count) { g_Sounds.Resize(count); });
}

int32_t AddSound(const std::string& file, int32_t kind, bool preload) {
  std::unique_ptr<CSound> sound = SoundFromFile(file, kind, preload);
  if (!sound) return -1;
  return g_Sounds.AppendNamed(std::move(sound), "__newsound");
}

bool ReplaceSound(int64_t index, const std::string& file, int32_t kind, bool preload) {
  if (index < 0 || index >= g_Sounds.Count()) return false;
  // The old slot's name is kept; an empty slot passes an empty name.
  std::string name = g_Sounds.Exists(index) ? g_Sounds.Name(index) : std::string();
  std::unique_ptr<CSound> sound = SoundFromFile(file, kind, preload);
  bool loaded = sound != nullptr;
  if (!sound) sound = std::make_unique<CSound>();
  g_Sounds.Set(index, std::move(sound), name);
  return loaded;
}

bool DeleteSound(int64_t index) { return g_Sounds.Delete(index); }

bool PrepareSounds() {
  // Always returns true; a sound that fails to load keeps handle -1.
  for (int32_t i = 0; i < g_Sounds.Count(); ++i)
    if (CSound* sound = g_Sounds.Get(i); sound && sound->preload) sound->Load();
  return true;
}
