#include "motion/Motion_BoxIndex.h"

#include <algorithm>

namespace {

// A box covering more cells than this is kept apart instead of being
// entered in each of them.
constexpr int64_t kMaxCellsPerBox = 16;

}  // namespace

void CBoxIndex::Build(const std::vector<CInstance*>& list, uint64_t listGeneration) {
  built_ = true;
  list_ = &list;
  epoch_ = g_BoxEpoch;
  generation_ = listGeneration;
  size_ = list.size();
  cells_.clear();
  large_.clear();
  // Cells twice the typical box side keep most boxes in one to four cells.
  int64_t extent = 0;
  for (const CInstance* i : list) extent += std::min<int64_t>(int64_t{i->bbox_right} - i->bbox_left + 1, 1 << 16);
  cell_ = std::clamp<int64_t>(list.empty() ? 64 : 2 * extent / static_cast<int64_t>(list.size()), 8, 1 << 16);
  for (size_t k = 0; k < list.size(); ++k) {
    const RRect box = BoxOf(*list[k]);
    const int64_t x0 = Cell(box.left), x1 = Cell(box.right), y0 = Cell(box.top), y1 = Cell(box.bottom);
    if (box.Empty() || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerBox) {
      large_.push_back(static_cast<uint32_t>(k));
      continue;
    }
    for (int64_t cy = y0; cy <= y1; ++cy)
      for (int64_t cx = x0; cx <= x1; ++cx) cells_[Key(cx, cy)].push_back(static_cast<uint32_t>(k));
  }
}

void CBoxIndex::Query(const RRect& box, size_t from, std::vector<uint32_t>& out) const {
  out.clear();
  for (uint32_t k : large_)
    if (k >= from) out.push_back(k);
  const int64_t x0 = Cell(box.left), x1 = Cell(box.right), y0 = Cell(box.top), y1 = Cell(box.bottom);
  if (box.Empty() || (x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(cells_.size())) {
    // A box wider than the indexed area: every cell is a candidate.
    for (const auto& [key, positions] : cells_)
      for (uint32_t k : positions)
        if (k >= from) out.push_back(k);
  } else {
    for (int64_t cy = y0; cy <= y1; ++cy)
      for (int64_t cx = x0; cx <= x1; ++cx) {
        auto it = cells_.find(Key(cx, cy));
        if (it == cells_.end()) continue;
        for (uint32_t k : it->second)
          if (k >= from) out.push_back(k);
      }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}
