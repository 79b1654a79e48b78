// The process as the operating system sees it.
#pragma once

namespace platform {

enum class ProcessPriority { Normal, AboveNormal, High };
// Raises the scheduling priority of the process. Raising it needs a
// privilege that ordinary users usually lack; the call then changes
// nothing and returns false, and the game runs at normal priority.
bool SetProcessPriority(ProcessPriority priority);

}  // namespace platform
