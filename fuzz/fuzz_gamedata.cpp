// Fuzzes the game data as it is after inflating and deciphering: the
// settings block and the sections in their order. Mutations reach these
// readers directly instead of dying in the compressed block's checksum.
// Data that loads goes on through the compile steps of the start-up.
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "fuzz_common.h"
#include "resources/Object_Main.h"
#include "resources/TimeLine_Main.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_Registry.h"
#include "runner/Support_Stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize();
  RegisterBuiltins();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CStream s(std::vector<uint8_t>(data, data + size));
  fuzz::Load([&](CLoadContext& ctx) {
    if (!ReadGameData(s, ctx)) return;
    ResetGameConstants();
    if (DefineGameConstants()) {
      CompileTimeLines();
      CompileScripts();
      CompileObjects();
    }
  });
  return 0;
}
