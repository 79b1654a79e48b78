#include "runner/Support_Stack.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

namespace stack_guard {

uintptr_t g_limit = 0;

namespace {
// Room for what runs between two checks: one statement's expressions (whose
// trees are at most 2000 high), a built-in function, the C library. The
// sanitizers' frames are several times larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMargin = 4 * 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kMargin = 4 * 1024 * 1024;
#else
constexpr size_t kMargin = 1024 * 1024;
#endif
#else
constexpr size_t kMargin = 1024 * 1024;
#endif
}  // namespace

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* low = nullptr;
  size_t size = 0;
  int rc = pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  if (rc != 0) return;
  // A stack smaller than twice the margin (the sanitizers' margin against
  // the usual 8 MiB) keeps half of itself in reserve.
  const size_t margin = std::min(kMargin, size / 2);
  g_limit = reinterpret_cast<uintptr_t>(low) + margin;
}

}  // namespace stack_guard
