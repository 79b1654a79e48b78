// The game information functions: showing the window and loading a new
// page from a file.
#include "runner/Function_Help.h"

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "run/Input_State.h"
#include "runner/Help_Main.h"

namespace {

// What was pressed while the window was up is not the game's.
KV_BUILTIN(F_ShowInfo) {
  ShowGameInformation();
  ClearInputState();
}

KV_BUILTIN(F_LoadInfo) { args::ReturnFlag(result, LoadGameInformation(args::Text(a[0]))); }

}  // namespace

void RegisterHelpFunctions() {
  RegisterFunction("show_info", F_ShowInfo, 0);
  RegisterFunction("load_info", F_LoadInfo, 1);
}
