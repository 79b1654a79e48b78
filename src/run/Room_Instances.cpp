/*
 * Keeps the current room's instances. store_ owns them through unique_ptr, while active, inactive
 * and the per-object and per-ancestor lists hold raw pointers into it. Append adds an instance to
 * the store, to active and to the lists. RemoveMarked and ApplyActivation drop or move pointers
 * and then rebuild the lists from active, taking a new generation number so that positions
 * remembered elsewhere can tell the lists were remade. FindById searches active with a two-slot
 * cache of recent positions, and Write and Read handle active and then inactive records.
 */
#include "run/Room_Instances.h"

#include <algorithm>
#include <unordered_set>

#include "resources/Object_Main.h"
#include "run/Instance_Class.h"
#include "runner/Support_Stream.h"

// A static empty set: g_Room starts out pointing here, so code that goes through g_Room has an
// object to use while no room is entered.
CRoomInstances& NoRoomInstances() {
  static CRoomInstances none;
  return none;
}

CRoomInstances* g_Room = &NoRoomInstances();

namespace {

// Generations are unique across rooms.
uint64_t NextGeneration() {
  // One counter shared by every room, so a generation seen in one room never turns up again in
  // another.
  static uint64_t last = 0;
  return ++last;
}

}  // namespace

CRoomInstances::CRoomInstances() = default;
CRoomInstances::~CRoomInstances() = default;

const std::vector<CInstance*> CRoomInstances::kNoInstances;

void CRoomInstances::AddToLists(CInstance* instance) {
  // The lists grow to the current object count here, so an instance of an object added after the
  // last rebuild still finds its slot.
  const size_t objects = static_cast<size_t>(g_Objects.Count());
  if (byObject_.size() < objects) byObject_.resize(objects);
  if (byAncestor_.size() < objects) byAncestor_.resize(objects);
  const int32_t index = instance->object_index;
  // An instance whose object index is out of range stays in active (Append has put it there) but
  // joins no list.
  if (index < 0 || static_cast<size_t>(index) >= objects) return;
  byObject_[static_cast<size_t>(index)].push_back(instance);
  byAncestor_[static_cast<size_t>(index)].push_back(instance);
  // The walk is bounded so that a parent cycle cannot hang it.
  const CObject* o = g_Objects.Get(index);
  for (size_t steps = 0; o && steps < objects; ++steps) {
    const int32_t parent = o->parent;
    // The walk goes up through the parents and puts the instance in each ancestor's list; it stops
    // at a parent that is out of range or equal to the instance's own object.
    if (parent < 0 || static_cast<size_t>(parent) >= objects || parent == index) break;
    byAncestor_[static_cast<size_t>(parent)].push_back(instance);
    o = g_Objects.Get(parent);
  }
}

// The room takes ownership. The returned pointer stays valid when store_ grows, because only the
// unique_ptrs move; it is freed by RemoveMarked or Clear.
CInstance* CRoomInstances::Append(std::unique_ptr<CInstance> instance) {
  CInstance* p = instance.get();
  store_.push_back(std::move(instance));
  active.push_back(p);
  AddToLists(p);
  return p;
}

bool CRoomInstances::RemoveMarked() {
  // Only active instances are considered, so a marked instance in inactive stays. The removed
  // pointers are collected first so that the matching store_ entries can be freed afterwards.
  std::unordered_set<CInstance*> removed;
  std::erase_if(active, [&](CInstance* i) {
    if (!i->marked_deleted) return false;
    removed.insert(i);
    return true;
  });
  // With nothing marked, the lists and the generation are left as they were.
  if (removed.empty()) return false;
  std::erase_if(store_, [&](const std::unique_ptr<CInstance>& i) { return removed.count(i.get()) != 0; });
  RebuildLists();
  return true;
}

