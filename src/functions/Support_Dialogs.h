// The system dialogs opened from the game's code: the filter text of the
// file dialogs.
#pragma once

#include <string_view>
#include <vector>

#include "platform/Platform_Dialogs.h"

// The type list of a file dialog from a filter text of description and
// mask pairs separated by bars, the masks of one pair by semicolons:
// "Text files|*.txt;*.text|All files|*.*". A description without masks
// (a missing last part) lists every file; spaces around a mask are
// dropped, and so are empty masks.
std::vector<platform::FileFilter> ParseFileFilter(std::string_view filter);
