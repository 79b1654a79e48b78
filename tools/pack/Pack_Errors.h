// Errors shown against the project: the builder keeps where each piece of
// the project's code comes from (a code file, or a text in game.json), and
// turns the runner's error records, which name places in the game, into
// "FILE:LINE:COLUMN: message" lines that editors and terminals understand.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Site.h"

namespace pack {

// Where one piece of code is kept in the project.
struct CodeOrigin {
  RCodeSite site;
  std::string file;   // the file, relative to the project folder
  std::string place;  // in game.json: the value's place as messages name it ("game.json: rooms[0].creation_code")
  // A position in the stored code is a position in the file or JSON text;
  // false for code made from several fields, which points at the entry.
  bool inText = true;
};

class CCodeMap {
public:
  void Add(const RCodeSite& site, std::string file, std::string place, bool inText);
  // The origin of the code at `site`; an argument or an action without code
  // of its own falls back to its action's entry.
  const CodeOrigin* Find(const RCodeSite& site) const;
  bool Empty() const { return origins_.empty(); }

private:
  std::vector<CodeOrigin> origins_;
};

// One line of the runner's error records as "FILE:LINE:COLUMN: message",
// with FILE under the project folder `dir` as given; "FILE: message" when
// the place is not known, and nullopt for a line that is no record.
std::optional<std::string> ProjectErrorLine(std::string_view record, const CCodeMap& map,
                                            const std::filesystem::path& dir);

// The byte offset of the JSON value at `place` (a place as the builder's
// messages name it, "game.json: objects[0].events[1].actions[2].code"), or
// nullopt when the text holds no such value.
std::optional<size_t> JsonValueOffset(std::string_view text, std::string_view place);

}  // namespace pack
