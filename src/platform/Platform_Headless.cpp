// The back-end without a screen: what a window would show is written to
// standard error, and windows exist only as far as the engine can tell.
#include <cstdio>

#include "platform/Platform_UI.h"

namespace platform {

namespace {

class CHeadlessUI final : public IPlatformUI {
public:
  explicit CHeadlessUI(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}

  bool IsHeadless() const override { return true; }

  void DesktopSize(int& width, int& height) const override {
    width = 1024;
    height = 768;
  }

  void ShowMessage(std::string_view text) override {
    std::string line = AnsiToTerminal(text);
    if (sink_) {
      sink_(line);
      return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }

  std::unique_ptr<ISplashWindow> OpenSplashWindow(const SplashStyle&) override { return nullptr; }

  void ProcessMessages() override {}

private:
  std::function<void(std::string_view)> sink_;
};

}  // namespace

std::unique_ptr<IPlatformUI> CreateHeadlessUI(std::function<void(std::string_view)> sink) {
  return std::make_unique<CHeadlessUI>(std::move(sink));
}

}  // namespace platform
