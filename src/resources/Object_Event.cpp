/*
 * Turns an event's action records into runnable actions and runs them for an instance. Each
 * CAction is built from its record, then prepared once. Preparing turns variable and code actions
 * into code, compiles that code, and reduces each argument to a constant or a compiled expression.
 * Run then sends the action either to a built-in function handler or to its compiled code, with
 * the relative flag set for that run. Perform ignores the result, and Answer turns it into a
 * question's truth. CEvent keeps its actions in order and prepares them one by one.
 */
#include "resources/Object_Event.h"

#include <algorithm>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "platform/Platform_UI.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

namespace {

// Authoring-tool argument kinds that matter when preparing.
constexpr int32_t kKindStringOrExpression = 2;
constexpr int32_t kKindString = 1;
constexpr int32_t kKindText = 15;

bool StartsWithQuote(const std::string& text) { return !text.empty() && (text[0] == '"' || text[0] == '\''); }

// Sets the relative flag for a run of the action and puts it back after.
class CRelativeScope {
public:
  // The previous flag is saved here and put back by the destructor, so a code action's flag does
  // not outlive its run, even when Run returns early.
  explicit CRelativeScope(bool value) : saved_(g_ArgumentRelative) { g_ArgumentRelative = value; }
  ~CRelativeScope() { g_ArgumentRelative = saved_; }
  CRelativeScope(const CRelativeScope&) = delete;
  CRelativeScope& operator=(const CRelativeScope&) = delete;

private:
  bool saved_;
};

}  // namespace

CAction::CAction(const records::ActionData& data)
    : libraryId(data.libraryId),
      actionId(data.actionId),
      kind(data.kind),
      mayBeRelative(data.mayBeRelative),
      isQuestion(data.isQuestion),
      mayApplyTo(data.mayApplyTo),
      executionType(data.executionType),
      functionName(data.functionName),
      codeText(data.codeText),
      argumentCount(std::clamp(data.argumentCount, 0, kMaxActionArguments)),
      appliesTo(data.appliesTo),
      relative(data.relative),
      isNot(data.isNot) {
  // The argument arrays have a fixed size: kinds and texts beyond kMaxActionArguments are dropped.
  for (size_t i = 0; i < data.argumentKinds.size() && i < kMaxActionArguments; ++i)
    argumentKinds[i] = data.argumentKinds[i];
  for (size_t i = 0; i < data.argumentTexts.size() && i < kMaxActionArguments; ++i)
    argumentTexts[i] = data.argumentTexts[i];
  // The function is looked up for every action, but a missing one is reported only when the action
  // is meant to call it.
  if (std::optional<int32_t> id = FindFunction(functionName)) {
    function = *id;
  } else if (executionType == EXECUTE_FUNCTION) {
    platform::UI().ShowMessage("Failed to locate action function " + functionName);
  }
}

bool CAction::Prepare(const RCodeSite& site) {
  // Example: a relative variable action with texts "x" and "5" becomes the code "x += 5". Setting
  // argumentCount to 0 means the loop below compiles none of those texts as arguments.
  if (kind == ACTION_VARIABLE || kind == ACTION_CODE) {
    codeText = kind == ACTION_CODE ? argumentTexts[0]
                                   : argumentTexts[0] + (relative ? " += " : " = ") + argumentTexts[1];
    kind = ACTION_NORMAL;
    argumentCount = 0;
  }
  if (executionType == EXECUTE_CODE) {
    code = std::make_unique<CCode>(codeText, false);
    code->site = site;
    if (!code->Compile()) {
      ShowRuntimeError("COMPILATION ERROR in code action\r" + ErrorMessage(), true);
      return false;
    }
  }
  codeText.clear();
  // Old argument codes are dropped so that an argument which is now a constant runs no stale
  // expression.
  for (std::unique_ptr<CCode>& c : argumentCodes) c.reset();
  for (int32_t i = 0; i < argumentCount; ++i) {
    int32_t& k = argumentKinds[static_cast<size_t>(i)];
    std::string& text = argumentTexts[static_cast<size_t>(i)];
    // Example: the text 'hi' with a leading quote is compiled as an expression, while hi without
    // quotes is kept as the plain string constant.
    if (k == kKindStringOrExpression) k = StartsWithQuote(text) ? kArgumentExpression : kKindString;
    if (k == kKindString || k == kKindText) {
      argumentValues[static_cast<size_t>(i)] = RValue::String(RString(text));
      k = kArgumentConstant;
    } else {
      k = kArgumentExpression;
      auto expression = std::make_unique<CCode>(text, true);
      expression->site = site;
      expression->site.argument = i;
      if (!expression->Compile()) {
        ShowRuntimeError("COMPILATION ERROR in argument " + std::to_string(i) + "\r" + ErrorMessage(), true);
        return false;
      }
      // An expression that compiles to a constant is stored as its value, so no code has to run
      // for it each time.
      if (expression->codeKind == CODE_CONSTANT) {
        argumentValues[static_cast<size_t>(i)] = expression->constValue;
        k = kArgumentConstant;
      } else {
        argumentCodes[static_cast<size_t>(i)] = std::move(expression);
      }
    }
    // The text is no longer needed once it is a value or code, so its memory is released.
    text.clear();
    text.shrink_to_fit();
  }
  return true;
}

