// A grid over the bounding boxes of a list of instances, answering which
// positions of the list have boxes that overlap a box. It keeps a copy of
// each box, so that a query reads only its own compact arrays and never
// the instances themselves. It is valid while the list has not been made
// anew and it knows every box as it is now: boxes that changed since the
// build are taken in from the log of changes into a second grid beside
// the first, and answered from there as well. Its answers may include
// positions whose boxes no longer overlap (the first grid's old copy
// did); the caller walks the answers in list order and compares the boxes
// themselves, so the collisions it finds are exactly those of a walk over
// the whole list.
//
// The cells are hashed into buckets laid out one after the other (a count,
// then a fill, in list order), so that a build allocates nothing once the
// arrays have grown to the room's size, and a box far from all others
// costs no more than any other.
#pragma once

#include <cstdint>
#include <vector>

#include "motion/Motion_Shape.h"

class CBoxIndex {
public:
  // Indexes the boxes of `list` as they are now.
  void Build(const std::vector<CInstance*>& list, uint64_t listGeneration);
  // Forgets what was indexed and keeps the storage for the next build.
  void Forget() { built_ = false; }
  // Still of `list`: built from it, and the lists not made anew.
  bool ValidFor(const std::vector<CInstance*>& list, uint64_t listGeneration) const {
    return built_ && list_ == &list && generation_ == listGeneration;
  }
  // Whether no box changed since the index last knew them all.
  bool Current() const { return epoch_ == g_BoxEpoch; }
  // Takes in the boxes that the log says changed since the index last knew
  // them all; false when it cannot (the log overflowed, or the boxes
  // changed so often that building again is cheaper), and then it must be
  // built anew.
  bool CatchUp(const CBoxChanges& changes);
  // The number of positions indexed; positions from there on were
  // appended since and are not covered.
  size_t Size() const { return boxes_.size(); }
  // Replaces `out` with the indexed positions of `from` or more whose
  // boxes overlap `box` (edges inclusive, as BoxesOverlap compares them),
  // in increasing order.
  void Query(const RRect& box, size_t from, std::vector<uint32_t>& out) const;

private:
  // A box as indexed, with its position in the list.
  struct Entry {
    uint32_t position;
    int32_t left, top, right, bottom;
  };

  static bool Overlaps(const Entry& e, const RRect& box) {
    return !(e.right < box.left || e.left > box.right || e.bottom < box.top || e.top > box.bottom);
  }
  // The cell of a coordinate: cells are a power of two wide, so that this
  // is a shift that rounds down, negative coordinates included.
  int64_t Cell(int64_t v) const { return v >> shift_; }
  size_t Bucket(int64_t cx, int64_t cy) const {
    uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<size_t>(h & mask_);
  }
  // Calls `each(bucket)` for every cell of an entry kept in the grid; false
  // for an entry kept apart instead.
  template <class Each>
  bool ForEachCell(const Entry& e, Each each) const;

  // Counts the builds of every index, so that an instance's stamp names one.
  static uint64_t s_builds;
  uint64_t build_ = 0;
  bool built_ = false;
  const std::vector<CInstance*>* list_ = nullptr;
  uint64_t epoch_ = 0;
  uint64_t generation_ = 0;
  int shift_ = 6;
  uint64_t mask_ = 0;
  // Every box, by position.
  std::vector<Entry> boxes_;
  // Bucket b holds cells_[starts_[b]] up to cells_[starts_[b + 1]], in
  // increasing position.
  std::vector<uint32_t> starts_;
  std::vector<Entry> cells_;
  // Boxes empty or too large for the grid: candidates for every query.
  std::vector<Entry> large_;
  // The boxes that changed since the build, as they are now, in buckets
  // of the same cells (a position that changed again is here more than
  // once, the last time as it is), and those kept apart; the buckets in
  // use, to be emptied at the next build.
  std::vector<std::vector<Entry>> movedCells_;
  std::vector<Entry> movedLarge_;
  std::vector<size_t> movedBuckets_;
  size_t movedCount_ = 0;
};
