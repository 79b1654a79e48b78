/*
 * Turns a file dialog's filter text into its list of type entries. ParseFileFilter repeatedly
 * takes a description and then a mask list off the front of the text with TakePart, splits the
 * mask list at semicolons and trims each mask.
 */
#include "functions/Support_Dialogs.h"

namespace {

// The next part of `text` up to `separator`, taken off its front.
std::string_view TakePart(std::string_view& text, char separator) {
  const size_t end = text.find(separator);
  const std::string_view part = text.substr(0, end);
  // Without another separator the whole rest becomes the part and the text is left empty, which is
  // what ends the caller's loops.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return part;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<platform::FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<platform::FileFilter> filters;
  while (!filter.empty()) {
    platform::FileFilter f;
    f.description = std::string(TakePart(filter, '|'));
    // A last description with no bar after it gets an empty mask part, so its entry has no masks.
    std::string_view masks = TakePart(filter, '|');
    while (!masks.empty()) {
      const std::string_view mask = Trim(TakePart(masks, ';'));
      if (!mask.empty()) f.masks.emplace_back(mask);
    }
    filters.push_back(std::move(f));
  }
  return filters;
}
