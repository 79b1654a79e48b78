// Fuzzes the game data as it is after inflating and deciphering: the
// settings block and the sections in their order. Mutations reach these
// readers directly instead of dying in the compressed block's checksum.
#include <vector>

#include "fuzz_common.h"
#include "runner/Runner_Load.h"
#include "runner/Support_Stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CStream s(std::vector<uint8_t>(data, data + size));
  fuzz::Load([&](CLoadContext& ctx) { ReadGameData(s, ctx); });
  return 0;
}
