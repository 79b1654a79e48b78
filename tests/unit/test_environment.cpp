// The environment every unit test runs in, whatever started the test
// program: SDL without a screen or a sound card, and OpenAL Soft with its
// null device unless a test uses the loopback device. Set before main, so
// before any test opens SDL or OpenAL; values already given are kept.
#include <stdlib.h>

namespace {

const bool g_Environment = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  return true;
}();

}  // namespace
