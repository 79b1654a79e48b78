// A grid over the bounding boxes of a list of instances, answering which
// positions of the list may overlap a box. It only narrows a search: the
// caller still compares the boxes themselves, in list order, so the
// answers are exactly those of a walk over the whole list. It is valid
// while no box has changed and the list has not been made anew.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "motion/Motion_Shape.h"

class CBoxIndex {
public:
  // Indexes the boxes of `list` as they are now.
  void Build(const std::vector<CInstance*>& list, uint64_t listGeneration);
  // Still true of `list`: built from it, no box changed since, and the
  // lists not made anew.
  bool ValidFor(const std::vector<CInstance*>& list, uint64_t listGeneration) const {
    return built_ && list_ == &list && epoch_ == g_BoxEpoch && generation_ == listGeneration;
  }
  // The number of positions indexed; positions from there on were
  // appended since and are not covered.
  size_t Size() const { return size_; }
  // Replaces `out` with the indexed positions of `from` or more whose
  // boxes may overlap `box`, in increasing order.
  void Query(const RRect& box, size_t from, std::vector<uint32_t>& out) const;

private:
  int64_t Cell(int64_t v) const { return v >= 0 ? v / cell_ : -((-v + cell_ - 1) / cell_); }
  static uint64_t Key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint64_t>(static_cast<uint32_t>(cy));
  }

  bool built_ = false;
  const std::vector<CInstance*>* list_ = nullptr;
  uint64_t epoch_ = 0;
  uint64_t generation_ = 0;
  size_t size_ = 0;
  int64_t cell_ = 64;
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
  // Boxes too large for the grid: candidates for every query.
  std::vector<uint32_t> large_;
};
