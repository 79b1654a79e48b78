#include "run/Event_Main.h"

#include <algorithm>
#include <array>
#include <memory>

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "resources/Object_Event.h"
#include "resources/Object_Main.h"
#include "resources/Resource_Retired.h"
#include "resources/TimeLine_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

namespace {

bool Pending() { return g_PendingChange != kPendingNone; }

// Walks from `object` up its parent chain for the first object with the
// event; the walk stops at an index that names no object and is bounded
// so that a parent cycle cannot hang it.
CEvent* FindAlongChain(int32_t object, int32_t type, int32_t number, int32_t* foundIn) {
  const int32_t limit = g_Objects.Count();
  for (int32_t steps = 0; steps <= limit; ++steps) {
    const CObject* o = g_Objects.Get(object);
    if (!o) return nullptr;
    if (CEvent* e = o->DefinedEvent(type, number)) {
      if (foundIn) *foundIn = object;
      return e;
    }
    object = o->parent;
  }
  return nullptr;
}

// Saves the running-event variables and restores them on the way out.
class CRunningEvent {
public:
  CRunningEvent(int32_t object, int32_t type, int32_t number)
      : type_(g_EventType), number_(g_EventNumber), object_(g_EventObject), code_(g_RunningCode) {
    g_EventObject = object;
    g_EventType = type;
    g_EventNumber = number;
    g_RunningCode = &kRunningEvent;
  }
  ~CRunningEvent() {
    g_EventType = type_;
    g_EventNumber = number_;
    g_EventObject = object_;
    g_RunningCode = code_;
  }
  CRunningEvent(const CRunningEvent&) = delete;
  CRunningEvent& operator=(const CRunningEvent&) = delete;

private:
  int32_t type_, number_, object_;
  const RCodeSite* code_;
};

// One run of an action list. Positions at or past the end end the list;
// kActionStop is such a position and is what exit and a pending room
// change return.
class CActionRun {
public:
  CActionRun(const CEvent& event, CInstance* self, CInstance* other) : event_(event), self_(self), other_(other) {}

  void Run() {
    int64_t i = 0;
    while (!PastEnd(i)) i = RunAt(i);
  }

private:
  bool PastEnd(int64_t i) const { return i < 0 || i >= event_.Count(); }
  CAction& At(int64_t i) const { return *event_.actions[static_cast<size_t>(i)]; }
  bool Is(int64_t i, int32_t kind) const { return !PastEnd(i) && At(i).kind == kind; }

  int64_t RunAt(int64_t i) {
    if (PastEnd(i) || Pending()) return kActionStop;
    CAction& a = At(i);
    int64_t next;
    if (a.kind == ACTION_BEGIN)
      next = Block(i);
    else if (a.kind == ACTION_REPEAT)
      next = Repeat(i);
    else if (a.isQuestion)
      next = Question(i);
    else
      next = Normal(i);
    return Pending() ? kActionStop : next;
  }

  int64_t Skip(int64_t i) const {
    if (PastEnd(i)) return kActionStop;
    const CAction& a = At(i);
    if (a.kind == ACTION_BEGIN) {
      int64_t j = i + 1;
      while (!PastEnd(j) && !Is(j, ACTION_END)) j = Skip(j);
      return j + 1;
    }
    if (a.isQuestion || a.kind == ACTION_REPEAT) return Skip(i + 1);
    return i + 1;
  }

  int64_t Block(int64_t i) {
    int64_t j = i + 1;
    while (!PastEnd(j) && !Is(j, ACTION_END)) j = RunAt(j);
    return j + 1;
  }

  int64_t Normal(int64_t i) {
    g_EventAction = static_cast<int32_t>(i);
    CAction& a = At(i);
    if (a.kind == ACTION_EXIT) return kActionStop;
    if (!a.mayApplyTo || a.appliesTo == kAppliesToSelf) {
      a.Perform(self_, other_);
    } else if (a.appliesTo == kAppliesToOther) {
      a.Perform(other_, self_);
    } else if (a.appliesTo >= 0) {
      // Indexes, not iterators: the list may change under the action.
      const std::vector<CInstance*>& list = g_Room->OfObject(a.appliesTo);
      for (size_t k = 0; k < list.size(); ++k) {
        if (list[k]->marked_deleted) continue;
        a.Perform(list[k], other_);
        if (Pending()) return kActionStop;
      }
    }
    return i + 1;
  }

