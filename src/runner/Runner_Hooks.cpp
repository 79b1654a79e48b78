#include "runner/Runner_Hooks.h"

namespace hooks {

void ShowDebugWindow() {}

}  // namespace hooks
