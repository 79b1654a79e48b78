// CD audio. This platform has no CD drive the game can use: every query
// answers as for a drive without a disc (0), every command does nothing,
// and a raw multimedia command gets the empty reply.
#include "code/Code_Function.h"
#include "sound/Function_Sound.h"

namespace {

void F_NoDisc(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { result = RValue(0.0); }
void F_MciCommand(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { result = RValue(RString("")); }

}  // namespace

void RegisterCDFunctions() {
  for (const char* name : {"cd_init", "cd_present", "cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length",
                           "cd_position", "cd_track_position", "cd_stop", "cd_pause", "cd_resume", "cd_open_door",
                           "cd_close_door"})
    RegisterFunction(name, F_NoDisc, 0);
  RegisterFunction("cd_track_length", F_NoDisc, 1);
  RegisterFunction("cd_play", F_NoDisc, 2);
  RegisterFunction("cd_set_position", F_NoDisc, 1);
  RegisterFunction("cd_set_track_position", F_NoDisc, 1);
  RegisterFunction("MCI_command", F_MciCommand, 1);
}
