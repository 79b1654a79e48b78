// The instances of a room: the active array in instance order, the
// inactive array, and the lists per object and per ancestor that events
// and the functions taking an object walk. The room owns its instances;
// the arrays and lists point at them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CStream;

class CRoomInstances {
public:
  CRoomInstances();
  ~CRoomInstances();
  CRoomInstances(const CRoomInstances&) = delete;
  CRoomInstances& operator=(const CRoomInstances&) = delete;

  // The active instances in instance order, including those marked for
  // destruction until they are removed.
  std::vector<CInstance*> active;
  // Deactivated instances: no events, no motion, not found.
  std::vector<CInstance*> inactive;

  // The active instances of an object and of its descendants, and of
  // exactly that object; empty for an index that names no object.
  const std::vector<CInstance*>& OfObject(int64_t objectIndex) const { return ListOf(byAncestor_, objectIndex); }
  const std::vector<CInstance*>& ExactlyOf(int64_t objectIndex) const { return ListOf(byObject_, objectIndex); }

  // Appends an instance to the active array and to the lists of its object
  // and of every ancestor.
  CInstance* Append(std::unique_ptr<CInstance> instance);
  // Frees the active instances marked for destruction and rebuilds the
  // lists when any went; true when some were removed.
  bool RemoveMarked();
  // Moves instances between the arrays after their deactivated flags
  // changed: reactivated ones to the end of the active array, newly
  // deactivated ones to the end of the inactive array.
  void ApplyActivation();
  // Sorts the active array by decreasing depth; a stable insertion sort,
  // so that an already sorted array costs one pass.
  void SortByDepth();
  // The per-object and per-ancestor lists from the active array.
  void RebuildLists();
  // Changes each time the lists are made anew (not when appended to), so
  // that positions remembered in them can tell whether they still hold.
  uint64_t ListGeneration() const { return generation_; }
  // Sets the lists as given (tests that build rooms by hand).
  void SetObjectLists(std::vector<std::vector<CInstance*>> lists);

  // The first active instance with this id, marked or not; looks at the
  // two positions where the last lookups found theirs before searching.
  CInstance* FindById(int32_t id);

  // Becomes a copy of `other`: every instance copied with its id.
  void CopyFrom(const CRoomInstances& other);
  void Clear();

  // The active and inactive instance records of a saved game.
  void Write(CStream& s) const;
  void Read(CStream& s);

private:
  // Inline: events and the collision phase look lists up once per instance.
  static const std::vector<CInstance*>& ListOf(const std::vector<std::vector<CInstance*>>& lists, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= lists.size()) return kNoInstances;
    return lists[static_cast<size_t>(index)];
  }
  static const std::vector<CInstance*> kNoInstances;
  void AddToLists(CInstance* instance);

  std::vector<std::unique_ptr<CInstance>> store_;
  std::vector<std::vector<CInstance*>> byObject_;
  std::vector<std::vector<CInstance*>> byAncestor_;
  size_t remembered_[2] = {0, 0};
  uint64_t generation_ = 0;
};

// A hint for a walk over a long list of instances, which lie apart in
// memory: the instance a few places on is fetched into the cache (its
// first two cache lines, where the fields of every step are) while the
// walk is busy with this one. It changes nothing else.
inline void PrefetchAhead(const std::vector<CInstance*>& list, size_t k) {
  constexpr size_t kAhead = 8;
  if (k + kAhead >= list.size()) return;
  const char* p = reinterpret_cast<const char*>(list[k + kAhead]);
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
}

// The instances of the current room as code and events reach them; an
// empty set while no room is entered.
extern CRoomInstances* g_Room;
CRoomInstances& NoRoomInstances();
