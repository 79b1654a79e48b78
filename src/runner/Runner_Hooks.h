// The places where the start-up sequence calls into subsystems that this
// version of the runner does not have yet. Each hook does what the runner
// can honestly do without its subsystem; the subsystem takes its hook over
// (and removes it from here) when it arrives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hooks {

// Input: the game window's keyboard and mouse handlers.
void InstallInputHandlers();


}  // namespace hooks
