// Named variables with one- and two-dimensional arrays: the global list,
// one list per instance and one per code run for `var` variables.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "code/Variable_Value.h"

class CStream;

// Array indices run from 0 to 31999 in each dimension. One combined index
// addresses an element: [i] is i, [i,j] is i * 32000 + j, so a[i] and
// a[0,i] are the same element and index 0 is the plain value.
constexpr int64_t kArrayDimension = 32000;
constexpr int64_t kMaxCombinedIndex = (kArrayDimension - 1) * kArrayDimension + (kArrayDimension - 1);

struct RVariable {
  int32_t id = 0;
  RValue value;  // the plain value, also element [0] and [0,0]
  // Array storage: row r holds the elements r * 32000 + c. Empty until an
  // element other than [0] is assigned.
  std::vector<std::vector<RValue>> rows;
};

class CVariableList {
public:
  // Variables in the order of their first assignment.
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  const std::vector<RVariable>& items() const { return items_; }

  void Clear();
  // A deep copy of `source` replaces the content.
  void Assign(const CVariableList& source) {
    items_ = source.items_;
    index_ = source.index_;
  }

  // Stores a copy of `value` at the combined index, creating the variable
  // and growing its arrays as needed (new places hold the zero value).
  // False, and nothing changes, for an index outside 0 to kMaxCombinedIndex.
  bool SetValue(int32_t id, int64_t index, const RValue& value);
  // Reads a copy. False when there is nothing to read there, unless unset
  // variables read as 0 (then `out` becomes the zero value); `out` is left
  // unchanged on false.
  bool GetValue(int32_t id, int64_t index, RValue& out) const;

  void SaveToStream(CStream& s) const;
  // Replaces the content with a list read from the stream; a wrong version
  // leaves the list empty and reads nothing more.
  void LoadFromStream(CStream& s);

  // The variable with this id, or nothing.
  const RVariable* Find(int32_t id) const {
    uint32_t slot = static_cast<uint32_t>(id - kUserIdBase);
    if (slot < index_.size()) {
      int32_t at = index_[slot];
      return at ? &items_[static_cast<size_t>(at - 1)] : nullptr;
    }
    return id < kUserIdBase ? FindSlow(id) : nullptr;
  }
  RVariable* Find(int32_t id) { return const_cast<RVariable*>(std::as_const(*this).Find(id)); }
  // The variable with this id, created (holding the zero value) if needed.
  RVariable& FindOrCreate(int32_t id) {
    if (RVariable* v = Find(id)) return *v;
    return Create(id);
  }

  // Reads an element of `v` (which may be absent) into `out`: false when
  // there is none, unless unset variables read as 0; `out` is left
  // unchanged on false.
  static bool ReadElement(const RVariable* v, int64_t index, RValue& out);

  // An element of a variable's arrays by combined index (0 is the plain
  // value); nothing when it does not exist.
  static const RValue* Element(const RVariable& v, int64_t index) {
    if (index == 0) return &v.value;
    if (index < 0) return nullptr;
    // One-dimensional arrays live in row 0.
    if (index < kArrayDimension) {
      if (v.rows.empty() || static_cast<uint64_t>(index) >= v.rows[0].size()) return nullptr;
      return &v.rows[0][static_cast<size_t>(index)];
    }
    uint64_t r = static_cast<uint64_t>(index / kArrayDimension), c = static_cast<uint64_t>(index % kArrayDimension);
    if (r >= v.rows.size() || c >= v.rows[r].size()) return nullptr;
    return &v.rows[r][c];
  }
  // The element, created with the arrays grown as needed. The index must
  // lie within 0 to kMaxCombinedIndex.
  static RValue& ElementForWrite(RVariable& v, int64_t index) {
    if (index == 0) return v.value;
    if (RValue* element = const_cast<RValue*>(Element(v, index))) return *element;
    return GrowForWrite(v, index);
  }

private:
  static RValue& GrowForWrite(RVariable& v, int64_t index);
  // User variables are numbered from this id on; they are found through
  // `index_`, built-in numbers (stored under global. or local.) by search.
  static constexpr int32_t kUserIdBase = 100000;
  const RVariable* FindSlow(int32_t id) const;
  RVariable& Create(int32_t id);

  std::vector<RVariable> items_;
  // For each user variable number (id - 100000): 1 + its place in items_,
  // or 0 when the list does not hold it.
  std::vector<int32_t> index_;
};

constexpr int32_t kVariableListVersion = 440;

// Whether reading a variable that has no value yields 0 (a game setting).
bool UninitializedIsZero();
