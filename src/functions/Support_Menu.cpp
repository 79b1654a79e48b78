/*
 * Splits popup menu text into menu lines and shows them through the platform UI's dialogs. It
 * answers the chosen item's number, or the caller's default when nothing was chosen.
 */
#include "functions/Support_Menu.h"

#include "platform/Platform_UI.h"
#include "run/Input_State.h"

std::vector<platform::MenuLine> ParseMenuItems(std::string_view items) {
  std::vector<platform::MenuLine> lines;
  for (;;) {
    const size_t bar = items.find('|');
    const std::string_view part = items.substr(0, bar);
    // Only a part that is exactly "-" is a separator; " -" is an item.
    lines.push_back({std::string(part), part == "-"});
    if (bar == std::string_view::npos) break;
    items.remove_prefix(bar + 1);
  }
  return lines;
}

int ShowPopupMenu(std::string_view items, int def, std::optional<std::pair<int, int>> at) {
  platform::MenuRequest request;
  request.lines = ParseMenuItems(items);
  if (at) {
    request.atMouse = false;
    request.x = at->first;
    request.y = at->second;
  }
  const std::optional<int> chosen = platform::UI().Dialogs().ShowMenu(request);
  // Cleared whether or not an item was chosen.
  ClearInputState();
  return chosen.value_or(def);
}
