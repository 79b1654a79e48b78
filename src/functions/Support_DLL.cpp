/*
 * Keeps the table of external functions that a game defines and calls. Define reuses the module of
 * the newest entry with the same library name (compared without case), or opens the library from
 * the game's directory and the current one. It then prepares the native function and appends an
 * entry whose index is its id. Call checks the id and argument count through ArgumentCount, then
 * passes each argument's real and text pointer. Free detaches entries from their module and
 * destroys the module; Reset clears everything.
 */
#include "functions/Support_DLL.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/Platform_File.h"
#include "platform/Platform_Library.h"
#include "runner/Runner_Global.h"

namespace dll {

namespace {

// One defined function.
struct RFunction {
  std::string library;                      // the library's name as the game gave it
  // Free sets this to nullptr, and ArgumentCount then answers -1, so Call refuses the entry.
  platform::CSharedLibrary* module = nullptr;  // nullptr once the library was freed
  std::string name;
  std::unique_ptr<platform::CNativeFunction> function;
  bool resultIsText = false;
};

// Entries are only ever appended, and only Reset removes any, so an id stays valid until Reset.
struct DllState {
  std::vector<RFunction> functions;
  // Every library loaded and not yet freed. A library whose function was
  // not found stays loaded without any entry using it, as it would on the
  // game's own system.
  std::vector<std::unique_ptr<platform::CSharedLibrary>> loaded;
};

DllState& State() {
  static DllState state;
  return state;
}

// Byte-wise and without case: "Ext.DLL" equals "ext.dll". Each char goes to tolower as unsigned
// char, because a negative char passed to tolower is undefined behaviour.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Freed entries hold nullptr. Since Free clears every entry of a name, a freed library yields
// nullptr here and is opened afresh.
platform::CSharedLibrary* LoadedModule(std::string_view library) {
  DllState& s = State();
  for (auto it = s.functions.rbegin(); it != s.functions.rend(); ++it)
    if (SameName(it->library, library)) return it->module;
  return nullptr;
}

}  // namespace

std::vector<std::string> SearchDirectories() {
  std::vector<std::string> dirs;
  if (!g_Game.directory.empty()) dirs.push_back(g_Game.directory);
  std::string current = platform::CurrentDirectory();
  // The current directory is skipped when its string equals the game's directory, so no folder is
  // searched twice.
  if (!current.empty() && current != g_Game.directory) dirs.push_back(std::move(current));
  return dirs;
}

int32_t Define(std::string_view library, std::string_view name, int32_t callType, int32_t resultType,
               std::span<const int32_t> argTypes, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return -1;
  };
  // The argument count is checked before any library is opened, so an over-long signature loads
  // nothing.
  if (argTypes.size() > static_cast<size_t>(kMaxArguments)) return fail("more than " + std::to_string(kMaxArguments) + " arguments");
  DllState& s = State();
  platform::CSharedLibrary* module = LoadedModule(library);
  if (!module) {
    const std::vector<std::string> dirs = SearchDirectories();
    std::string error;
    std::unique_ptr<platform::CSharedLibrary> opened = platform::OpenLibrary(library, dirs, &error);
    if (!opened) return fail(error);
    module = opened.get();
    // The raw pointer stays valid after the move, because the unique_ptr in `loaded` now owns the
    // object.
    s.loaded.push_back(std::move(opened));
  }
  std::vector<platform::NativeType> types;
  for (int32_t t : argTypes) types.push_back(t == kTypeString ? platform::NativeType::Text : platform::NativeType::Real);
  const bool resultIsText = resultType == kTypeString;
  auto function = platform::PrepareNativeFunction(
      module->Find(std::string(name)),
      callType == kStdCall ? platform::NativeConvention::CalleeCleans : platform::NativeConvention::CallerCleans,
      resultIsText ? platform::NativeType::Text : platform::NativeType::Real, types);
  // The library opened above stays in `loaded` even though no entry uses it.
  if (!function) return fail("no function " + std::string(name) + " in " + std::string(library));
  s.functions.push_back(RFunction{std::string(library), module, std::string(name), std::move(function), resultIsText});
  return static_cast<int32_t>(s.functions.size() - 1);
}

int32_t ArgumentCount(int32_t id) {
  DllState& s = State();
  if (id < 0 || static_cast<size_t>(id) >= s.functions.size()) return -1;
  const RFunction& f = s.functions[static_cast<size_t>(id)];
  // `function` is never null here, because Define appends only prepared functions.
  return f.module ? static_cast<int32_t>(f.function->ArgumentCount()) : -1;
}

bool Call(int32_t id, std::span<const RExternalValue> args, RExternalValue& result, bool& isText) {
  result = RExternalValue{};
  isText = false;
  // An invalid id gives -1, which never equals a size, so this single check also guards the index
  // below.
  if (ArgumentCount(id) != static_cast<int32_t>(args.size())) return false;
  const RFunction& f = State().functions[static_cast<size_t>(id)];
  std::vector<platform::NativeArgument> native(args.size());
  // The text pointers point into the caller's strings and are only valid during this call.
  for (size_t i = 0; i < args.size(); ++i) native[i] = {args[i].real, args[i].text.c_str()};
  platform::NativeResult out = f.function->Call(native);
  isText = f.resultIsText;
  result.real = out.real;
  result.text = std::move(out.text);
  return true;
}

void Free(std::string_view library) {
  DllState& s = State();
  platform::CSharedLibrary* freed = nullptr;
  for (RFunction& f : s.functions) {
    if (!f.module || !SameName(f.library, library)) continue;
    // Entries of one name share their module; should an older entry still
    // hold another one, that one is unloaded too, once.
    if (f.module != freed) {
      freed = f.module;
      // Destroying the owning unique_ptr releases the library object.
      std::erase_if(s.loaded, [&](const auto& l) { return l.get() == freed; });
    }
    f.module = nullptr;
  }
}

void Reset() {
  DllState& s = State();
  // The entries go first, so no entry is left pointing at a destroyed module.
  s.functions.clear();
  s.loaded.clear();
}

}  // namespace dll
