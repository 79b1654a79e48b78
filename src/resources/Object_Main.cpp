/*
 * Keeps the object table and the library initialisation texts. Each object holds one dense list of
 * events per type, whose slots are made only when Event asks for them; DefinedEvent and
 * HasEventsOfType count only events that have actions. ReadObjectSection fills the table from game
 * data, and CompileObjects then prepares every action, with the running-event globals set so that
 * errors name their event. DeleteObject and ClearObjectEvent hand what they remove to RetireLater,
 * so code already running from it can finish. RunLibraryInitCode compiles and runs each stored
 * library text on its own throwaway instance.
 */
#include "resources/Object_Main.h"

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "resources/Resource_Retired.h"
#include "resources/Resource_Section.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

CResourceTable<CObject> g_Objects;
std::vector<std::string> g_LibraryInitCode;

// For example, (3, 0) passes, while (11, 0) and (3, 1 << 20) fail.
bool IsEventIdentity(int64_t type, int64_t number) {
  return type >= 0 && type < kEventTypeCount && number >= 0 && number < kMaxEventNumber;
}

// The list grows only to number + 1: asking for (2, 5) on an empty list makes six slots and fills
// only slot 5. The returned pointer outlives later growth because the slot owns a heap object.
CEvent* CObject::Event(int64_t type, int64_t number) {
  if (!IsEventIdentity(type, number)) return nullptr;
  auto& list = events_[static_cast<size_t>(type)];
  if (static_cast<size_t>(number) >= list.size()) list.resize(static_cast<size_t>(number) + 1);
  auto& slot = list[static_cast<size_t>(number)];
  if (!slot) slot = std::make_unique<CEvent>();
  return slot.get();
}

// Never grows the list or fills a slot, so it can be const; the list's size bounds the number, so
// no upper limit is checked.
CEvent* CObject::DefinedEvent(int64_t type, int64_t number) const {
  if (type < 0 || type >= kEventTypeCount || number < 0) return nullptr;
  const auto& list = events_[static_cast<size_t>(type)];
  if (static_cast<size_t>(number) >= list.size()) return nullptr;
  CEvent* e = list[static_cast<size_t>(number)].get();
  return e && e->Defined() ? e : nullptr;
}

// Null slots count too, so this is the highest number ever asked for plus one, not the number of
// defined events.
int32_t CObject::EventCount(int64_t type) const {
  if (type < 0 || type >= kEventTypeCount) return 0;
  return static_cast<int32_t>(events_[static_cast<size_t>(type)].size());
}

bool CObject::HasEventsOfType(int64_t type) const {
  if (type < 0 || type >= kEventTypeCount) return false;
  // The walk is bounded by the table's size, so a parent cycle in damaged
  // data cannot hang it.
  const CObject* o = this;
  // With N slots in the table, at most N + 1 objects are visited.
  for (int32_t steps = 0; o && steps <= g_Objects.Count(); ++steps) {
    for (const auto& e : o->events_[static_cast<size_t>(type)])
      if (e && e->Defined()) return true;
    o = g_Objects.Get(o->parent);
  }
  return false;
}

// Starts at the parent, so an object is never its own descendant, and a negative `ancestor` never
// matches.
bool CObject::IsDescendantOf(int64_t ancestor) const {
  int64_t b = parent;
  for (int32_t steps = 0; steps <= g_Objects.Count(); ++steps) {
    if (b < 0) return false;
    if (b == ancestor) return true;
    const CObject* o = g_Objects.Get(b);
    if (!o) return false;
    b = o->parent;
  }
  return false;
}

// Null slots are skipped. While checking, every event is still tried and the result is false if
// any of them failed.
bool CObject::Prepare(int32_t objectIndex) {
  bool ok = true;
  for (int32_t type = 0; type < kEventTypeCount; ++type) {
    const auto& list = events_[static_cast<size_t>(type)];
    for (size_t number = 0; number < list.size(); ++number) {
      if (!list[number]) continue;
      g_EventObject = objectIndex;
      g_EventType = type;
      g_EventNumber = static_cast<int32_t>(number);
      if (list[number]->Prepare({RCodeSite::Object, objectIndex, type, g_EventNumber})) continue;
      ok = false;
      if (!g_Error.checking) return false;
    }
  }
  return ok;
}

