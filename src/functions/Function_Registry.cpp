/*
 * Implements the registry built-ins on top of the registry:: helpers. The plain functions always
 * use the CurrentUser root and a key derived from g_Game.gameId. The _ext functions take a key
 * argument and use g_root, which registry_set_root changes and ResetRegistryRoot restores. When a
 * helper returns nothing, a read gives "" or 0. Only the two _ext writes check g_SecureMode.
 */
#include "functions/Function_Registry.h"

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "code/Variable_BuiltIn.h"
#include "functions/Support_Registry.h"
#include "runner/Runner_Global.h"

namespace {

using args::Int64;
using args::Real;
using args::Return;
using args::ReturnFlag;
using args::ReturnText;
using args::Text;

// The root of the `_ext` functions.
registry::Root g_root = registry::Root::CurrentUser;

// The key is derived anew on every call, so it always follows the current g_Game.gameId.
std::string GameKey() { return registry::GameKey(g_Game.gameId); }

// Secure mode keeps the `_ext` writes out of every key.
bool RefusedInSecureMode(const std::string& key) {
  if (!g_SecureMode) return false;
  // The message is non-fatal and names the refused key; the caller then skips the write entirely.
  ShowRuntimeError("In Secure mode you cannot write registry entries in " + key, false);
  return true;
}

// --- The game's own key ---

KV_BUILTIN(F_WriteString) { registry::WriteString(registry::Root::CurrentUser, GameKey(), Text(a[0]), Text(a[1])); }
KV_BUILTIN(F_WriteReal) { registry::WriteReal(registry::Root::CurrentUser, GameKey(), Text(a[0]), Real(a[1])); }
KV_BUILTIN(F_ReadString) {
  // A missing or unreadable value reads as the empty string, and a real reads as 0 in the same
  // way.
  ReturnText(result, registry::ReadString(registry::Root::CurrentUser, GameKey(), Text(a[0])).value_or(""));
}
KV_BUILTIN(F_ReadReal) {
  Return(result, registry::ReadReal(registry::Root::CurrentUser, GameKey(), Text(a[0])).value_or(0));
}
KV_BUILTIN(F_Exists) { ReturnFlag(result, registry::Exists(registry::Root::CurrentUser, GameKey(), Text(a[0]))); }

// --- Any key under the chosen root ---

KV_BUILTIN(F_SetRoot) { g_root = registry::RootFromCode(Int64(a[0])); }
KV_BUILTIN(F_ReadStringExt) { ReturnText(result, registry::ReadString(g_root, Text(a[0]), Text(a[1])).value_or("")); }
KV_BUILTIN(F_ReadRealExt) { Return(result, registry::ReadReal(g_root, Text(a[0]), Text(a[1])).value_or(0)); }
KV_BUILTIN(F_ExistsExt) { ReturnFlag(result, registry::Exists(g_root, Text(a[0]), Text(a[1]))); }
KV_BUILTIN(F_WriteStringExt) {
  // The check looks only at g_SecureMode, not at the key or value, and it runs before the helper
  // is called, so nothing is written when it is refused.
  if (RefusedInSecureMode(Text(a[0]))) return;
  registry::WriteString(g_root, Text(a[0]), Text(a[1]), Text(a[2]));
}
KV_BUILTIN(F_WriteRealExt) {
  if (RefusedInSecureMode(Text(a[0]))) return;
  registry::WriteReal(g_root, Text(a[0]), Text(a[1]), Real(a[2]));
}

}  // namespace

// The root otherwise persists across calls, so every later _ext call uses whatever root was last
// set.
void ResetRegistryRoot() { g_root = registry::Root::CurrentUser; }

void RegisterRegistryFunctions() {
  RegisterFunction("registry_write_string", F_WriteString, 2);
  RegisterFunction("registry_write_real", F_WriteReal, 2);
  RegisterFunction("registry_read_string", F_ReadString, 1);
  RegisterFunction("registry_read_real", F_ReadReal, 1);
  RegisterFunction("registry_exists", F_Exists, 1);
  RegisterFunction("registry_set_root", F_SetRoot, 1);
  RegisterFunction("registry_read_string_ext", F_ReadStringExt, 2);
  RegisterFunction("registry_read_real_ext", F_ReadRealExt, 2);
  RegisterFunction("registry_exists_ext", F_ExistsExt, 2);
  RegisterFunction("registry_write_string_ext", F_WriteStringExt, 3);
  RegisterFunction("registry_write_real_ext", F_WriteRealExt, 3);
}
