// Fuzzes the whole load of a game file: the container, the included files,
// the game block header and everything after it. The input is taken as a
// container at the start of a game file, so the harness adds the trailer.
#include <unistd.h>

#include <cstring>
#include <exception>
#include <vector>

#include "fuzz_common.h"
#include "runner/Runner_Format.h"
#include "runner/Runner_Load.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  file.insert(file.end(), format::kTrailerTag, format::kTrailerTag + 8);
  file.insert(file.end(), 8, 0);
  fuzz::Load([&](CLoadContext& ctx) { ReadGameBytes(std::move(file), ctx); });
  return 0;
}
