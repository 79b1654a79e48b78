/*
 * Adapts the time-line resource calls to the language's function signature and registers each by
 * name with its argument count. Every function except timeline_add acts only when args::Resource
 * finds the time line named by its first argument. Deletion reports a missing time line with its
 * own message.
 */
#include "resources/Function_TimeLine.h"

#include "resources/Function_Lookup.h"
#include "resources/TimeLine_Main.h"

namespace {

using namespace resource_functions;

void F_TimeLineAdd(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { args::Return(result, NewTimeLine()); }

void F_TimeLineDelete(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  if (!args::Resource(g_TimeLines, args[0], "Trying to delete non-existing timeline.")) return;
  args::ReturnFlag(result, DeleteTimeLine(args::Int64(args[0])));
}

void F_TimeLineMomentClear(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The moment number is the second argument. Nothing is returned.
  if (CTimeLine* timeLine = args::Resource(g_TimeLines, args[0])) timeLine->ClearMoment(args::Int(args[1]));
}

void F_TimeLineMomentAdd(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // The flag returned is AddCode's result. An unknown time line leaves result as it was.
  if (CTimeLine* timeLine = args::Resource(g_TimeLines, args[0]))
    args::ReturnFlag(result, timeLine->AddCode(args::Int(args[1]), args::Text(args[2])));
}

}  // namespace

void RegisterTimeLineFunctions() {
  RegisterLookupFunctions<g_TimeLines>("timeline");
  RegisterFunction("timeline_add", F_TimeLineAdd, 0);
  RegisterFunction("timeline_delete", F_TimeLineDelete, 1);
  RegisterFunction("timeline_moment_clear", F_TimeLineMomentClear, 2);
  RegisterFunction("timeline_moment_add", F_TimeLineMomentAdd, 3);
}
