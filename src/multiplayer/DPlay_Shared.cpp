#include "multiplayer/DPlay_Shared.h"

namespace dplay {

RValue CSharedData::Get(int64_t index) const {
  if (!InRange(index) || static_cast<size_t>(index) >= values_.size()) return RValue(0.0);
  return values_[static_cast<size_t>(index)];
}

void CSharedData::Set(int64_t index, const RValue& value) {
  if (!InRange(index)) return;
  const size_t i = static_cast<size_t>(index);
  if (i >= values_.size()) values_.resize(i + 1);
  values_[i] = value;
}

}  // namespace dplay
