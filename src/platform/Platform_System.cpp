#include "platform/Platform_System.h"

#include <sys/resource.h>

namespace platform {

bool SetProcessPriority(ProcessPriority priority) {
  int nice;
  switch (priority) {
    case ProcessPriority::Normal: return true;
    case ProcessPriority::AboveNormal: nice = -5; break;
    case ProcessPriority::High: nice = -10; break;
    default: return false;
  }
  return ::setpriority(PRIO_PROCESS, 0, nice) == 0;
}

}  // namespace platform
