// Actions and events: an event is a list of actions; an action calls a
// built-in function with its arguments or runs a piece of code, and may be
// a question whose answer steers the list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "code/Variable_Value.h"
#include "resources/Resource_Records.h"

class CInstance;

// Action kinds; variable and code actions become normal ones when prepared.
enum ActionKind : int32_t {
  ACTION_NORMAL = 0,
  ACTION_BEGIN = 1,
  ACTION_END = 2,
  ACTION_ELSE = 3,
  ACTION_EXIT = 4,
  ACTION_REPEAT = 5,
  ACTION_VARIABLE = 6,
  ACTION_CODE = 7,
};

enum ActionExecution : int32_t { EXECUTE_NOTHING = 0, EXECUTE_FUNCTION = 1, EXECUTE_CODE = 2 };

// The applies-to choices other than an object index.
constexpr int32_t kAppliesToSelf = -1;
constexpr int32_t kAppliesToOther = -2;

constexpr int32_t kMaxActionArguments = 8;
// Argument kinds after preparation.
constexpr int32_t kArgumentConstant = -1;
constexpr int32_t kArgumentExpression = 0;

class CAction {
public:
  CAction() = default;
  // An action from its stored form; the function name is looked up at
  // once ("Failed to locate action function" when a function action names
  // nothing known).
  explicit CAction(const records::ActionData& data);

  int32_t libraryId = 0;
  int32_t actionId = 0;
  int32_t kind = ACTION_NORMAL;
  bool mayBeRelative = false;
  bool isQuestion = false;
  bool mayApplyTo = false;
  int32_t executionType = EXECUTE_NOTHING;
  int32_t function = -1;  // function id; -1 when the name was not found
  std::string functionName;
  std::string codeText;
  std::unique_ptr<CCode> code;
  int32_t argumentCount = 0;
  std::array<int32_t, kMaxActionArguments> argumentKinds{};
  int32_t appliesTo = kAppliesToSelf;
  bool relative = false;
  std::array<std::string, kMaxActionArguments> argumentTexts;
  std::array<RValue, kMaxActionArguments> argumentValues;
  std::array<std::unique_ptr<CCode>, kMaxActionArguments> argumentCodes;
  bool isNot = false;

  // Turns the texts into code trees and constants; a compile error is shown
  // as a fatal error at the running action and gives false. The code is
  // given `site` (with the argument's index for argument expressions).
  bool Prepare(const RCodeSite& site = {});
  // Runs a normal action on (self, other).
  void Perform(CInstance* self, CInstance* other);
  // A question's answer: the result is at least 0.5, inverted by "not".
  bool Answer(CInstance* self, CInstance* other);
  // A repeat's count: its first argument, rounded; 0 when it cannot be
  // evaluated.
  int64_t RepeatCount(CInstance* self, CInstance* other);

private:
  // Runs the function or the code; false when nothing ran.
  bool Run(CInstance* self, CInstance* other, RValue& result);
  bool EvaluateArguments(CInstance* self, CInstance* other, RValue* out);
};

class CEvent {
public:
  std::vector<std::unique_ptr<CAction>> actions;

  int32_t Count() const { return static_cast<int32_t>(actions.size()); }
  // An event without actions counts as not defined.
  bool Defined() const { return !actions.empty(); }
  CAction* Action(int64_t i) const {
    return i >= 0 && i < Count() ? actions[static_cast<size_t>(i)].get() : nullptr;
  }
  void Clear() { actions.clear(); }
  // Appends the actions of a stored action list.
  void Append(const records::EventData& data);
  // Appends a code action running `code` and prepares it; an action whose
  // code does not compile is reported and removed again.
  bool AddCodeAction(const std::string& code);
  // Prepares every action, setting the running action's index before each
  // so that errors are located; stops at the first failure unless the
  // game's code is being checked. `site` names the event or moment.
  bool Prepare(RCodeSite site = {});
};