// `out` must have room for argumentCount values. Evaluation stops at the first argument whose code
// fails.
bool CAction::EvaluateArguments(CInstance* self, CInstance* other, RValue* out) {
  for (int32_t i = 0; i < argumentCount; ++i) {
    const CCode* expression = argumentCodes[static_cast<size_t>(i)].get();
    if (!expression) {
      out[i] = argumentValues[static_cast<size_t>(i)];
    } else if (!ExecuteAndReport(self, other, *expression, out[i])) {
      return false;
    }
  }
  return true;
}

// The first argument, rounded, gives the count. It is 0 when there is no argument or its code
// fails.
int64_t CAction::RepeatCount(CInstance* self, CInstance* other) {
  if (argumentCount < 1) return 0;
  const CCode* expression = argumentCodes[0].get();
  if (!expression) return RoundToInt(argumentValues[0].real);
  RValue count;
  if (!ExecuteAndReport(self, other, *expression, count)) return 0;
  return RoundToInt(count.real);
}

bool CAction::Run(CInstance* self, CInstance* other, RValue& result) {
  if (executionType == EXECUTE_FUNCTION) {
    // A function action leaves its relative flag in force afterwards.
    g_ArgumentRelative = mayBeRelative && relative;
    // Only built-in functions can be called with the handler convention; a
    // name that is a script or nothing at all cannot be performed.
    if (function < 0 || function >= FunctionCount()) {
      ShowRuntimeError("Cannot perform the action: " + (functionName.empty() ? std::string("it names no function")
                                                                             : functionName +
                                                                                   " is not a built-in function") +
                           ".",
                       false);
      return false;
    }
    RValue args[kMaxArguments];
    if (!EvaluateArguments(self, other, args)) return false;
    FunctionHandler(function)(self, other, argumentCount, result, args);
    return true;
  }
  if (executionType == EXECUTE_CODE && code) {
    CRelativeScope relativeFlag(mayBeRelative && relative);
    // Plain code, the common case, has no arguments to pass.
    if (argumentCount == 0) {
      // Once the code has run, Run returns true whether or not the code reported an error.
      ExecuteAndReport(self, other, *code, result);
      return true;
    }
    RValue args[kMaxActionArguments];
    if (!EvaluateArguments(self, other, args)) return false;
    // The code reads its arguments through argument0 onwards; the values
    // there before belong to whoever runs this action.
    RValue saved[kMaxActionArguments];
    // The caller's argument slots are saved before being overwritten, then restored after the code
    // runs.
    for (int32_t i = 0; i < argumentCount; ++i) {
      saved[i] = g_ArgumentSlots[i];
      SetArgument(i, args[i]);
    }
    ExecuteAndReport(self, other, *code, result);
    for (int32_t i = 0; i < argumentCount; ++i) SetArgument(i, saved[i]);
    return true;
  }
  // Reached by other execution types and by code actions whose code was never compiled.
  return false;
}

void CAction::Perform(CInstance* self, CInstance* other) {
  RValue result;
  Run(self, other, result);
}

bool CAction::Answer(CInstance* self, CInstance* other) {
  RValue result;
  if (!Run(self, other, result)) return false;
  // Example: a result of 1 gives true, or false when isNot is set. A result of 0.3 gives false, or
  // true when isNot is set.
  return (result.real >= 0.5) != isNot;
}

void CEvent::Append(const records::EventData& data) {
  actions.reserve(actions.size() + data.size());
  for (const records::ActionData& a : data) actions.push_back(std::make_unique<CAction>(a));
}

bool CEvent::AddCodeAction(const std::string& text) {
  auto action = std::make_unique<CAction>();
  action->kind = ACTION_CODE;
  action->executionType = EXECUTE_CODE;
  action->argumentTexts[0] = text;
  // A reference is taken before the pointer is moved into the list, since Prepare is called after
  // the move.
  CAction& added = *action;
  actions.push_back(std::move(action));
  // The action is already in the list, so it is prepared with the default site.
  if (added.Prepare()) return true;
  // Code that did not compile would fail again every time the event ran;
  // the failure has been reported once and the action goes.
  actions.pop_back();
  return false;
}

bool CEvent::Prepare(RCodeSite site) {
  bool ok = true;
  for (int32_t i = 0; i < Count(); ++i) {
    // The global index lets errors reported while preparing name the action that caused them.
    g_EventAction = i;
    site.action = i;
    if (actions[static_cast<size_t>(i)]->Prepare(site)) continue;
    // A check of the game's code lists every error.
    ok = false;
    // Outside a check, preparing stops at the first action that fails.
    if (!g_Error.checking) break;
  }
  return ok;
}
