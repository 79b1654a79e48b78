// A readable listing of a game file, for --dump.
#include <cstdio>
#include <sstream>

#include "Pack_Json.h"
#include "resources/Graphics_BMP.h"

namespace pack {

namespace {

std::string Size(size_t n) { return SizeText(n); }

// Lists a record through its Visit* list, one field a line.
class CDumper {
public:
  // Each line starts with indent_ spaces, and groups nest two deeper.
  CDumper(std::ostringstream& out, int indent) : out_(out), indent_(indent) {}
  void BeginGroup(const char* key) {
    Line(key) << "\n";
    indent_ += 2;
  }
  void EndGroup() { indent_ -= 2; }
  void Bool(const char* key, bool v) { Line(key) << ": " << (v ? "true" : "false") << "\n"; }
  void Int(const char* key, int32_t v) { Line(key) << ": " << v << "\n"; }
  void Text(const char* key, const std::string& v) { Line(key) << ": " << Quote(v) << "\n"; }
  void Block(const char* key, const std::string& v) { Line(key) << ": " << Size(v.size()) << "\n"; }
  // A field that is not stored prints nothing. A stored one is decoded only to report its size and
  // bit depth.
  void Bitmap(const char* key, const std::optional<Bytes>& bmp, bool stored) {
    if (!stored) return;
    Line(key) << ": ";
    if (!bmp) {
      out_ << "none\n";
      return;
    }
    BMPInfo info;
    if (std::optional<CBitmap32> image = DecodeBMP(*bmp, &info))
      out_ << image->Width() << " x " << image->Height() << ", " << info.bitsPerPixel << " bits, " << Size(bmp->size())
           << "\n";
    else
      out_ << "a BMP file that cannot be decoded, " << Size(bmp->size()) << "\n";
  }
  void Constants(const char* key, const std::vector<std::string>& names, const std::vector<std::string>& values) {
    Line(key) << ": " << names.size() << "\n";
    for (size_t i = 0; i < names.size(); ++i)
      Line("") << "  " << Quote(names[i]) << " = " << Quote(i < values.size() ? values[i] : "") << "\n";
  }

private:
  std::ostringstream& Line(const char* key) {
    out_ << std::string(static_cast<size_t>(indent_), ' ') << key;
    return out_;
  }
  std::ostringstream& out_;
  int indent_;
};

}  // namespace

std::string Dump(const Game& game, const Bytes& file) {
  std::ostringstream out;
  // Offset 0 is printed when no container is found.
  size_t offset = format::LocateContainer(file).value_or(0);
  out << "container at offset " << offset << (format::HasTrailer(file) ? " (from the trailer)" : " (fixed offset)")
      << "\n";
  out << "  remove_included_files: " << (game.removeIncludedFiles ? "true" : "false") << "\n";
  out << "  overwrite_included_files: " << (game.overwriteIncludedFiles ? "true" : "false") << "\n";
  // Any value other than 0 prints as "temp" along with its number.
  out << "  extract_to: " << (game.extractTarget == 0 ? "current" : "temp") << " (" << game.extractTarget << ")\n";
  out << "  library: " << Quote(game.libraryName) << ", " << Size(game.libraryData.size()) << "\n";
  out << "  included_files: " << game.includedFiles.size() << "\n";
  for (const IncludedFile& f : game.includedFiles) out << "    " << Quote(f.name) << ", " << Size(f.data.size()) << "\n";

  out << "game\n";
  out << "  game_id: " << game.gameId << "\n";
  out << "  guid: ";
  // A missing GUID, like a missing cipher seed below, is shown as the default for the game id,
  // without saying that it was missing.
  for (uint8_t b : game.guid.value_or(DefaultGuid(game.gameId))) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", b);
    out << hex;
  }
  out << "\n";
  out << "  debug: " << (game.debugMode ? "true" : "false") << "\n";
  out << "  cipher_seed: " << game.cipherSeed.value_or(DefaultCipherSeed(game.gameId)) << "\n";

  out << "settings (version " << format::kSettingsVersion << ")\n";
  CDumper settings(out, 2);
  VisitSettings(game.settings, settings);

  // Slots are listed by index; empty ones print "empty", the others their name and then the
  // resource's own listing.
  ForEachSection(game, [&](SectionKind k, const auto& slots) {
    out << kSectionInfo[k].title << " (version " << kSectionInfo[k].version << "): " << slots.size() << " slots\n";
    CListing listing(out, game, 4);
    for (size_t i = 0; i < slots.size(); ++i) {
      out << "  [" << i << "] ";
      if (!slots[i]) {
        out << "empty\n";
        continue;
      }
      out << Quote(slots[i]->name) << "\n";
      ListResource(slots[i]->data, listing);
    }
    // Only the rooms section also shows the last instance and tile ids.
    if (k == kRooms)
      out << "  last_instance_id: " << game.lastInstanceId << "\n  last_tile_id: " << game.lastTileId << "\n";
  });

  out << "game information (version " << format::kGameInformationVersion << ")\n";
  CDumper info(out, 2);
  VisitGameInformation(game.information, info);

  out << "library initialisation code (version " << format::kLibraryInitVersion << "): "
      << game.libraryInitCode.size() << " texts\n";
  for (size_t i = 0; i < game.libraryInitCode.size(); ++i)
    out << "  [" << i << "] " << Size(game.libraryInitCode[i].size()) << "\n";

  out << "room order (version " << format::kRoomOrderVersion << "):";
  for (int32_t r : game.roomOrder) out << " " << r;
  out << "\n";
  return out.str();
}

}  // namespace pack
