// Loading a game against plain zlib, side by side, for two games.
//
// The large game (argument 0) holds about 50 MB of compressed data: included
// files (mostly incompressible, like the sounds and music a game carries,
// and one text file), a graphics library file and large loading-form
// pictures. The sprite game (argument 1) holds 200 sprites of 10 frames of
// 64 x 64 pixels, drawn like game sprites: a shape with shading on a
// transparent ground. The runner's load reads the file, inflates every
// block, writes the included files, deciphers the game block, decodes the
// pictures, reads every resource and runs the start-up up to where the main
// loop would begin. Plain zlib inflates the same blocks from memory into
// memory and does nothing else. The ratio of the two is printed at the end
// for each game.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "Pack_Game.h"
#include "platform/Platform_UI.h"
#include "resources/Graphics_BMP.h"
#include "resources/Resource_Records.h"
#include "runner/Runner_Form.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_Main.h"
#include "runner/Support_File.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
  fs::path dir;
  fs::path game;
  std::vector<pack::Bytes> blocks;  // every compressed block the load inflates
  size_t compressedBytes = 0;
};

uint32_t g_rand = 12345;
uint32_t Next() { return g_rand = g_rand * 1664525u + 1013904223u; }

pack::Bytes Noise(size_t n) {
  pack::Bytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(Next() >> 24);
  return b;
}

pack::Bytes Text(size_t n) {
  static const char* words[] = {"the ", "game ", "room ", "player ", "score ", "level ", "sprite ", "sound\n"};
  pack::Bytes b;
  b.reserve(n);
  while (b.size() < n) {
    const char* w = words[Next() >> 29];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}

// A picture with smooth gradients and some noise, as photographs have.
pack::Bytes Picture(int w, int h) {
  CBitmap32 image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.At(x, y) = MakePixel(255, static_cast<uint32_t>(x * 255 / w), static_cast<uint32_t>(y * 255 / h),
                                 (Next() >> 28) * 16);
  return EncodeBMP(image, false);
}

// Writes `game` into the fixture's folder; `blocks` are the compressed
// blocks the load of it inflates.
Fixture MakeFixture(const std::string& name, const pack::Game& game, std::vector<pack::Bytes> blocks) {
  Fixture fx;
  fx.dir = fs::temp_directory_path() / ("kv_bench_load_" + name);
  fs::remove_all(fx.dir);
  fs::create_directories(fx.dir / "tmp");
  pack::Bytes file = pack::WriteGameFile(game);
  fx.game = fx.dir / "bench.kvg";
  std::ofstream(fx.game, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                 static_cast<std::streamsize>(file.size()));
  fx.blocks = std::move(blocks);
  fx.blocks.push_back(pack::Compress(pack::WriteGameBlock(game)));
  for (const pack::Bytes& b : fx.blocks) fx.compressedBytes += b.size();
  return fx;
}

Fixture LargeGame() {
  pack::Game game;
  game.gameId = 9;
  game.roomOrder = {0};
  game.libraryData = Noise(2 << 20);
  for (int i = 0; i < 6; ++i) game.includedFiles.push_back({"music" + std::to_string(i) + ".ogg", Noise(6 << 20)});
  game.includedFiles.push_back({"story.txt", Text(24 << 20)});
  game.settings.loadingImage = Picture(2048, 1536);
  game.settings.barBackImage = Picture(1024, 64);
  game.settings.barFrontImage = Picture(1024, 64);
  game.information.text = std::string(1 << 20, 'i');
  // The library, the included files, and inside the game block the
  // pictures and the information text.
  std::vector<pack::Bytes> blocks;
  blocks.push_back(pack::Compress(game.libraryData));
  for (const pack::IncludedFile& inc : game.includedFiles) blocks.push_back(pack::Compress(inc.data));
  for (const auto* bmp : {&game.settings.barBackImage, &game.settings.barFrontImage, &game.settings.loadingImage})
    blocks.push_back(pack::Compress(**bmp));
  blocks.push_back(pack::Compress(
      std::span(reinterpret_cast<const uint8_t*>(game.information.text.data()), game.information.text.size())));
  return MakeFixture("large", game, std::move(blocks));
}

Fixture SpriteGame() {
  pack::Game game;
  game.gameId = 10;
  game.roomOrder = {0};
  std::vector<pack::Bytes> blocks;
  for (int k = 0; k < 200; ++k) {
    records::SpriteData sprite;
    sprite.width = sprite.height = 64;
    sprite.bboxRight = sprite.bboxBottom = 63;
    for (int f = 0; f < 10; ++f) {
      CBitmap32 image(64, 64);
      int radius = 10 + f * 2;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < radius * radius;
          image.At(x, y) = inside ? MakePixel(255, static_cast<uint32_t>(x * 4) & 255,
                                              static_cast<uint32_t>(y * 4) & 255, (Next() >> 28) * 8)
                                  : 0;
        }
      blocks.push_back(pack::Compress(std::span(reinterpret_cast<const uint8_t*>(image.Pixels()), 64 * 64 * 4)));
      sprite.frames.push_back(std::move(image));
    }
    game.sprites.push_back(pack::Named<records::SpriteData>{"spr" + std::to_string(k), std::move(sprite)});
  }
  return MakeFixture("sprites", game, std::move(blocks));
}