  bool Answer(CAction& a) {
    if (!a.mayApplyTo || a.appliesTo == kAppliesToSelf) return a.Answer(self_, other_);
    if (a.appliesTo == kAppliesToOther) return a.Answer(other_, self_);
    if (a.appliesTo < 0) return true;
    const std::vector<CInstance*>& list = g_Room->OfObject(a.appliesTo);
    for (size_t k = 0; k < list.size(); ++k) {
      if (list[k]->marked_deleted) continue;
      if (!a.Answer(list[k], other_)) return false;
    }
    return true;
  }

  int64_t Question(int64_t i) {
    g_EventAction = static_cast<int32_t>(i);
    const bool yes = Answer(At(i));
    int64_t r = yes ? RunAt(i + 1) : Skip(i + 1);
    if (Is(r, ACTION_ELSE)) r = yes ? Skip(r + 1) : RunAt(r + 1);
    return r;
  }

  int64_t Repeat(int64_t i) {
    g_EventAction = static_cast<int32_t>(i);
    const int64_t count = At(i).RepeatCount(self_, other_);
    for (int64_t k = 0; k < count; ++k) {
      // Only an exit (or a room change) stops the repetitions: a repeated
      // action that is the last of the list still runs every time.
      if (RunAt(i + 1) >= kActionStop || Pending()) return kActionStop;
    }
    return Skip(i + 1);
  }

  const CEvent& event_;
  CInstance* self_;
  CInstance* other_;
};

// The numbers of each event type that have an object list.
constexpr std::array<int32_t, kEventTypeCount> kListedNumbers = {1, 1, 13, 3, 0, 129, 62, 51, 1, 129, 129};

struct CEventLists {
  std::array<std::vector<std::vector<int32_t>>, kEventTypeCount> objects;
  std::vector<CollisionPair> collisionPairs;
};
// None until the lists are first built. Lists that are replaced stay alive
// until the step is over, so that a dispatch in progress walks the lists as
// they were when it began; the next dispatch sees the change.
std::unique_ptr<CEventLists> g_Lists;

}  // namespace

CEvent* FindEvent(int32_t object, int32_t type, int32_t number, int32_t* foundIn) {
  if (CEvent* e = FindAlongChain(object, type, number, foundIn)) return e;
  if (type != EV_COLLISION || !g_Objects.Exists(number)) return nullptr;
  // A collision event with an ancestor of the other object serves for it,
  // the nearest ancestor first.
  int32_t ancestor = g_Objects.Get(number)->parent;
  for (int32_t steps = 0; steps <= g_Objects.Count(); ++steps) {
    const CObject* a = g_Objects.Get(ancestor);
    if (!a) return nullptr;
    if (CEvent* e = FindAlongChain(object, type, ancestor, foundIn)) return e;
    ancestor = a->parent;
  }
  return nullptr;
}

void RunActionList(const CEvent& event, CInstance* self, CInstance* other) { CActionRun(event, self, other).Run(); }

void PerformEvent(CInstance* self, CInstance* other, int32_t object, int32_t type, int32_t number) {
  if (Pending()) return;
  int32_t foundIn = object;
  CEvent* event = FindEvent(object, type, number, &foundIn);
  if (!event) return;
  CRunningEvent running(foundIn, type, number);
  RunActionList(*event, self, other);
}

void PerformOnInstance(CInstance* instance, CInstance* other, int32_t type, int32_t number) {
  if (instance) PerformEvent(instance, other, instance->object_index, type, number);
}

void PerformForAll(int32_t type, int32_t number) {
  if (Pending()) return;
  const std::vector<CInstance*>& active = g_Room->active;
  const size_t count = active.size();
  for (size_t i = 0; i < count && i < active.size(); ++i) {
    CInstance* instance = active[i];
    if (!instance->marked_deleted) PerformOnInstance(instance, instance, type, number);
  }
}

void BuildEventLists() {
  auto built = std::make_unique<CEventLists>();
  const int32_t objects = g_Objects.Count();
  for (int32_t type = 0; type < kEventTypeCount; ++type) {
    auto& lists = built->objects[static_cast<size_t>(type)];
    lists.assign(static_cast<size_t>(kListedNumbers[static_cast<size_t>(type)]), {});
    for (int32_t o = 0; o < objects; ++o) {
      const CObject* object = g_Objects.Get(o);
      if (!object || !object->HasEventsOfType(type)) continue;
      for (size_t n = 0; n < lists.size(); ++n)
        if (FindAlongChain(o, type, static_cast<int32_t>(n), nullptr)) lists[n].push_back(o);
    }
  }
  for (int32_t a = 0; a < objects; ++a) {
    const CObject* object = g_Objects.Get(a);
    if (!object || !object->HasEventsOfType(EV_COLLISION)) continue;
    for (int32_t b = 0; b < objects; ++b)
      if (g_Objects.Exists(b) && FindEvent(a, EV_COLLISION, b)) built->collisionPairs.push_back({a, b});
  }
  RetireLater(std::move(g_Lists));
  g_Lists = std::move(built);
}

