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

// Opened in binary mode, so the bytes land unchanged; any earlier content of the file is replaced.
void Write(const fs::path& file, const std::vector<uint8_t>& data) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// The game data of a container: the game block inflated and deciphered,
// from the settings block on.
std::vector<uint8_t> GameData(const pack::Game& game) {
  // Builds the container and reads it back in the order its parts are laid out: each read advances
  // the stream, so skipping one would leave the next read at the wrong place.
  CStream s(pack::WriteContainer(game));
  format::ContainerHeader container;
  format::ReadContainerHeader(s, container);
  // The string before the graphics library, read only to pass over it.
  ReadString(s);
  ReadCompressedSpan(s);  // the graphics library
  while (ReadString(s) != format::kIncludedFilesEnd) ReadCompressedSpan(s);
  // The game block comes back inflated and deciphered as a stream of its own; after its header,
  // everything left is the game data that a gamedata seed holds.
  CStream block = ReadCompressed(s);
  format::GameBlockHeader header;
  format::ReadGameBlockHeader(block, header);
  size_t start = block.Position();
  std::span<const uint8_t> data = block.View().subspan(start);
  return std::vector<uint8_t>(data.begin(), data.end());
}

}  // namespace

// Small sound files of the kinds games carry: 16-bit mono and 8-bit stereo
// WAV at other rates, and a standard MIDI file with one note.
void WriteAudioSeeds(const fs::path& dir) {
  // Builds a PCM WAV in memory: a RIFF chunk whose size counts the 36 header bytes after it plus
  // the samples, then a 16-byte fmt chunk and the data chunk.
  auto wav = [](uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> out;
    // Writes v little endian in `bytes` bytes, low byte first; for example, 22050 in 4 bytes gives
    // 0x22, 0x56, 0, 0.
    auto put = [&](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    put(static_cast<uint32_t>(36 + samples.size()), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    // Format 1, uncompressed PCM.
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    // Bytes per second, then bytes per frame: 22050 Hz mono 16-bit gives 44100 and 2, and 11025 Hz
    // stereo 8-bit gives 22050 and 2.
    put(rate * channels * bits / 8, 4);
    put(static_cast<uint32_t>(channels * bits / 8), 2);
    put(bits, 2);
    tag("data");
    put(static_cast<uint32_t>(samples.size()), 4);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
  };
  std::vector<uint8_t> ramp;
  // 64 bytes rising by 4 from 0 to 252, which makes 32 frames in either file, since both have
  // 2-byte frames.
  for (int i = 0; i < 64; ++i) ramp.push_back(static_cast<uint8_t>(i * 4));
  Write(dir / "mono16.wav", wav(1, 22050, 16, ramp));
  Write(dir / "stereo8.wav", wav(2, 11025, 8, ramp));
  Write(dir / "note.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                           0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
  Write(dir / "frame.mp3", {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0});
}

int main(int argc, char** argv) {
  // Exactly three directories are needed; otherwise the usage goes to stderr and the exit code is
  // 2.
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_corpus CONTAINER_DIR GAMEDATA_DIR AUDIO_DIR\n");
    return 2;
  }
  // Each directory is made if missing, along with its parents; existing ones are kept.
  fs::create_directories(argv[1]);
  fs::create_directories(argv[2]);
  fs::create_directories(argv[3]);
  WriteAudioSeeds(argv[3]);
  // Index i of this list becomes seed<i> in both the container and the game data directories.
  std::vector<pack::Game> games;
  pack::Game minimal;
  minimal.roomOrder = {0};
  games.push_back(minimal);

  // Starts from the minimal game and adds included files, constants, images, scripts and
  // information text on top.
  pack::Game rich = minimal;
  rich.extractTarget = 0;
  rich.includedFiles = {{"a.txt", {'a'}}, {"ready", {}}};
  rich.settings.constantNames = {"A", "B"};
  rich.settings.constantValues = {"1", "\"x\""};
  // One 4 by 3 bitmap serves for every image of these seeds.
  CBitmap32 image(4, 3);
  rich.settings.barBackImage = EncodeBMP(image, false);
  rich.settings.loadingImage = EncodeBMP(image, true);
  rich.sprites.resize(2);
  // The second script slot is empty (nullopt).
  rich.scripts = {pack::Named<std::string>{"scr_add", "return argument0 + argument1;"}, std::nullopt};
  rich.information.text = "{\\rtf1 x}";
  rich.libraryInitCode = {"a = 1;"};
  rich.roomOrder = {0, 1, 2};
  games.push_back(rich);

  // One resource of every kind, so that mutations reach every record reader.
  pack::Game every = minimal;
  records::SoundData sound;
  sound.kind = 0;
  sound.fileType = ".wav";
  sound.fileName = "a.wav";
  sound.data = std::vector<uint8_t>{'R', 'I', 'F', 'F'};
  every.sounds = {pack::Named<records::SoundData>{"snd", sound}};
  records::SpriteData sprite;
  sprite.width = 4;
  sprite.height = 3;
  // 3 and 2 are the last column and row of the 4 by 3 frames.
  sprite.bboxRight = 3;
  sprite.bboxBottom = 2;
  sprite.frames = {image, image};
  every.sprites = {pack::Named<records::SpriteData>{"spr", sprite}};
  records::BackgroundData background;
  background.width = 4;
  background.height = 3;
  background.image = image;
  every.backgrounds = {pack::Named<records::BackgroundData>{"bg", background}};
  records::PathData path;
  path.points = {{0, 0, 100}, {10, 5, 50}};
  every.paths = {pack::Named<records::PathData>{"pth", path}};
  every.scripts = {pack::Named<std::string>{"scr", "return 1;"}};
  records::FontData font;
  font.fontName = "Arial";
  font.glyphs[65] = {0, 0, 2, 2, 3, 0};
  font.atlasWidth = 2;
  font.atlasHeight = 2;
  // Four bytes, one per pixel of the 2 by 2 atlas.
  font.atlas = {0, 255, 255, 0};
  every.fonts = {pack::Named<records::FontData>{"fnt", font}};
  records::ActionData code;
  code.kind = 7;
  code.executionType = 2;
  code.argumentCount = 1;
  code.argumentKinds = {1};
  code.argumentTexts = {"x = 1;"};
  records::TimeLineData timeLine;
  // Moments at steps 0 and 5, with one and two copies of the code action.
  timeLine.moments = {{0, {code}}, {5, {code, code}}};
  every.timeLines = {pack::Named<records::TimeLineData>{"tl", timeLine}};
  records::ObjectData object;
  object.sprite = 0;
  object.events[0] = {{0, {code}}};
  object.events[4] = {{0, {code}}};
  every.objects = {pack::Named<records::ObjectData>{"obj", object}};
  records::RoomData room;
  room.layers.resize(2);
  room.layers[0].background = 0;
  room.views.resize(1);
  room.instances = {{16, 16, 0, 100001, "y = 2;"}};
  room.tiles = {{0, 0, 0, 0, 0, 4, 3, 10, 10000001}};
  every.rooms = {pack::Named<records::RoomData>{"rm", room}};
  every.libraryInitCode = {"a = 1;"};
  games.push_back(every);

  // Each game is written twice: once as a whole container, and once as its game data alone.
  for (size_t i = 0; i < games.size(); ++i) {
    Write(fs::path(argv[1]) / ("seed" + std::to_string(i)), pack::WriteContainer(games[i]));
    Write(fs::path(argv[2]) / ("seed" + std::to_string(i)), GameData(games[i]));
  }
  return 0;
}
