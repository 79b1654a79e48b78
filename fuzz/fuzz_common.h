// What the fuzz targets share: a private place to write files, a silent
// headless desktop, and the load's own error handling.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <string>

#include "platform/Platform_UI.h"
#include "runner/Runner_Form.h"
#include "runner/Runner_Load.h"
#include "runner/Support_File.h"

namespace fuzz {

// Included files may be written to the current directory: work in a
// scratch directory of our own, with the temporary directory inside it.
inline void Initialize() {
  static std::string scratch = (std::filesystem::temp_directory_path() / "kv_fuzz_XXXXXX").string();
  if (!::mkdtemp(scratch.data()) || ::chdir(scratch.c_str()) != 0) ::abort();
  ::setenv("TMPDIR", scratch.c_str(), 1);
  CreateTempDir();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  });
}

// Runs one load as the start-up does: every exception is a reported
// failure, never a crash.
template <class F>
void Load(F&& load) {
  static std::unique_ptr<platform::IPlatformUI> ui = platform::CreateHeadlessUI([](std::string_view) {});
  platform::SetUI(ui.get());
  TLoadForm form(*ui, false);
  CLoadContext ctx{*ui, form};
  try {
    load(ctx);
  } catch (const std::exception&) {
  }
}

}  // namespace fuzz
