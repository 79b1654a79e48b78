// What the function units of the resource kinds share: the three functions
// every kind has (`<kind>_exists`, `<kind>_get_name` and its older alias
// `<kind>_name`) and the getter of a plain field, which gives -1 for an
// index that names nothing and a flag as 1 or 0.
#pragma once

#include <string>

#include "code/Code_Function.h"
#include "code/Function_Args.h"

namespace resource_functions {

template <auto& Table>
void Exists(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  args::ReturnFlag(result, Table.Exists(args::Int64(args[0])));
}

template <auto& Table>
void GetName(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  args::ReturnText(result, Table.Name(args::Int64(args[0])));
}

// The field `Member` of the resource in the first argument.
template <auto& Table, auto Member>
void GetField(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const auto* resource = Table.Get(args::Int64(args[0]));
  args::Return(result, resource ? static_cast<double>(resource->*Member) : -1.0);
}

// Registers `<kind>_exists`, `<kind>_get_name` and `<kind>_name`.
template <auto& Table>
void RegisterLookupFunctions(const std::string& kind) {
  RegisterFunction(kind + "_exists", Exists<Table>, 1);
  RegisterFunction(kind + "_get_name", GetName<Table>, 1);
  RegisterFunction(kind + "_name", GetName<Table>, 1);
}

}  // namespace resource_functions
