#include "code/Variable_Class.h"

#include "runner/Runner_Global.h"
#include "runner/Support_Stream.h"

bool UninitializedIsZero() { return g_Settings.UninitializedIsZero; }

void CVariableList::Clear() {
  items_.clear();
  items_.shrink_to_fit();
  index_.clear();
  index_.shrink_to_fit();
}

const RVariable* CVariableList::FindSlow(int32_t id) const {
  // The most recently created variables are the likeliest to be used.
  for (size_t i = items_.size(); i-- > 0;)
    if (items_[i].id == id) return &items_[i];
  return nullptr;
}

RVariable& CVariableList::Create(int32_t id) {
  RVariable& v = items_.emplace_back();
  v.id = id;
  if (id >= kUserIdBase) {
    size_t slot = static_cast<size_t>(id - kUserIdBase);
    if (slot >= index_.size()) index_.resize(slot + 1, 0);
    index_[slot] = static_cast<int32_t>(items_.size());
  }
  return v;
}

RValue& CVariableList::GrowForWrite(RVariable& v, int64_t index) {
  size_t r = static_cast<size_t>(index / kArrayDimension);
  size_t c = static_cast<size_t>(index % kArrayDimension);
  if (v.rows.size() < r + 1) v.rows.resize(r + 1);
  std::vector<RValue>& row = v.rows[r];
  if (row.size() < c + 1) row.resize(c + 1);
  return row[c];
}

bool CVariableList::SetValue(int32_t id, int64_t index, const RValue& value) {
  if (index < 0 || index > kMaxCombinedIndex) return false;
  ElementForWrite(FindOrCreate(id), index) = value;
  return true;
}

bool CVariableList::ReadElement(const RVariable* v, int64_t index, RValue& out) {
  if (v) {
    if (const RValue* element = Element(*v, index)) {
      out = *element;
      return true;
    }
  }
  if (UninitializedIsZero()) {
    out = RValue();
    return true;
  }
  return false;
}

bool CVariableList::GetValue(int32_t id, int64_t index, RValue& out) const {
  return ReadElement(Find(id), index, out);
}

void CVariableList::SaveToStream(CStream& s) const {
  WriteInt(s, kVariableListVersion);
  WriteInt(s, count());
  for (const RVariable& var : items_) {
    WriteInt(s, var.id);
    WriteValue(s, var.value);
    WriteInt(s, static_cast<int32_t>(var.rows.size()));
    for (const std::vector<RValue>& row : var.rows) {
      WriteInt(s, static_cast<int32_t>(row.size()));
      for (const RValue& v : row) WriteValue(s, v);
    }
  }
}

namespace {
// A stored count that the rest of the stream cannot hold (each item takes
// at least `minBytes`) is corrupt: refuse it before allocating for it.
size_t CheckedCount(CStream& s, int32_t count, size_t minBytes) {
  if (count <= 0) return 0;
  if (static_cast<uint64_t>(count) * minBytes > s.Remaining()) throw EStreamError("Stream read error");
  return static_cast<size_t>(count);
}
// kind, real and the length of the text.
constexpr size_t kMinValueBytes = 4 + 8 + 4;
}  // namespace

void CVariableList::LoadFromStream(CStream& s) {
  Clear();
  if (ReadInt(s) != kVariableListVersion) return;
  size_t count = CheckedCount(s, ReadInt(s), 4 + kMinValueBytes + 4);
  items_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // A repeated id (only in damaged data) is found at its last entry, as
    // a search from the last entry to the first would find it.
    RVariable& var = Create(ReadInt(s));
    var.value = ReadValue(s);
    size_t rows = CheckedCount(s, ReadInt(s), 4);
    var.rows.resize(rows);
    for (std::vector<RValue>& row : var.rows) {
      size_t n = CheckedCount(s, ReadInt(s), kMinValueBytes);
      row.reserve(n);
      for (size_t k = 0; k < n; ++k) row.push_back(ReadValue(s));
    }
  }
}
