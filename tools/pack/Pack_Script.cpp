// Scripts in project folders: a name and the file of the program text.
#include "Pack_Json.h"

namespace pack {

void LoadResource(Fields& f, CProjectReader& r, std::string& script) {
  std::string file = f.File("file");
  if (file.empty()) throw PackError(f.Where() + ": a script needs the file of its code");
  script = r.TextFile(file);
  r.NoteCode(-1, file, "", true);
}

void SaveResource(json& j, const std::string& script, CProjectWriter& w, const std::string& base) {
  std::string file = w.NewFile("scripts", base, ".kvs");
  w.Write(file, script);
  j["file"] = file;
}

void ListResource(const std::string& script, CListing& out) { out.Line("text") << SizeText(script.size()) << "\n"; }

}  // namespace pack
