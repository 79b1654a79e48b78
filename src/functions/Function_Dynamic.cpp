#include "functions/Function_Dynamic.h"

#include <array>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Function_Args.h"
#include "code/Variable_BuiltIn.h"
#include "functions/Support_DLL.h"
#include "platform/Platform_File.h"

namespace {

constexpr const char* kStringPrefix = "COMPILATION ERROR in string to be executed";
constexpr const char* kFilePrefix = "COMPILATION ERROR in file to be executed";
constexpr const char* kNoFile = "Trying to execute non-existing file.";
constexpr const char* kSecure = "In secure mode you cannot use DLLs";
constexpr const char* kDefineArgs = "Wrong number of arguments to external_define()";
constexpr const char* kTooManyArgs = "DLL functions can have at most 12 arguments";
constexpr const char* kNoStrings = "DLL functions with more than 4 arguments cannot have string arguments";
constexpr const char* kDefineFailed = "Error defining an external function.";

// Functions of more than this many arguments take reals only.
constexpr int32_t kMaxStringArguments = 4;

// The library functions do nothing in secure mode, after saying so.
bool Refused() {
  if (!g_SecureMode) return false;
  ShowRuntimeError(kSecure, false);
  return true;
}

// --- Dynamic code ---

void F_ExecuteString(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* a) {
  result = RunDynamicCode(self, other, a[0].str.View(), kStringPrefix);
}

void F_ExecuteFile(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* a) {
  const std::string file = platform::ResolveGamePath(args::Text(a[0]));
  std::vector<uint8_t> bytes;
  if (!platform::FileExists(file) || !platform::ReadWholeFile(file, bytes)) {
    ShowRuntimeError(kNoFile, false);
    return;
  }
  const std::string text = JoinLinesWithCR(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  result = RunDynamicCode(self, other, text, kFilePrefix);
}

// --- External functions ---

// Defines the function and shows a failure; the id or -1.
int32_t DefineAndReport(const RValue& library, const RValue& name, int32_t callType, int32_t resultType,
                        std::span<const int32_t> argTypes) {
  std::string why;
  const int32_t id = dll::Define(library.str.View(), name.str.View(), callType, resultType, argTypes, &why);
  if (id < 0) {
    // The game's message says only that it failed; a verbose run also
    // says why (a Windows library, a missing file, a missing function).
    if (g_Error.echoHidden) std::fprintf(stderr, "korvane: %s\n", why.c_str());
    ShowRuntimeError(kDefineFailed, false);
  }
  return id;
}

// external_define(dll, name, calltype, restype, argnumb, argtype1, ...).
void F_ExternalDefine(CInstance*, CInstance*, int32_t argc, RValue& result, RValue* a) {
  if (Refused()) return;
  const int32_t count = args::Int(a[4]);
  if (argc < 5 || argc != count + 5) {
    ShowRuntimeError(kDefineArgs, false);
    return;
  }
  if (count > dll::kMaxArguments) {
    ShowRuntimeError(kTooManyArgs, false);
    return;
  }
  std::vector<int32_t> types;
  for (int32_t i = 0; i < count; ++i) types.push_back(args::Int(a[5 + i]));
  if (count > kMaxStringArguments) {
    for (int32_t t : types) {
      if (t == dll::kTypeString) {
        ShowRuntimeError(kNoStrings, false);
        return;
      }
    }
  }
  args::Return(result, DefineAndReport(a[0], a[1], args::Int(a[2]), args::Int(a[3]), types));
}

// external_define0 to external_define4: (dll, name, argtype1 ... argtypeN,
// restype); external_define5 to external_define8: (dll, name, restype) with
// real arguments. All of them use the C convention.
template <int32_t N>
void F_ExternalDefineN(CInstance*, CInstance*, int32_t, RValue& result, RValue* a) {
  if (Refused()) return;
  std::array<int32_t, N> types{};
  int32_t resultArg = 2;
  if constexpr (N <= kMaxStringArguments) {
    for (int32_t i = 0; i < N; ++i) types[static_cast<size_t>(i)] = args::Int(a[2 + i]);
    resultArg = 2 + N;
  }
  args::Return(result, DefineAndReport(a[0], a[1], 0, args::Int(a[resultArg]), types));
}

// Calls function `id` with `count` arguments from `a`; the result stays
// real 0 when no call is made.
void CallExternal(RValue& result, const RValue& id, const RValue* a, int32_t count) {
  std::vector<dll::RExternalValue> values(static_cast<size_t>(count));
  for (size_t i = 0; i < values.size(); ++i) values[i] = {a[i].real, a[i].str.Str()};
  dll::RExternalValue out;
  bool isText = false;
  if (!dll::Call(args::Int(id), values, out, isText)) return;
  if (isText) args::ReturnText(result, out.text);
  else args::Return(result, out.real);
}

void F_ExternalCall(CInstance*, CInstance*, int32_t argc, RValue& result, RValue* a) {
  if (Refused()) return;
  // Without even an id there is no function to call.
  if (argc < 1) return;
  CallExternal(result, a[0], a + 1, argc - 1);
}

template <int32_t N>
void F_ExternalCallN(CInstance*, CInstance*, int32_t, RValue& result, RValue* a) {
  if (Refused()) return;
  CallExternal(result, a[0], a + 1, N);
}

void F_ExternalFree(CInstance*, CInstance*, int32_t, RValue&, RValue* a) {
  if (Refused()) return;
  dll::Free(a[0].str.View());
}

}  // namespace

RValue RunDynamicCode(CInstance* self, CInstance* other, std::string_view text, std::string_view compilePrefix) {
  ClearErrorFlag();
  CCode code(text, false);
  if (!code.Compile()) {
    ShowError(std::string(compilePrefix) + "\r" + ErrorMessage(), false);
    ClearErrorFlag();
    return RValue();
  }
  RValue result;
  if (!ExecuteAndReport(self, other, code, result)) return RValue();
  return result;
}

std::string JoinLinesWithCR(std::string_view content) {
  std::string out;
  out.reserve(content.size() + 1);
  size_t i = 0;
  while (i < content.size()) {
    const size_t end = content.find_first_of("\r\n", i);
    const size_t stop = end == std::string_view::npos ? content.size() : end;
    out.append(content.substr(i, stop - i));
    out += '\r';
    if (end == std::string_view::npos) break;
    i = end + 1;
    if (content[end] == '\r' && i < content.size() && content[i] == '\n') ++i;
  }
  return out;
}

void RegisterDynamicFunctions() {
  RegisterFunction("execute_string", F_ExecuteString, 1);
  RegisterFunction("execute_file", F_ExecuteFile, 1);
  RegisterFunction("external_define", F_ExternalDefine, kAnyArgumentCount);
  RegisterFunction("external_call", F_ExternalCall, kAnyArgumentCount);
  RegisterFunction("external_free", F_ExternalFree, 1);
  // The fixed-arity forms: the definitions take the library, the name, the
  // argument types (up to four) and the result type; the calls take the id
  // and exactly that many arguments.
  RegisterFunction("external_define0", F_ExternalDefineN<0>, 3);
  RegisterFunction("external_define1", F_ExternalDefineN<1>, 4);
  RegisterFunction("external_define2", F_ExternalDefineN<2>, 5);
  RegisterFunction("external_define3", F_ExternalDefineN<3>, 6);
  RegisterFunction("external_define4", F_ExternalDefineN<4>, 7);
  RegisterFunction("external_define5", F_ExternalDefineN<5>, 3);
  RegisterFunction("external_define6", F_ExternalDefineN<6>, 3);
  RegisterFunction("external_define7", F_ExternalDefineN<7>, 3);
  RegisterFunction("external_define8", F_ExternalDefineN<8>, 3);
  RegisterFunction("external_call0", F_ExternalCallN<0>, 1);
  RegisterFunction("external_call1", F_ExternalCallN<1>, 2);
  RegisterFunction("external_call2", F_ExternalCallN<2>, 3);
  RegisterFunction("external_call3", F_ExternalCallN<3>, 4);
  RegisterFunction("external_call4", F_ExternalCallN<4>, 5);
  RegisterFunction("external_call5", F_ExternalCallN<5>, 6);
  RegisterFunction("external_call6", F_ExternalCallN<6>, 7);
  RegisterFunction("external_call7", F_ExternalCallN<7>, 8);
  RegisterFunction("external_call8", F_ExternalCallN<8>, 9);
}