const Fixture& GetFixture(int64_t which) {
  static const Fixture fixtures[] = {LargeGame(), SpriteGame()};
  static bool tempDir = [] {
    ::setenv("TMPDIR", (fixtures[0].dir / "tmp").c_str(), 1);
    CreateTempDir();
    return true;
  }();
  (void)tempDir;
  return fixtures[which];
}

constexpr const char* kFixtureNames[] = {"large game", "2000 sprite frames"};

void BM_RunnerLoad(benchmark::State& state) {
  const Fixture& fx = GetFixture(state.range(0));
  auto ui = platform::CreateHeadlessUI([](std::string_view) {});
  for (auto _ : state) {
    // Every start of a game extracts into a new temporary directory.
    state.PauseTiming();
    DeleteTempDir();
    CreateTempDir();
    state.ResumeTiming();
    TLoadForm form(*ui, false);
    CLoadContext ctx{*ui, form};
    bool ok = ReadGameFile(fx.game.string(), ctx) && CompileAndPrepare(*ui, form);
    if (!ok) state.SkipWithError("the game did not load");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.compressedBytes));
}

void BM_PlainInflate(benchmark::State& state) {
  const Fixture& fx = GetFixture(state.range(0));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    for (const pack::Bytes& block : fx.blocks) {
      z_stream z{};
      inflateInit(&z);
      z.next_in = const_cast<Bytef*>(block.data());
      z.avail_in = static_cast<uInt>(block.size());
      size_t produced = 0;
      int rc;
      do {
        if (out.size() < produced + (1 << 20)) out.resize(produced + (4 << 20));
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
      } while (rc == Z_OK);
      inflateEnd(&z);
      benchmark::DoNotOptimize(out.data());
      if (rc != Z_STREAM_END) state.SkipWithError("a block did not inflate");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.compressedBytes));
}

BENCHMARK(BM_RunnerLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_PlainInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->UseRealTime();

// Keeps the time of every benchmark so that the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  // The median of repeated runs when there are repetitions, otherwise the
  // one run.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string name = r.run_name.function_name + "/" + r.run_name.args;
      if (r.run_type == Run::RT_Iteration && !medians.count(name)) times[name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = r.GetAdjustedRealTime();
        medians.insert(name);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::set<std::string> medians;
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int64_t which : {0, 1}) {
    const Fixture& fx = GetFixture(which);
    std::string arg = "/" + std::to_string(which);
    double load = reporter.times.count("BM_RunnerLoad" + arg) ? reporter.times["BM_RunnerLoad" + arg] : 0;
    double plain = reporter.times.count("BM_PlainInflate" + arg) ? reporter.times["BM_PlainInflate" + arg] : 0;
    std::printf("\n%s: compressed data %.1f MB in %zu blocks\n", kFixtureNames[which],
                static_cast<double>(fx.compressedBytes) / 1e6, fx.blocks.size());
    if (load > 0 && plain > 0) std::printf("runner load / plain zlib inflation (medians): %.3f\n", load / plain);
  }
  DeleteTempDir();
  std::error_code ec;
  for (int64_t which : {0, 1}) fs::remove_all(GetFixture(which).dir, ec);
  return 0;
}
