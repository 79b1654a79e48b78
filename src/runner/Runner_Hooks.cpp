#include "runner/Runner_Hooks.h"

namespace hooks {}  // namespace hooks
