// How much native stack the game's thread has left. Code of the game can
// nest calls, statements and expressions without a limit of its own; the
// interpreter and the compiler ask here before going deeper and report an
// error instead of running out of stack.
#pragma once

#include <cstdint>

namespace stack_guard {

// The lowest address the stack may reach before the guard trips; 0 until
// Init has run (then nothing is ever too deep).
extern uintptr_t g_limit;

// Works out the limit for the calling thread, once: its stack's lowest
// address plus a margin for what runs below the last check (a built-in
// function, the C library, the sanitizers' larger frames).
void Init();

// True when the stack has reached the margin.
inline bool Low() {
  char here;
  return reinterpret_cast<uintptr_t>(&here) < g_limit;
}

}  // namespace stack_guard
