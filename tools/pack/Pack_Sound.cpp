// Sounds in project folders: the sound file and how the game plays it.
#include <cctype>

#include "Pack_Json.h"

namespace fs = std::filesystem;

namespace pack {

namespace {

// The position of each name is the kind number stored in a sound. Choice maps a name in the JSON
// to its index, and SaveResource and ListResource turn back only indexes 0 to 3 into names, so any
// other kind is kept as a bare number.
constexpr const char* kSoundKinds[] = {"normal", "music", "3d", "multimedia"};

// A file type that can end a file name of the project as it is.
bool PlainExtension(const std::string& type) {
  // The type must be a dot followed by 1 to 7 letters or digits. ".wav" passes, while ".", "wav",
  // ".tar.gz" and ".a b" all fail.
  if (type.size() < 2 || type.size() > 8 || type[0] != '.') return false;
  for (size_t i = 1; i < type.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(type[i]))) return false;
  return true;
}

}  // namespace

void LoadResource(Fields& f, CProjectReader& r, records::SoundData& out) {
  // kind starts at 0 so that it is 0 whenever Choice leaves it as it is.
  out.kind = 0;
  f.Choice("kind", out.kind, kSoundKinds);
  std::string file = f.File("file");
  // fileType and fileName are first taken from the file's own name, so that file_type and
  // file_name, read afterwards, can replace them. SaveResource writes those keys only when they
  // differ from what the written file gives.
  if (!file.empty()) {
    out.data = r.File(file);
    fs::path path(file);
    // Utf8ToAnsi throws, naming the "file" field, when the name holds a character outside
    // Windows-1252.
    out.fileType = Utf8ToAnsi(path.extension().string(), f.Where("file"));
    out.fileName = Utf8ToAnsi(path.filename().string(), f.Where("file"));
  }
  f.Text("file_type", out.fileType);
  f.Text("file_name", out.fileName);
  f.Int("effects", out.effects);
  f.Real("volume", out.volume);
  f.Real("pan", out.pan);
  f.Bool("preload", out.preload);
}

void SaveResource(json& j, const records::SoundData& v, CProjectWriter& w, const std::string& base) {
  j["kind"] = v.kind >= 0 && v.kind < 4 ? json(kSoundKinds[v.kind]) : json(v.kind);
  std::string derivedType, derivedName;
  if (v.data) {
    // The sound keeps the name it came with when that makes a plain file
    // name of the project.
    std::string file;
    // For example, fileType ".wav" with fileName "boom.wav" gives NewFile("sounds", "boom",
    // ".wav"). With fileName "boom.mp3" the sound falls back to base + ".wav", and a type such as
    // "wav" with no dot falls back to base + ".bin".
    if (PlainExtension(v.fileType) && FileBase(v.fileName, 0) == v.fileName &&
        v.fileName.size() > v.fileType.size() &&
        v.fileName.compare(v.fileName.size() - v.fileType.size(), v.fileType.size(), v.fileType) == 0)
      file = w.NewFile("sounds", v.fileName.substr(0, v.fileName.size() - v.fileType.size()), v.fileType);
    else
      file = w.NewFile("sounds", base, PlainExtension(v.fileType) ? v.fileType : ".bin");
    w.Write(file, *v.data);
    j["file"] = file;
    fs::path path(file);
    derivedType = path.extension().string();
    derivedName = path.filename().string();
  }
  // When there is no data, both derived strings are empty, so any non-empty type or name is
  // written out explicitly.
  if (AnsiToUtf8(v.fileType) != derivedType) j["file_type"] = AnsiToUtf8(v.fileType);
  if (AnsiToUtf8(v.fileName) != derivedName) j["file_name"] = AnsiToUtf8(v.fileName);
  j["effects"] = v.effects;
  j["volume"] = RealJson(v.volume);
  j["pan"] = RealJson(v.pan);
  j["preload"] = v.preload;
}

void ListResource(const records::SoundData& v, CListing& out) {
  std::string kind = std::to_string(v.kind);
  if (v.kind >= 0 && v.kind < 4) kind += std::string(" (") + kSoundKinds[v.kind] + ")";
  out.Line("kind") << kind << "\n";
  out.Text("file_type", v.fileType);
  out.Text("file_name", v.fileName);
  out.Line("data") << (v.data ? SizeText(v.data->size()) : std::string("none")) << "\n";
  out.Int("effects", v.effects);
  out.Real("volume", v.volume);
  out.Real("pan", v.pan);
  out.Bool("preload", v.preload);
}

}  // namespace pack
