// A script: program text of the game, compiled once at start-up and called
// like a function.
#pragma once

#include <memory>
#include <string>

#include "code/Code_Main.h"

class CScript {
public:
  explicit CScript(std::string source = {}) : text(std::move(source)) {}
  std::string text;
  std::unique_ptr<CCode> code;  // made by CompileScripts
};
