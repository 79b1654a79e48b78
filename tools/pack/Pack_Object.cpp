// Objects in project folders: their properties and their events.
#include "Pack_Json.h"

namespace pack {

namespace {

// Indexed by event type number: the position of a name is its type, e.g. "draw" is 8.
constexpr const char* kEventTypes[] = {"create", "destroy", "alarm", "step",  "collision", "keyboard",
                                       "mouse",  "other",   "draw",  "keypress", "keyrelease"};
// The highest type with a name, "keyrelease"; objects hold at most 11 event lists.
constexpr int32_t kLastEventType = 10;
// The index of "collision" in kEventTypes; these events are numbered by another object.
constexpr int32_t kCollision = 4;

}  // namespace

// The value of last_event_type sets how many event lists the object stores: the default 10 gives
// 11 lists, and -1 gives none. It is read before the events so that each event can be checked
// against it. With 7, a "draw" event (type 8) is refused.
void LoadResource(Fields& f, CProjectReader& r, records::ObjectData& out) {
  r.Ref(f, "sprite", kSprites, out.sprite);
  f.Bool("solid", out.solid);
  f.Bool("visible", out.visible);
  f.Int("depth", out.depth);
  f.Bool("persistent", out.persistent);
  r.Ref(f, "parent", kObjects, out.parent);
  r.Ref(f, "mask", kSprites, out.mask);
  // The stored event lists: normally all eleven types.
  int32_t last = kLastEventType;
  f.Int("last_event_type", last);
  if (last < -1 || last > kLastEventType)
    throw PackError(f.Where("last_event_type") + ": expected a number from -1 to 10");
  out.events.assign(static_cast<size_t>(last + 1), {});

  const json* events = f.List("events");
  if (!events) return;
  for (size_t i = 0; i < events->size(); ++i) {
    Fields e((*events)[i], f.Where("events") + "[" + std::to_string(i) + "]");
    if (!e.Has("type")) throw PackError(e.Where() + ": an event needs its \"type\"");
    int32_t type = 0;
    e.Choice("type", type, kEventTypes);
    if (type < 0 || type > kLastEventType) throw PackError(e.Where("type") + ": there is no event type " + std::to_string(type));
    if (type > last)
      throw PackError(e.Where("type") + ": the event type is above the last_event_type " + std::to_string(last));
    records::NumberedEvent event;
    if (const json* n = e.Find("number")) {
      // A collision event is numbered by the other object.
      event.number = type == kCollision ? r.Ref(*n, kObjects, e.Where("number")) : Fields::ToInt(*n, e.Where("number"));
      if (event.number < 0) throw PackError(e.Where("number") + ": an event number is 0 or more");
    }
    std::vector<records::NumberedEvent>& list = out.events[static_cast<size_t>(type)];
    // A second event with the same type and number is refused, so each (type, number) pair appears
    // at most once.
    for (const records::NumberedEvent& other : list)
      if (other.number == event.number)
        throw PackError(e.Where() + ": the " + kEventTypes[type] + " event " + std::to_string(event.number) +
                        " is given twice");
    // The code site is set before the actions load, so code in them is recorded against this
    // object's event.
    r.site.type = type;
    r.site.number = event.number;
    if (const json* actions = e.Find("actions")) event.actions = LoadActions(*actions, e.Where("actions"), r);
    e.Done();
    list.push_back(std::move(event));
  }
}

// Lists past type 10 have no name to save, so the object is refused. last_event_type is written
// only when it differs from the 11 lists LoadResource assumes, so the default round-trips without
// the key.
void SaveResource(json& j, const records::ObjectData& v, CProjectWriter& w, const std::string& base) {
  if (v.events.size() > static_cast<size_t>(kLastEventType) + 1)
    throw PackError("it holds event types above 10, which no object has");
  j["sprite"] = w.Ref(v.sprite, kSprites);
  j["solid"] = v.solid;
  j["visible"] = v.visible;
  j["depth"] = v.depth;
  j["persistent"] = v.persistent;
  j["parent"] = w.Ref(v.parent, kObjects);
  j["mask"] = w.Ref(v.mask, kSprites);
  if (v.events.size() != static_cast<size_t>(kLastEventType) + 1)
    j["last_event_type"] = static_cast<int32_t>(v.events.size()) - 1;
  json events = json::array();
  for (size_t t = 0; t < v.events.size(); ++t) {
    for (const records::NumberedEvent& e : v.events[t]) {
      json entry = json::object();
      entry["type"] = kEventTypes[t];
      entry["number"] = t == kCollision ? w.Ref(e.number, kObjects) : json(e.number);
      // Action files are named after the event, e.g. "step_0" under "objects/" plus the file base.
      entry["actions"] =
          SaveActions(e.actions, w, "objects/" + base, std::string(kEventTypes[t]) + "_" + std::to_string(e.number));
      events.push_back(std::move(entry));
    }
  }
  j["events"] = std::move(events);
}

void ListResource(const records::ObjectData& v, CListing& out) {
  out.Ref("sprite", v.sprite, kSprites);
  out.Bool("solid", v.solid);
  out.Bool("visible", v.visible);
  out.Int("depth", v.depth);
  out.Bool("persistent", v.persistent);
  out.Ref("parent", v.parent, kObjects);
  out.Ref("mask", v.mask, kSprites);
  // Always listed, unlike SaveResource, so the count of stored lists is visible even at its
  // default.
  out.Int("last_event_type", static_cast<int32_t>(v.events.size()) - 1);
  size_t count = 0;
  for (const auto& list : v.events) count += list.size();
  out.Line("events") << count << "\n";
  out.In();
  for (size_t t = 0; t < v.events.size(); ++t) {
    for (const records::NumberedEvent& e : v.events[t]) {
      // Types past the names are still listed as "type N", so a listing never fails on them.
      std::string type = t <= static_cast<size_t>(kLastEventType) ? kEventTypes[t] : "type " + std::to_string(t);
      std::string number = t == kCollision ? out.RefText(e.number, kObjects) : std::to_string(e.number);
      out.Line(type + " " + number) << e.actions.size() << " actions\n";
      out.In();
      ListActions(e.actions, out);
      out.Out();
    }
  }
  out.Out();
}

}  // namespace pack
