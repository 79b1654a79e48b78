// The instances that an object argument of a function stands for: -1 self,
// -2 other, -3 all, an object index with its descendants, or an instance
// id; those marked deleted never match.
#pragma once

#include <vector>

#include "run/Instance_Class.h"
#include "run/Room_Instances.h"

constexpr int64_t kOwnerSelf = -1;
constexpr int64_t kOwnerOther = -2;
constexpr int64_t kOwnerAll = -3;
constexpr int64_t kNoInstance = -4;
constexpr int64_t kFirstInstanceId = 100000;

// Passes each match to `visit` until it returns false.
template <class Visit>
void ForEachMatching(CInstance* self, CInstance* other, int64_t which, Visit visit) {
  auto one = [&](CInstance* i) {
    if (i && !i->marked_deleted) visit(i);
  };
  if (which == kOwnerSelf) return one(self);
  if (which == kOwnerOther) return one(other);
  if (which >= kFirstInstanceId) return one(g_Room->FindById(static_cast<int32_t>(which)));
  if (which != kOwnerAll && which < 0) return;
  // Indexes, not iterators: what `visit` does may add to the list.
  const std::vector<CInstance*>& list = which == kOwnerAll ? g_Room->active : g_Room->OfObject(which);
  for (size_t k = 0; k < list.size(); ++k) {
    CInstance* i = list[k];
    if (!i->marked_deleted && !visit(i)) return;
  }
}
