#include "code/Variable_Class.h"

#include "runner/Runner_Global.h"
#include "runner/Support_Stream.h"

bool UninitializedIsZero() { return g_Settings.UninitializedIsZero; }

void CVariableList::Clear() {
  items_.clear();
  items_.shrink_to_fit();
}

const RVariable* CVariableList::Find(int32_t id) const {
  // The most recently created variables are the likeliest to be used.
  for (size_t i = items_.size(); i-- > 0;)
    if (items_[i].id == id) return &items_[i];
  return nullptr;
}

RVariable* CVariableList::FindMutable(int32_t id) { return const_cast<RVariable*>(Find(id)); }

bool CVariableList::SetValue(int32_t id, int64_t index, const RValue& value) {
  if (index < 0 || index > kMaxCombinedIndex) return false;
  RVariable* var = FindMutable(id);
  if (!var) {
    var = &items_.emplace_back();
    var->id = id;
  }
  if (index == 0) {
    var->value = value;
    return true;
  }
  size_t r = static_cast<size_t>(index / kArrayDimension);
  size_t c = static_cast<size_t>(index % kArrayDimension);
  if (var->rows.size() < r + 1) var->rows.resize(r + 1);
  std::vector<RValue>& row = var->rows[r];
  if (row.size() < c + 1) row.resize(c + 1);
  row[c] = value;
  return true;
}

bool CVariableList::GetValue(int32_t id, int64_t index, RValue& out) const {
  if (const RVariable* var = Find(id)) {
    if (index == 0) {
      out = var->value;
      return true;
    }
    if (index > 0) {
      int64_t r = index / kArrayDimension, c = index % kArrayDimension;
      if (r < static_cast<int64_t>(var->rows.size()) && c < static_cast<int64_t>(var->rows[static_cast<size_t>(r)].size())) {
        out = var->rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
        return true;
      }
    }
  }
  if (UninitializedIsZero()) {
    out = RValue();
    return true;
  }
  return false;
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
    RVariable& var = items_.emplace_back();
    var.id = ReadInt(s);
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
