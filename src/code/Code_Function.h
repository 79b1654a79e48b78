// Built-in functions and scripts: the function table, the 16 argument
// slots, calls, and compiling the scripts at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "code/Variable_Value.h"

class CInstance;

// A built-in function: it reads its evaluated arguments (16 values, the
// unused ones zero), overwrites the result (a fresh real 0) and never fails
// the calling code: problems go to the run-time error display.
using BuiltinFunction = void (*)(CInstance* self, CInstance* other, int32_t argc, RValue& result, RValue* args);

constexpr int32_t kMaxArguments = 16;
// Any number of arguments from 0 to 16.
constexpr int32_t kAnyArgumentCount = -1;

// Appends an entry and returns its id. Names are cut to 64 characters.
int32_t RegisterFunction(std::string_view name, BuiltinFunction handler, int32_t argCount);

// The quick form a built-in of fixed arity may have beside its handler, for
// calls whose arguments are all plain reals (reals without text): it makes
// the whole call and returns true with the call's value in `result` (which
// comes in as 0 and must stay a plain real), or returns false having
// changed nothing, and the handler then makes the call. It shows no
// messages and calls no code of the game.
using QuickBuiltin = bool (*)(const double* args, double& result);
void SetQuickForm(int32_t id, QuickBuiltin quick);
// The entry's quick form, or null.
QuickBuiltin FunctionQuickForm(int32_t id);
// Built-in functions first (exact names), then scripts (their index +
// 100000); nothing when neither has the name.
std::optional<int32_t> FindFunction(std::string_view name);
// The entry's argument count, or -100 for an id outside the table.
int32_t FunctionArgCount(int32_t id);
const std::string& FunctionName(int32_t id);
int32_t FunctionCount();
BuiltinFunction FunctionHandler(int32_t id);

// The argument slots of scripts, read and written through argument0 to
// argument15 and argument[]. `g_ArgumentSlots` points at the 16 slots in
// force: those of the running script call (its own frame of evaluated
// arguments), or `g_Arguments` outside any call, so that a call only
// points elsewhere and back instead of saving and restoring slots.
// `g_ArgumentsUsed` is one past the highest slot in force that may hold
// something other than the zero value.
extern RValue g_Arguments[kMaxArguments];
extern RValue* g_ArgumentSlots;
extern int32_t g_ArgumentsUsed;
// Writes a slot (0 to 15).
void SetArgument(int32_t slot, const RValue& value);

bool ScriptExists(int64_t index);
const std::string& ScriptName(int64_t index);
// Calls script `index` with `count` arguments for self and other; the
// script's value goes to `result` ("ERROR" after a failure, whose message
// is then recorded with an "In script" prefix). False for no such script
// (nothing recorded) and for a failed run. The arguments are moved into the
// slots: their values are gone afterwards.
bool CallScript(int64_t index, CInstance* self, CInstance* other, RValue& result, RValue* args, int32_t count);

// Compiles every script; the first failure is shown as a fatal error.
bool CompileScripts();

// Registers script_execute and the variable functions.
void RegisterCodeFunctions();