const std::vector<int32_t>& EventObjects(int32_t type, int32_t number) {
  static const std::vector<int32_t> kNone;
  if (!g_Lists || type < 0 || type >= kEventTypeCount) return kNone;
  const auto& lists = g_Lists->objects[static_cast<size_t>(type)];
  if (number < 0 || static_cast<size_t>(number) >= lists.size()) return kNone;
  return lists[static_cast<size_t>(number)];
}

bool AnswersEvent(int32_t object, int32_t type, int32_t number) {
  if (g_Lists && type >= 0 && type < kEventTypeCount) {
    const auto& lists = g_Lists->objects[static_cast<size_t>(type)];
    if (number >= 0 && static_cast<size_t>(number) < lists.size()) {
      const std::vector<int32_t>& list = lists[static_cast<size_t>(number)];
      return std::binary_search(list.begin(), list.end(), object);
    }
  }
  return FindEvent(object, type, number) != nullptr;
}

const std::vector<CollisionPair>& CollisionPairs() {
  static const std::vector<CollisionPair> kNone;
  return g_Lists ? g_Lists->collisionPairs : kNone;
}

void DispatchEvent(int32_t type, int32_t number) {
  for (int32_t object : EventObjects(type, number)) {
    // Looked up each time: an event that (de)activates instances builds the
    // instance lists anew.
    for (size_t k = 0; k < g_Room->ExactlyOf(object).size(); ++k) {
      if (Pending()) return;
      PrefetchAhead(g_Room->ExactlyOf(object), k);
      CInstance* instance = g_Room->ExactlyOf(object)[k];
      if (!instance->marked_deleted) PerformEvent(instance, instance, instance->object_index, type, number);
    }
  }
}

void AdvanceTimeLines() {
  // A game without time lines has no instance to visit.
  if (g_TimeLines.Count() == 0) return;
  const std::vector<CInstance*>& active = g_Room->active;
  for (size_t i = 0; i < active.size(); ++i) {
    PrefetchAhead(active, i);
    CInstance* instance = active[i];
    if (instance->marked_deleted) continue;
    const int32_t index = instance->timeline_index;
    const CTimeLine* timeLine = g_TimeLines.Get(index);
    if (!timeLine) continue;
    const double p = instance->timeline_position;
    const double q = p + instance->timeline_speed;
    instance->timeline_position = q;
    // The moments from p up to q run. Each next one is found by its time,
    // since a moment's code may add or clear moments and so move the others
    // in the list; no more run than were due when the phase began.
    double from = p;
    for (int32_t due = timeLine->FirstAtOrAfter(q) - timeLine->FirstAtOrAfter(p); due > 0; --due) {
      if (Pending()) return;
      // A moment that deleted its own time line ends the run of it; the
      // deleted time line stays alive until the step is over.
      if (g_TimeLines.Get(index) != timeLine) break;
      const int32_t m = timeLine->FirstAtOrAfter(from);
      if (m >= timeLine->Count() || !(timeLine->Time(m) < q)) break;
      const int32_t time = timeLine->Time(m);
      CRunningEvent running(index, kTimeLineEventType, time);
      RunActionList(*timeLine->Event(m), instance, instance);
      from = static_cast<double>(time) + 1;
    }
    if (Pending()) return;
  }
}

namespace {

void F_EventPerform(CInstance* self, CInstance* other, int32_t, RValue&, RValue* args) {
  if (self) PerformEvent(self, other, self->object_index, args::Int(args[0]), args::Int(args[1]));
}
void F_EventPerformObject(CInstance* self, CInstance* other, int32_t, RValue&, RValue* args) {
  PerformEvent(self, other, args::Int(args[0]), args::Int(args[1]), args::Int(args[2]));
}
void F_EventUser(CInstance* self, CInstance* other, int32_t, RValue&, RValue* args) {
  if (self) PerformEvent(self, other, self->object_index, EV_OTHER, 10 + args::Int(args[0]));
}
void F_EventInherited(CInstance* self, CInstance* other, int32_t, RValue&, RValue*) {
  const CObject* object = g_Objects.Get(g_EventObject);
  if (object && g_Objects.Exists(object->parent))
    PerformEvent(self, other, object->parent, g_EventType, g_EventNumber);
}

}  // namespace

void RegisterEventFunctions() {
  RegisterFunction("event_perform", F_EventPerform, 2);
  RegisterFunction("event_perform_object", F_EventPerformObject, 3);
  RegisterFunction("event_user", F_EventUser, 1);
  RegisterFunction("event_inherited", F_EventInherited, 0);
}
