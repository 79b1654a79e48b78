// Writes the seed inputs of the fuzz targets: containers and game data of a
// few small games made with the builder.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Pack_Game.h"
#include "resources/Graphics_BMP.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::vector<uint8_t>& data) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// The game data of a container: the game block inflated and deciphered,
// from the settings block on.
std::vector<uint8_t> GameData(const pack::Game& game) {
  CStream s(pack::WriteContainer(game));
  format::ContainerHeader container;
  format::ReadContainerHeader(s, container);
  ReadString(s);
  ReadCompressedSpan(s);  // the graphics library
  while (ReadString(s) != format::kIncludedFilesEnd) ReadCompressedSpan(s);
  CStream block = ReadCompressed(s);
  format::GameBlockHeader header;
  format::ReadGameBlockHeader(block, header);
  size_t start = block.Position();
  std::span<const uint8_t> data = block.View().subspan(start);
  return std::vector<uint8_t>(data.begin(), data.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_corpus CONTAINER_DIR GAMEDATA_DIR\n");
    return 2;
  }
  fs::create_directories(argv[1]);
  fs::create_directories(argv[2]);
  std::vector<pack::Game> games;
  pack::Game minimal;
  minimal.roomOrder = {0};
  games.push_back(minimal);

  pack::Game rich = minimal;
  rich.extractTarget = 0;
  rich.includedFiles = {{"a.txt", {'a'}}, {"ready", {}}};
  rich.settings.constantNames = {"A", "B"};
  rich.settings.constantValues = {"1", "\"x\""};
  CBitmap32 image(4, 3);
  rich.settings.barBackImage = EncodeBMP(image, false);
  rich.settings.loadingImage = EncodeBMP(image, true);
  rich.sections[pack::kSprites].slots.resize(2);
  rich.sections[pack::kScripts].slots = {pack::Resource{"scr_add", "return argument0 + argument1;"}, std::nullopt};
  rich.information.text = "{\\rtf1 x}";
  rich.libraryInitCode = {"a = 1;"};
  rich.roomOrder = {0, 1, 2};
  games.push_back(rich);

  for (size_t i = 0; i < games.size(); ++i) {
    Write(fs::path(argv[1]) / ("seed" + std::to_string(i)), pack::WriteContainer(games[i]));
    Write(fs::path(argv[2]) / ("seed" + std::to_string(i)), GameData(games[i]));
  }
  return 0;
}
