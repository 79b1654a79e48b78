// Native shared libraries that a game names in its code, and calls of their
// functions with arguments and results known only at run time.
//
// The engine relies on these promises:
// - A library is opened only when the game asks for it by name, and only
//   from files on this machine: the directories the engine lists (the
//   game's own first), then the system's search path. Nothing is fetched.
// - A game written for Windows names its libraries "name.dll". Such a name
//   finds the native library "name.so", then "libname.so"; a file that is
//   not a native library (a Windows DLL, say) is never handed to the
//   system loader, so it fails cleanly instead of taking the process down.
// - Names may use `\` or `/` between directories; a drive prefix ("C:") is
//   ignored, and a file name whose exact case is missing is found in any
//   case.
// - The two calling conventions a game can ask for are mapped onto the
//   platform's own: callee-cleaned calls where the platform has them,
//   the plain C convention everywhere else. The argument order, the types
//   (64-bit doubles and pointers to zero-terminated text) and the limit of
//   kMaxNativeArguments stay the same.
// - A text result is copied at once; a null pointer reads as empty text.
// - Nothing here throws; failures are reported through the results.
// - Everything is called on the one thread that runs the game.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An open shared library; closed when the object goes.
class CSharedLibrary {
public:
  virtual ~CSharedLibrary() = default;
  // The address of the exported function `name`, or nullptr.
  virtual void* Find(const std::string& name) const = 0;
};

// Opens the library that `name` stands for, looking in `directories` in
// their order (names with a directory part are taken relative to each of
// them, or as they are when absolute) and then, for names without a
// directory part, on the system's search path. Nothing when no candidate
// loads; `error` then says why, for diagnostics.
std::unique_ptr<CSharedLibrary> OpenLibrary(std::string_view name, std::span<const std::string> directories,
                                            std::string* error = nullptr);

constexpr int kMaxNativeArguments = 12;

enum class NativeType { Real, Text };
enum class NativeConvention { CallerCleans, CalleeCleans };

// One argument as the engine holds it: the declared type decides which
// field is passed. `text` must stay valid during the call and be
// zero-terminated.
struct NativeArgument {
  double real = 0.0;
  const char* text = "";
};

struct NativeResult {
  double real = 0.0;
  std::string text;
};

// A native function with a fixed signature, ready to be called.
class CNativeFunction {
public:
  virtual ~CNativeFunction() = default;
  virtual size_t ArgumentCount() const = 0;
  // Calls the function with exactly ArgumentCount() arguments (the caller
  // makes sure of it); the result field of the declared type is filled.
  virtual NativeResult Call(std::span<const NativeArgument> args) const = 0;
};

// Prepares calls of the function at `address`; nothing for a null address,
// more than kMaxNativeArguments arguments or a signature the platform
// cannot call.
std::unique_ptr<CNativeFunction> PrepareNativeFunction(void* address, NativeConvention convention, NativeType result,
                                                       std::span<const NativeType> args);

}  // namespace platform
