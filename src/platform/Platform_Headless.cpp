// The back-end without a screen: what a window would show is written to
// standard error, and windows exist only as far as the engine can tell.
#include <cctype>
#include <cstdio>
#include <fstream>

#include "platform/Platform_Input.h"
#include "platform/Platform_UI.h"

namespace platform {

namespace {

// Every visible text goes through Write, and every question, its own or a dialog's, takes the next
// line of one shared CAnswers in the order the questions come.
class CHeadlessUI final : public IPlatformUI {
public:
  // answers_ is declared before dialogs_, so it exists before the dialogs take a reference to it;
  // the dialogs also keep this object's address.
  CHeadlessUI(std::function<void(std::string_view)> sink, CAnswers answers)
      : sink_(std::move(sink)),
        answers_(std::move(answers)),
        dialogs_(CreateHeadlessDialogs(answers_, [this](std::string_view text) { Write(text); })) {}

  bool IsHeadless() const override { return true; }

  void DesktopSize(int& width, int& height) const override {
    width = 1024;
    height = 768;
  }

  void ShowMessage(std::string_view text) override { Write(text); }

  ErrorChoice ShowErrorDialog(std::string_view text, bool abortOnly) override {
    Write(text);
    // The answer is taken even when abortOnly decides, so later answers keep their places.
    std::optional<std::string> answer = answers_.Next();
    // Only the answer abort, in any case, aborts; any other answer, an empty one or none ignores.
    if (abortOnly || (answer && Lower(*answer) == "abort")) return ErrorChoice::Abort;
    return ErrorChoice::Ignore;
  }

  std::optional<std::string> AskText(std::string_view text) override {
    Write(text);
    return answers_.Next();
  }

  std::unique_ptr<ISplashWindow> OpenSplashWindow(const SplashStyle&) override { return nullptr; }

  // Nobody can read the window: its text is all there is to observe, and
  // an empty page leaves no line behind.
  void ShowInfoWindow(const InfoWindowStyle&, std::string_view plainText) override {
    if (!plainText.empty()) Write(plainText);
  }

  // Input comes from the replay and from keys the game posts.
  void ProcessMessages() override { PumpInput(); }

  IDialogs& Dialogs() override { return *dialogs_; }

private:
  // With a sink, the converted text goes there without a newline; otherwise it is one line on
  // standard error, flushed at once.
  void Write(std::string_view text) {
    std::string line = AnsiToTerminal(text);
    if (sink_) {
      sink_(line);
      return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }

  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  std::function<void(std::string_view)> sink_;
  CAnswers answers_;
  std::unique_ptr<IDialogs> dialogs_;  // answering from answers_
};

IPlatformUI* g_ui = nullptr;

}  // namespace

std::unique_ptr<IPlatformUI> CreateHeadlessUI(std::function<void(std::string_view)> sink, CAnswers answers) {
  return std::make_unique<CHeadlessUI>(std::move(sink), std::move(answers));
}

// A UI set with SetUI wins; otherwise a headless one is made on first use and kept for the rest of
// the program.
IPlatformUI& UI() {
  if (g_ui) return *g_ui;
  static std::unique_ptr<IPlatformUI> fallback = CreateHeadlessUI();
  return *fallback;
}

// Only the pointer is kept, so the caller keeps the UI alive while it is set.
void SetUI(IPlatformUI* ui) { g_ui = ui; }

SplashStyle CentredStyle(const IPlatformUI& ui, int width, int height) {
  int screenWidth = 0, screenHeight = 0;
  ui.DesktopSize(screenWidth, screenHeight);
  SplashStyle style;
  style.width = width;
  style.height = height;
  // With the headless 1024 by 768 desktop, a 400 by 300 window gets left 312 and top 234.
  style.left = (screenWidth - width) / 2;
  style.top = (screenHeight - height) / 2;
  return style;
}

bool CAnswers::Load(const std::string& path, CAnswers& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    // A blank or all-space line stays as an empty answer, so it still takes its turn.
    size_t start = line.find_first_not_of(" \t");
    lines.push_back(start == std::string::npos ? std::string() : line.substr(start));
  }
  out = CAnswers(std::move(lines));
  return true;
}

std::optional<std::string> CAnswers::Next() {
  if (next_ >= lines_.size()) return std::nullopt;
  return lines_[next_++];
}

}  // namespace platform
