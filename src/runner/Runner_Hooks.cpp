#include "runner/Runner_Hooks.h"

namespace hooks {

void ShowDebugWindow() {}

void ShowGameInformation() {}

}  // namespace hooks
