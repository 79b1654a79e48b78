// Running compiled code for a self and an other instance.
#pragma once

#include <cstdint>

#include "code/Variable_Value.h"

class CCode;
class CInstance;

// Runs the code; false when it failed, with the message recorded. A
// constant expression needs no instances.
bool Execute(CInstance* self, CInstance* other, const CCode& code, RValue& result);
// Execute, showing a failure as a run-time error (with the running event
// and action) and clearing the recorded error.
bool ExecuteAndReport(CInstance* self, CInstance* other, const CCode& code, RValue& result);
// Execute; on failure the result becomes the string "ERROR" and the
// message stays recorded for the caller.
bool ExecuteOrError(CInstance* self, CInstance* other, const CCode& code, RValue& result);
