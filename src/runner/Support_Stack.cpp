#include "runner/Support_Stack.h"

#include <pthread.h>

#include <cstddef>

namespace stack_guard {

uintptr_t g_limit = 0;

namespace {
constexpr size_t kMargin = 512 * 1024;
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
  if (rc != 0 || size <= 2 * kMargin) return;
  g_limit = reinterpret_cast<uintptr_t>(low) + kMargin;
}

}  // namespace stack_guard
