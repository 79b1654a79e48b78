// Fuzzes the compiler with arbitrary program text, and the interpreter with
// the texts that cannot loop (no loop keyword, no scripts to recurse
// through), so that every run ends.
#include <string>
#include <string_view>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "fuzz_common.h"
#include "run/Instance_Class.h"
#include "runner/Runner_Registry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize();
  RegisterBuiltins();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  bool loops = false;
  for (const char* word : {"while", "for", "do", "repeat", "until"})
    if (text.find(word) != std::string_view::npos) loops = true;
  for (bool expression : {false, true}) {
    CCode code(text, expression);
    if (!code.Compile() || loops) continue;
    CInstance self(100001, 0, 0, 0);
    RValue result;
    Execute(&self, &self, code, result);
  }
  return 0;
}