namespace {

bool ReadObjectRecord(CStream& s, int32_t index, const std::string& name) {
  records::ObjectData data;
  if (!records::ReadObject(s, data)) return false;
  auto object = std::make_unique<CObject>();
  object->sprite = data.sprite;
  object->solid = data.solid;
  object->visible = data.visible;
  object->depth = data.depth;
  object->persistent = data.persistent;
  object->parent = data.parent;
  object->mask = data.mask;
  for (size_t type = 0; type < data.events.size(); ++type) {
    for (const records::NumberedEvent& e : data.events[type]) {
      // Types beyond the ones an object holds are read and dropped.
      if (type >= static_cast<size_t>(kEventTypeCount)) continue;
      // A number outside Event's range fails the whole record, and the object is not stored.
      CEvent* event = object->Event(static_cast<int64_t>(type), e.number);
      if (!event) return false;
      event->Append(e.actions);
    }
  }
  // The slot is filled only once every event has been read.
  g_Objects.Set(index, std::move(object), name);
  return true;
}

}  // namespace

bool ReadObjectSection(CStream& s) {
  g_Objects.Clear();
  return ReadResourceSection(s, format::kObjectSectionVersion, ReadObjectRecord,
                             [](int32_t count) { g_Objects.Resize(count); });
}

int32_t NewObject() { return g_Objects.AppendNamed(std::make_unique<CObject>(), "__newobject"); }

bool DeleteObject(int64_t index) {
  std::unique_ptr<CObject> object = g_Objects.Take(index);
  if (!object) return false;
  // One of its events may be running the code that deletes it.
  RetireLater(std::move(object));
  return true;
}

int32_t ObjectIsAncestor(int64_t index, int64_t other) {
  const CObject* object = g_Objects.Get(index);
  if (!object) return -1;
  int64_t b = object->parent;
  // Bounded by the table's size, so that a parent cycle cannot hang it.
  for (int32_t steps = 0; steps <= g_Objects.Count(); ++steps) {
    // The match is tested before the lookup, so `other` = -1 gives 1 for any chain that ends at
    // -1.
    if (b == other) return 1;
    const CObject* o = g_Objects.Get(b);
    if (!o) return 0;
    b = o->parent;
  }
  return 0;
}

bool AddObjectEventCode(int64_t index, int64_t type, int64_t number, const std::string& code) {
  CObject* object = g_Objects.Get(index);
  CEvent* event = object ? object->Event(type, number) : nullptr;
  return event && event->AddCodeAction(code);
}

bool ClearObjectEvent(int64_t index, int64_t type, int64_t number) {
  const CObject* object = g_Objects.Get(index);
  CEvent* event = object ? object->DefinedEvent(type, number) : nullptr;
  if (!event) return false;
  // The event may be the one running: its actions stay alive until the
  // step is over.
  RetireLater(std::make_unique<std::vector<std::unique_ptr<CAction>>>(std::move(event->actions)));
  // A moved-from vector is valid but unspecified, so it is cleared to make the event certainly
  // empty.
  event->actions.clear();
  return true;
}

bool CompileObjects() {
  bool ok = true;
  for (int32_t i = 0; i < g_Objects.Count(); ++i) {
    CObject* object = g_Objects.Get(i);
    if (!object || object->Prepare(i)) continue;
    ok = false;
    // Without checking, the first object that fails stops the loop; the objects after it stay
    // unprepared.
    if (!g_Error.checking) break;
  }
  return ok;
}

bool ReadLibraryInitSection(CStream& s) {
  g_LibraryInitCode.clear();
  // On a version mismatch the list stays empty and nothing more is read.
  if (ReadInt(s) != format::kLibraryInitVersion) return false;
  int32_t count = ReadInt(s);
  // A count of zero or less reads no texts.
  for (int32_t i = 0; i < count; ++i) g_LibraryInitCode.push_back(ReadString(s));
  return true;
}

void RunLibraryInitCode() {
  for (size_t n = 0; n < g_LibraryInitCode.size(); ++n) {
    const std::string& text = g_LibraryInitCode[n];
    if (text.empty()) continue;
    const RCodeSite site{RCodeSite::Library, static_cast<int32_t>(n)};
    // Keeps the library site as the running code while the text is compiled and run, so errors are
    // located there.
    CRunningCode running(&site);
    CCode code(text, false);
    code.site = site;
    if (!CompileStoredCode(code, kLibraryInitWhat, true)) continue;
    // One instance at position (0, 0) serves as both self and other, and it is destroyed after
    // each text.
    CInstance temporary(0, 0, 0.0, 0.0);
    RValue result;
    ExecuteAndReport(&temporary, &temporary, code, result);
  }
}
