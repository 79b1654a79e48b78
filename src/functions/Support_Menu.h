// Popup menus opened from the game's code: the item text is split at "|"
// into lines; a line "-" is a separator and every other line an item,
// numbered from 0 in order. The menu answers the number of the chosen item,
// or the caller's default when it closed without a choice.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/Platform_Dialogs.h"

// The lines of the menu described by `items` (Windows-1252). Every part
// between two bars is a line, empty parts too: "a||b" has an empty item
// between "a" and "b", and "" is one empty item.
std::vector<platform::MenuLine> ParseMenuItems(std::string_view items);

// Shows the menu at the mouse, or with its top-left corner at the screen
// position `at`; the number of the chosen item, or `def` when it closed
// without a choice. The input state is cleared afterwards.
int ShowPopupMenu(std::string_view items, int def, std::optional<std::pair<int, int>> at = std::nullopt);
