// Fuzzes the compiler with arbitrary program text, and the interpreter with
// the texts that cannot loop (no loop keyword, no scripts to recurse
// through, no program text built at run time and executed), so that every
// run ends.
#include <stdlib.h>
#include <unistd.h>

#include <new>
#include <string>
#include <string_view>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Variable_BuiltIn.h"
#include "fuzz_common.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Runner_Registry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize();
  RegisterBuiltins();
  // Saved games and other files may only go to the working directory,
  // which is a scratch folder of its own.
  g_SecureMode = true;
  char scratch[] = "/tmp/kv_fuzz_code_XXXXXX";
  if (!::mkdtemp(scratch) || ::chdir(scratch) != 0) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  bool loops = false;
  for (const char* word : {"while", "for", "do", "repeat", "until", "execute_"})
    if (text.find(word) != std::string_view::npos) loops = true;
  for (bool expression : {false, true}) {
    CCode code(text, expression);
    if (!code.Compile() || loops) continue;
    CInstance self(100001, 0, 0, 0);
    RValue result;
    try {
      Execute(&self, &self, code, result);
    } catch (const std::bad_alloc&) {
      // What the runner's loop does too: the step is abandoned.
    }
    // Instances made outside a room, and requests of the game, do not
    // carry over to the next input.
    NoRoomInstances().Clear();
    g_PendingChange = kPendingNone;
  }
  return 0;
}
