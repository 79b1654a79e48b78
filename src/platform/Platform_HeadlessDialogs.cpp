// The dialogs of a run without a screen: each writes what it would show to
// standard error and reads the player's answer from the answers file.
#include <charconv>

#include "platform/Platform_Dialogs.h"
#include "platform/Platform_UI.h"

namespace platform {

namespace {

// A whole answer as a decimal number; nothing when it is not one.
std::optional<int64_t> WholeNumber(const std::string& text) {
  // from_chars must take the whole text: an empty text, a leading plus or space, or 12x all give
  // nothing.
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Two filters, Images with *.png and *.bmp and All with *.*, give [Images (*.png;*.bmp) | All
// (*.*)] with a leading space; no filters give an empty text.
std::string DescribeFilters(const std::vector<FileFilter>& filters) {
  std::string out;
  for (const FileFilter& f : filters) {
    out += out.empty() ? " [" : " | ";
    out += f.description + " (";
    for (size_t i = 0; i < f.masks.size(); ++i) out += (i ? ";" : "") + f.masks[i];
    out += ")";
  }
  return out.empty() ? out : out + "]";
}

class CHeadlessDialogs final : public IDialogs {
public:
  // The answers are held by reference, so they must outlive the dialogs.
  CHeadlessDialogs(CAnswers& answers, std::function<void(std::string_view)> write)
      : answers_(answers), write_(std::move(write)) {}

  std::optional<int> ShowMenu(const MenuRequest& menu) override {
    std::vector<const std::string*> items;
    for (const MenuLine& line : menu.lines) {
      // Separators are shown but get no number, so numbers count only items: lines item,
      // separator, item show as 0, - and 1.
      if (line.separator) {
        write_("-");
      } else {
        write_(std::to_string(items.size()) + ": " + line.text);
        items.push_back(&line.text);
      }
    }
    std::optional<std::string> answer = answers_.Next();
    // A missing or empty answer closes the menu without a choice and without a message.
    if (!answer || answer->empty()) return std::nullopt;
    if (std::optional<int64_t> n = WholeNumber(*answer)) {
      // A number outside the items is refused without trying it as text, so an item whose text is
      // a number is chosen by its index only.
      if (*n >= 0 && *n < static_cast<int64_t>(items.size())) return static_cast<int>(*n);
    } else {
      for (size_t i = 0; i < items.size(); ++i)
        if (*items[i] == *answer) return static_cast<int>(i);
    }
    return Refuse(*answer, "is not an item of the menu");
  }

  std::optional<uint32_t> PickColor(uint32_t preset) override {
    write_("Color: " + std::to_string(preset));
    std::optional<std::string> answer = answers_.Next();
    // Without an answer the preset is kept; an empty answer cancels.
    if (!answer) return preset;
    if (answer->empty()) return std::nullopt;
    std::optional<int64_t> n = WholeNumber(*answer);
    if (!n || *n < 0 || *n > 0xFFFFFF) {
      Refuse(*answer, "is not a colour number from 0 to 16777215");
      return std::nullopt;
    }
    return static_cast<uint32_t>(*n);
  }

  std::optional<std::string> PickFile(const FileRequest& request) override {
    // The name is read as Name reads it: the request's name is what no answer gives.
    write_(std::string(request.save ? "Save file: " : "Open file: ") + request.name + DescribeFilters(request.filters));
    return Name(request.name);
  }

  std::optional<std::string> PickDirectory(const std::string& preset) override {
    write_("Select directory: " + preset);
    return Name(preset);
  }

  std::optional<std::string> BrowseFolder(const std::string& caption, const std::string& root) override {
    write_("Browse for folder: " + caption + " [" + root + "]");
    return Name(root);
  }

private:
  // A name as answered; without an answer the preset, as Enter would give.
  std::optional<std::string> Name(const std::string& preset) {
    std::optional<std::string> answer = answers_.Next();
    if (!answer) answer = preset;
    // An empty answer, or no answer with an empty preset, cancels.
    if (answer->empty()) return std::nullopt;
    return answer;
  }

  // Returning nullopt_t lets each optional-returning dialog return this directly.
  std::nullopt_t Refuse(const std::string& answer, const char* why) {
    write_("The answer \"" + answer + "\" " + why + "; the dialog closes without a choice.");
    return std::nullopt;
  }

  CAnswers& answers_;
  std::function<void(std::string_view)> write_;
};

}  // namespace

std::unique_ptr<IDialogs> CreateHeadlessDialogs(CAnswers& answers, std::function<void(std::string_view)> write) {
  return std::make_unique<CHeadlessDialogs>(answers, std::move(write));
}

}  // namespace platform
