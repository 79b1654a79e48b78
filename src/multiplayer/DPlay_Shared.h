// The shared data of a session: values by index 0 to 1000000 that any
// player writes for everyone; an entry never written reads as the real 0.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Variable_Value.h"

namespace dplay {

constexpr int64_t kMaxDataIndex = 1000000;

class CSharedData {
public:
  static bool InRange(int64_t index) { return index >= 0 && index <= kMaxDataIndex; }
  // The real 0 outside the range and for entries never written.
  RValue Get(int64_t index) const;
  // Grows the table as far as the index; nothing outside the range.
  void Set(int64_t index, const RValue& value);
  void Clear() { values_.clear(); }

private:
  std::vector<RValue> values_;
};

}  // namespace dplay
