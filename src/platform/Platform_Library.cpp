// Shared libraries through the dynamic loader, calls through libffi.
#include "platform/Platform_Library.h"
#include "platform/Platform_File.h"

#include <dlfcn.h>
#include <ffi.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

namespace platform {

namespace {

class CLoadedLibrary final : public CSharedLibrary {
public:
  explicit CLoadedLibrary(void* handle) : handle_(handle) {}
  ~CLoadedLibrary() override { dlclose(handle_); }
  CLoadedLibrary(const CLoadedLibrary&) = delete;
  CLoadedLibrary& operator=(const CLoadedLibrary&) = delete;

  void* Find(const std::string& name) const override {
    if (name.empty()) return nullptr;
    return dlsym(handle_, name.c_str());
  }

private:
  void* handle_;
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

// `\` becomes `/` and a drive prefix goes.
std::string NativeName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '\\') c = '/';
  if (out.size() >= 2 && std::isalpha(static_cast<unsigned char>(out[0])) && out[1] == ':') out.erase(0, 2);
  return out;
}

// The file names to try for the file part of a name, most specific first:
// a Windows library name (with ".dll" or without any extension, which
// Windows reads as ".dll") stands for the native library of the same stem.
std::vector<std::string> CandidateFiles(const std::string& file) {
  std::string stem;
  if (EndsWithNoCase(file, ".dll")) stem = file.substr(0, file.size() - 4);
  else if (file.find('.') == std::string::npos) stem = file;
  if (stem.empty()) return {file};
  return {stem + ".so", "lib" + stem + ".so", file};
}

bool IsPlainFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path of `file` in `dir`, exactly or, when that is missing, in any
// case; nothing when neither is there.
std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& file) {
  const std::string path = ResolveGamePath(dir + "/" + file);
  if (!IsPlainFile(path)) return std::nullopt;
  return path;
}

// The file starts like a native library of this kind of system; anything
// else (a Windows DLL begins with "MZ") never reaches the loader.
bool LooksNative(const std::string& path, std::string& why) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    why = path + ": cannot be read";
    return false;
  }
  unsigned char magic[4] = {};
  const size_t n = std::fread(magic, 1, sizeof magic, f);
  std::fclose(f);
  if (n == sizeof magic && std::memcmp(magic, "\x7f" "ELF", 4) == 0) return true;
  why = path + (n >= 2 && magic[0] == 'M' && magic[1] == 'Z' ? ": a Windows library, not loadable here"
                                                              : ": not a shared library");
  return false;
}

std::unique_ptr<CSharedLibrary> Load(const std::string& what, std::string& why) {
  void* handle = dlopen(what.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* message = dlerror();
    why = message ? message : what + ": cannot be loaded";
    return nullptr;
  }
  return std::make_unique<CLoadedLibrary>(handle);
}

}  // namespace

std::unique_ptr<CSharedLibrary> OpenLibrary(std::string_view name, std::span<const std::string> directories,
                                            std::string* error) {
  std::string why = "no library named " + std::string(name);
  auto fail = [&]() -> std::unique_ptr<CSharedLibrary> {
    if (error) *error = why;
    return nullptr;
  };
  const std::string native = NativeName(name);
  const size_t slash = native.rfind('/');
  const std::string dirPart = slash == std::string::npos ? std::string() : native.substr(0, slash);
  const std::string file = slash == std::string::npos ? native : native.substr(slash + 1);
  if (file.empty()) return fail();
  const std::vector<std::string> files = CandidateFiles(file);

  // The directories to search: an absolute directory part alone, otherwise
  // each given directory with the directory part below it.
  std::vector<std::string> dirs;
  if (slash != std::string::npos && native[0] == '/') {
    dirs.push_back(dirPart.empty() ? std::string("/") : dirPart);
  } else {
    for (const std::string& d : directories) {
      if (d.empty()) continue;
      dirs.push_back(dirPart.empty() ? d : d + "/" + dirPart);
    }
  }
  // A file that was found but could not be loaded says more about the
  // failure than the names the system's search did not find.
  bool foundOne = false;
  for (const std::string& dir : dirs) {
    for (const std::string& f : files) {
      std::optional<std::string> path = FindInDirectory(dir, f);
      if (!path) continue;
      foundOne = true;
      if (!LooksNative(*path, why)) continue;
      if (auto library = Load(*path, why)) return library;
    }
  }
  // The system's search path, by plain file name (the loader checks what
  // it finds itself). A Windows name is looked up only as a native one.
  if (slash == std::string::npos) {
    std::string searched;
    for (const std::string& f : files) {
      if (files.size() > 1 && f == file) continue;
      if (auto library = Load(f, searched)) return library;
    }
    if (!foundOne && !searched.empty()) why = searched;
  }
  return fail();
}

namespace {

ffi_abi AbiFor([[maybe_unused]] NativeConvention convention) {
#if defined(__i386__) && !defined(_WIN32)
  // 32-bit x86 has callee-cleaned calls of its own.
  if (convention == NativeConvention::CalleeCleans) return FFI_STDCALL;
#endif
  return FFI_DEFAULT_ABI;
}

class CFfiFunction final : public CNativeFunction {
public:
  CFfiFunction(void* address, NativeType result, std::span<const NativeType> args)
      : address_(address), result_(result), args_(args.begin(), args.end()) {}

  bool Prepare(NativeConvention convention) {
    for (size_t i = 0; i < args_.size(); ++i)
      types_[i] = args_[i] == NativeType::Text ? &ffi_type_pointer : &ffi_type_double;
    ffi_type* result = result_ == NativeType::Text ? &ffi_type_pointer : &ffi_type_double;
    return ffi_prep_cif(&cif_, AbiFor(convention), static_cast<unsigned>(args_.size()), result, types_.data()) ==
           FFI_OK;
  }

  size_t ArgumentCount() const override { return args_.size(); }

  NativeResult Call(std::span<const NativeArgument> args) const override {
    NativeResult out;
    if (args.size() != args_.size()) return out;
    std::array<double, kMaxNativeArguments> reals{};
    std::array<const char*, kMaxNativeArguments> texts{};
    std::array<void*, kMaxNativeArguments> values{};
    for (size_t i = 0; i < args_.size(); ++i) {
      if (args_[i] == NativeType::Text) {
        texts[i] = args[i].text ? args[i].text : "";
        values[i] = &texts[i];
      } else {
        reals[i] = args[i].real;
        values[i] = &reals[i];
      }
    }
    // libffi writes at least a whole ffi_arg of the result.
    union {
      ffi_arg word;
      double real;
      const char* text;
    } returned{};
    ffi_call(&cif_, reinterpret_cast<void (*)()>(address_), &returned, values.data());
    if (result_ == NativeType::Text) out.text = returned.text ? returned.text : "";
    else out.real = returned.real;
    return out;
  }

private:
  void* address_;
  NativeType result_;
  std::vector<NativeType> args_;
  std::array<ffi_type*, kMaxNativeArguments> types_{};
  mutable ffi_cif cif_{};  // libffi takes it as writable, but never changes it
};

}  // namespace

std::unique_ptr<CNativeFunction> PrepareNativeFunction(void* address, NativeConvention convention, NativeType result,
                                                       std::span<const NativeType> args) {
  if (!address || args.size() > static_cast<size_t>(kMaxNativeArguments)) return nullptr;
  auto function = std::make_unique<CFfiFunction>(address, result, args);
  if (!function->Prepare(convention)) return nullptr;
  return function;
}

}  // namespace platform
