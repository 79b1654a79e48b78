/*
 * Connects the shared lookups and `script_get_text` to `g_Scripts`.
 */
#include "resources/Function_Script.h"

#include "resources/Function_Lookup.h"
#include "resources/Script_Main.h"

namespace {

using namespace resource_functions;

void F_ScriptGetText(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const CScript* script = args::Resource(g_Scripts, args[0]);
  // A missing script gives the empty text rather than -1.
  args::ReturnText(result, script ? script->text : std::string());
}

}  // namespace

void RegisterScriptFunctions() {
  RegisterLookupFunctions<g_Scripts>("script");
  RegisterFunction("script_get_text", F_ScriptGetText, 1);
}
