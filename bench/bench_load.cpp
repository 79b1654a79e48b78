// Loading a game against plain zlib, side by side.
//
// The game holds about 50 MB of compressed data: included files (mostly
// incompressible, like the sounds and music a game carries, and one text
// file), a graphics library file and large loading-form pictures. The
// runner's load reads the file, inflates every block, writes the included
// files, deciphers the game block, decodes the pictures and runs the start-up
// up to where the main loop would begin. Plain zlib inflates the same blocks
// from memory into memory and does nothing else. The ratio of the two is
// printed at the end.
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

const Fixture& GetFixture() {
  static Fixture f = [] {
    Fixture fx;
    fx.dir = fs::temp_directory_path() / "kv_bench_load";
    fs::remove_all(fx.dir);
    fs::create_directories(fx.dir / "tmp");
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

    pack::Bytes file = pack::WriteGameFile(game);
    fx.game = fx.dir / "bench.kvg";
    std::ofstream(fx.game, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                   static_cast<std::streamsize>(file.size()));
    // The blocks the load inflates: the library, the included files, the
    // game block, and inside it the pictures and the information text.
    fx.blocks.push_back(pack::Compress(game.libraryData));
    for (const pack::IncludedFile& inc : game.includedFiles) fx.blocks.push_back(pack::Compress(inc.data));
    fx.blocks.push_back(pack::Compress(pack::WriteGameBlock(game)));
    for (const auto* bmp : {&game.settings.barBackImage, &game.settings.barFrontImage, &game.settings.loadingImage})
      fx.blocks.push_back(pack::Compress(**bmp));
    fx.blocks.push_back(pack::Compress(std::span(reinterpret_cast<const uint8_t*>(game.information.text.data()),
                                                 game.information.text.size())));
    for (const pack::Bytes& b : fx.blocks) fx.compressedBytes += b.size();

    ::setenv("TMPDIR", (fx.dir / "tmp").c_str(), 1);
    CreateTempDir();
    return fx;
  }();
  return f;
}

void BM_RunnerLoad(benchmark::State& state) {
  const Fixture& fx = GetFixture();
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
  const Fixture& fx = GetFixture();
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

BENCHMARK(BM_RunnerLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_PlainInflate)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->UseRealTime();

// Keeps the time of every benchmark so that the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  // The median of repeated runs when there are repetitions, otherwise the
  // one run.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string name = r.run_name.function_name;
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
  const Fixture& fx = GetFixture();
  double load = 0, plain = 0;
  for (const auto& [name, t] : reporter.times) {
    if (name == "BM_RunnerLoad") load = t;
    if (name == "BM_PlainInflate") plain = t;
  }
  std::printf("\ncompressed data: %.1f MB in %zu blocks\n", static_cast<double>(fx.compressedBytes) / 1e6,
              fx.blocks.size());
  if (load > 0 && plain > 0) std::printf("runner load / plain zlib inflation (medians): %.3f\n", load / plain);
  DeleteTempDir();
  std::error_code ec;
  fs::remove_all(fx.dir, ec);
  return 0;
}
