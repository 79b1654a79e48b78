// Objects, the templates of instances: sprite, mask, depth, parent, flags
// and the events that make instances behave; the object table and the
// library initialisation code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/Object_Event.h"
#include "resources/Resource_Table.h"

class CStream;

// Event types.
enum EventType : int32_t {
  EV_CREATE = 0,
  EV_DESTROY = 1,
  EV_ALARM = 2,
  EV_STEP = 3,
  EV_COLLISION = 4,
  EV_KEYBOARD = 5,
  EV_MOUSE = 6,
  EV_OTHER = 7,
  EV_DRAW = 8,
  EV_KEYPRESS = 9,
  EV_KEYRELEASE = 10,
};
constexpr int32_t kEventTypeCount = 11;
// Event numbers index dense lists; a number this large in game data is
// corrupt rather than a list to grow to.
constexpr int32_t kMaxEventNumber = 1 << 20;

class CObject {
public:
  int32_t sprite = -1;
  bool solid = false;
  bool visible = true;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -1;
  int32_t mask = -1;

  // The event (type, number), made (with the list grown to reach it) when
  // missing; none for a type outside 0 to 10 or a number outside 0 to
  // kMaxEventNumber - 1.
  CEvent* Event(int64_t type, int64_t number);
  // The event when it has at least one action; none otherwise.
  CEvent* DefinedEvent(int64_t type, int64_t number) const;
  // The length of the list of a type.
  int32_t EventCount(int64_t type) const;
  // Some event of the type has actions, here or in an ancestor.
  bool HasEventsOfType(int64_t type) const;
  // `ancestor` is met walking up the parent chain from this object.
  bool IsDescendantOf(int64_t ancestor) const;
  // Prepares every action of every event in type and number order; the
  // running-event globals name each action first.
  bool Prepare(int32_t objectIndex);

private:
  // Empty events are held as nothing until something asks for them.
  std::array<std::vector<std::unique_ptr<CEvent>>, kEventTypeCount> events_;
};

extern CResourceTable<CObject> g_Objects;

// The object section of the game data.
bool ReadObjectSection(CStream& s);
// A new default object named "__newobject" followed by its index.
int32_t NewObject();
// Empties the object's slot; false when it held none. Instances of the
// object live on without events; an event of it that is running finishes.
bool DeleteObject(int64_t index);
// Whether `other` is met walking up from object `index`: its parent, the
// parent's parent and so on, up to and including the first index that
// names no object (so -1 ends every chain). 1 or 0; -1 when `index` names
// no object.
int32_t ObjectIsAncestor(int64_t index, int64_t other);
// Appends a code action to event (type, number) of the object, making the
// event when needed, and prepares it. A code action that does not compile
// is reported and not kept. False when the object is missing, the event
// cannot exist, or the code does not compile.
bool AddObjectEventCode(int64_t index, int64_t type, int64_t number, const std::string& code);
// Whether the object could hold event (type, number): the type is 0 to 10
// and the number 0 to kMaxEventNumber - 1.
bool IsEventIdentity(int64_t type, int64_t number);
// Removes every action of the event when it has any (an action that is
// running finishes); false when it had none.
bool ClearObjectEvent(int64_t index, int64_t type, int64_t number);
// What a compile error of the library initialization code names.
inline constexpr const char* kLibraryInitWhat = "library initialization code";

// Prepares the actions of every object; the first failure stops.
bool CompileObjects();

// One program text per action library the game uses, run at every game
// start, in stored order.
extern std::vector<std::string> g_LibraryInitCode;

bool ReadLibraryInitSection(CStream& s);
// Compiles and runs each text with a temporary instance; a text that does
// not compile is reported and the next one runs.
void RunLibraryInitCode();
