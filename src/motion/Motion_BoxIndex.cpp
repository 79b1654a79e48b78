#include "motion/Motion_BoxIndex.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// A box covering more cells than this is kept apart instead of being
// entered in each of them.
constexpr int64_t kMaxCellsPerBox = 16;

}  // namespace

template <class Each>
bool CBoxIndex::ForEachCell(const Entry& e, Each each) const {
  if (e.left > e.right || e.top > e.bottom) return false;
  const int64_t x0 = Cell(e.left), x1 = Cell(e.right), y0 = Cell(e.top), y1 = Cell(e.bottom);
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerBox) return false;
  for (int64_t cy = y0; cy <= y1; ++cy)
    for (int64_t cx = x0; cx <= x1; ++cx) each(Bucket(cx, cy));
  return true;
}

uint64_t CBoxIndex::s_builds = 0;

void CBoxIndex::Build(const std::vector<CInstance*>& list, uint64_t listGeneration) {
  built_ = true;
  build_ = ++s_builds;
  list_ = &list;
  epoch_ = g_BoxEpoch;
  generation_ = listGeneration;
  for (size_t b : movedBuckets_) movedCells_[b].clear();
  movedBuckets_.clear();
  movedLarge_.clear();
  movedCount_ = 0;
  // The one pass over the instances themselves, which also stamps each
  // with its place in this build.
  boxes_.resize(list.size());
  int64_t extent = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    PrefetchAhead(list, k);
    CInstance& i = *list[k];
    i.grid_build = build_;
    i.grid_position = k;
    boxes_[k] = {static_cast<uint32_t>(k), i.bbox_left, i.bbox_top, i.bbox_right, i.bbox_bottom};
    extent += std::min<int64_t>(int64_t{i.bbox_right} - i.bbox_left + 1, 1 << 16);
  }
  // Cells about four times the typical box side keep most boxes in one or
  // two cells, and the grid small enough to stay in the cache.
  const int64_t side =
      std::clamp<int64_t>(list.empty() ? 64 : 4 * extent / static_cast<int64_t>(list.size()), 8, 1 << 16);
  shift_ = std::bit_width(static_cast<uint64_t>(side - 1));
  size_t buckets = 16;
  while (buckets < list.size()) buckets *= 2;
  mask_ = buckets - 1;
  // Count the entries of each bucket, turn the counts into starts, fill
  // (which moves each start to its bucket's end), and shift the starts back.
  large_.clear();
  starts_.assign(buckets + 1, 0);
  for (const Entry& e : boxes_)
    if (!ForEachCell(e, [&](size_t b) { ++starts_[b]; })) large_.push_back(e);
  uint32_t total = 0;
  for (size_t b = 0; b < buckets; ++b) {
    const uint32_t count = starts_[b];
    starts_[b] = total;
    total += count;
  }
  cells_.resize(total);
  for (const Entry& e : boxes_) ForEachCell(e, [&](size_t b) { cells_[starts_[b]++] = e; });
  std::copy_backward(starts_.begin(), starts_.end() - 1, starts_.end());
  starts_[0] = 0;
}

bool CBoxIndex::CatchUp(const CBoxChanges& changes) {
  if (!built_ || changes.overflowed) return false;
  for (const CBoxChanges::Entry& change : changes.entries) {
    // Only an instance this build stamped and that still stands at its
    // place in the list is one of the indexed; the list holds it, so it
    // exists.
    if (change.gridBuild != build_ || change.gridPosition >= boxes_.size() ||
        (*list_)[change.gridPosition] != change.instance)
      continue;
    const CInstance& i = *change.instance;
    Entry& e = boxes_[change.gridPosition];
    e = {e.position, i.bbox_left, i.bbox_top, i.bbox_right, i.bbox_bottom};
    if (movedCells_.size() <= mask_) movedCells_.resize(mask_ + 1);
    const bool inGrid = ForEachCell(e, [&](size_t b) {
      if (movedCells_[b].empty()) movedBuckets_.push_back(b);
      movedCells_[b].push_back(e);
    });
    if (!inGrid) movedLarge_.push_back(e);
    // Past this many the old copies cost the queries more than a build.
    if (++movedCount_ > 4 * boxes_.size() + 64) return false;
  }
  epoch_ = g_BoxEpoch;
  return true;
}

void CBoxIndex::Query(const RRect& box, size_t from, std::vector<uint32_t>& out) const {
  out.clear();
  // The cells to look in, from the box brought into the range the indexed
  // boxes lie in; the boxes are compared as they are.
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
  const int64_t x0 = Cell(std::clamp(box.left, kLow, kHigh)), x1 = Cell(std::clamp(box.right, kLow, kHigh));
  const int64_t y0 = Cell(std::clamp(box.top, kLow, kHigh)), y1 = Cell(std::clamp(box.bottom, kLow, kHigh));
  if (box.Empty() || (x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(mask_ + 1)) {
    // A box wider than the grid: a walk over every box is as quick.
    for (size_t k = from; k < boxes_.size(); ++k)
      if (Overlaps(boxes_[k], box)) out.push_back(static_cast<uint32_t>(k));
    return;
  }
  for (const Entry& e : large_)
    if (e.position >= from && Overlaps(e, box)) out.push_back(e.position);
  for (const Entry& e : movedLarge_)
    if (e.position >= from && Overlaps(e, box)) out.push_back(e.position);
  for (int64_t cy = y0; cy <= y1; ++cy)
    for (int64_t cx = x0; cx <= x1; ++cx) {
      const size_t b = Bucket(cx, cy);
      for (uint32_t j = starts_[b]; j < starts_[b + 1]; ++j) {
        const Entry& e = cells_[j];
        if (e.position >= from && Overlaps(e, box)) out.push_back(e.position);
      }
      if (movedCount_ > 0)
        for (const Entry& e : movedCells_[b])
          if (e.position >= from && Overlaps(e, box)) out.push_back(e.position);
    }
  // A box in several cells, or cells sharing a bucket, give a position
  // more than once; the apart boxes come first.
  if (out.size() > 1) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}
