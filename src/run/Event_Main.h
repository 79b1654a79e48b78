// Performing events: finding the event an object answers (with parent
// inheritance), running its action list with blocks, else, repeat, exit
// and questions, and the per-event object lists that the step dispatches
// over.
#pragma once

#include <cstdint>
#include <vector>

class CEvent;
class CInstance;

// The position that ends an action list at once.
constexpr int32_t kActionStop = 10000000;

// The event (type, number) of object `object` or its nearest ancestor that
// has actions for it; for collisions the other object's ancestors are
// tried after it. `foundIn` receives the object where it was found.
CEvent* FindEvent(int32_t object, int32_t type, int32_t number, int32_t* foundIn = nullptr);

// Runs event (type, number) of `object` on (self, other): nothing while a
// room change is pending or when there is no such event. The running-event
// variables name it while it runs and are restored afterwards.
void PerformEvent(CInstance* self, CInstance* other, int32_t object, int32_t type, int32_t number);
// The same with the instance's own object; nothing for no instance.
void PerformOnInstance(CInstance* instance, CInstance* other, int32_t type, int32_t number);
// The event on every instance of the current room, each as its own other,
// counting the instances once at the start.
void PerformForAll(int32_t type, int32_t number);

// Runs an action list from its first action on (self, other).
void RunActionList(const CEvent& event, CInstance* self, CInstance* other);

// The objects that answer event (type, number), in increasing order; empty
// for numbers without a list. The list stays as it is, and alive, until
// the next step begins, even when the lists are built anew meanwhile.
const std::vector<int32_t>& EventObjects(int32_t type, int32_t number);
// Whether `object` answers event (type, number): from the lists when they
// are built and have one for the event, else by walking the parents.
bool AnswersEvent(int32_t object, int32_t type, int32_t number);
// The pairs (a, b) where object a has a collision event with object b, by
// a and then b.
struct CollisionPair {
  int32_t object;
  int32_t other;
};
const std::vector<CollisionPair>& CollisionPairs();
// Builds the lists again after objects' events or parents changed; the
// next dispatch sees the change, one in progress goes on with the lists it
// began with.
void BuildEventLists();
// Every event of the list's objects on each not-deleted instance of
// exactly that object, as self and other.
void DispatchEvent(int32_t type, int32_t number);

// Advances the time line of every instance that runs one, running the
// moments passed.
void AdvanceTimeLines();

// Registers event_perform, event_perform_object, event_user and
// event_inherited.
void RegisterEventFunctions();