void CRoomInstances::ApplyActivation() {
  bool moved = false;
  std::vector<CInstance*> stillInactive;
  // Reactivated instances go to the end of active in the order they had in inactive.
  for (CInstance* i : inactive) {
    if (i->deactivated) {
      stillInactive.push_back(i);
    } else {
      active.push_back(i);
      moved = true;
    }
  }
  inactive = std::move(stillInactive);
  // This second pass cannot move back what the first pass just reactivated, because those
  // instances have deactivated false.
  std::erase_if(active, [&](CInstance* i) {
    if (!i->deactivated) return false;
    inactive.push_back(i);
    moved = true;
    return true;
  });
  if (moved) RebuildLists();
}

void CRoomInstances::SortByDepth() {
  // Strict < keeps equal depths in their current order. For example, depths [0, 5] become [5, 0],
  // while [5, 5] stays as it is.
  for (size_t i = 1; i < active.size(); ++i) {
    CInstance* p = active[i];
    size_t j = i;
    while (j > 0 && active[j - 1]->depth < p->depth) {
      active[j] = active[j - 1];
      --j;
    }
    active[j] = p;
  }
}

void CRoomInstances::RebuildLists() {
  generation_ = NextGeneration();
  // assign empties every list and sizes both tables to the current object count before active is
  // walked.
  byObject_.assign(static_cast<size_t>(g_Objects.Count()), {});
  byAncestor_.assign(static_cast<size_t>(g_Objects.Count()), {});
  for (CInstance* i : active) AddToLists(i);
}

void CRoomInstances::SetObjectLists(std::vector<std::vector<CInstance*>> lists) {
  generation_ = NextGeneration();
  // The same lists go into both tables, so OfObject and ExactlyOf agree for hand-built rooms.
  byObject_ = lists;
  byAncestor_ = std::move(lists);
}

CInstance* CRoomInstances::FindById(int32_t id) {
  // A remembered position may be out of range or hold another instance now, so both the bound and
  // the id are checked.
  for (size_t r : remembered_)
    if (r < active.size() && active[r]->id == id) return active[r];
  // The search runs from the end. A hit goes into slot 0, and the former slot 0 moves to slot 1.
  for (size_t i = active.size(); i-- > 0;) {
    if (active[i]->id == id) {
      remembered_[1] = remembered_[0];
      remembered_[0] = i;
      return active[i];
    }
  }
  // Inactive instances are never searched, so a deactivated id gives null.
  return nullptr;
}

void CRoomInstances::CopyFrom(const CRoomInstances& other) {
  // Without this guard, Clear would destroy the source before it is copied.
  if (&other == this) return;
  Clear();
  // Active copies go through Append so that the lists are built; inactive copies only go into
  // store_ and inactive.
  for (const CInstance* i : other.active) Append(std::make_unique<CInstance>(*i));
  for (const CInstance* i : other.inactive) {
    store_.push_back(std::make_unique<CInstance>(*i));
    inactive.push_back(store_.back().get());
  }
}

void CRoomInstances::Clear() {
  generation_ = NextGeneration();
  active.clear();
  inactive.clear();
  byObject_.clear();
  byAncestor_.clear();
  store_.clear();
  remembered_[0] = remembered_[1] = 0;
}

void CRoomInstances::Write(CStream& s) const {
  // The layout is the active count and its records, then the inactive count and its records; Read
  // takes them back in the same order.
  for (const std::vector<CInstance*>* list : {&active, &inactive}) {
    WriteInt(s, static_cast<int32_t>(list->size()));
    for (const CInstance* i : *list) i->Write(s);
  }
}

void CRoomInstances::Read(CStream& s) {
  Clear();
  for (std::vector<CInstance*>* list : {&active, &inactive}) {
    int32_t count = ReadInt(s);
    // Each record takes well over a hundred bytes: a count the rest of the
    // stream cannot hold is damage, not a reason to allocate.
    if (count < 0 || static_cast<uint64_t>(count) > s.Remaining() / 100) throw EStreamError("Stream read error");
    for (int32_t k = 0; k < count; ++k) {
      // If Read throws, the unique_ptr frees the partial record and the room keeps only what was
      // fully read before it.
      auto instance = std::make_unique<CInstance>();
      instance->Read(s);
      list->push_back(instance.get());
      store_.push_back(std::move(instance));
    }
  }
  // The lists come from active alone, as everywhere else.
  RebuildLists();
}
