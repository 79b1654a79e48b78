// The common shape of every resource kind: one table of slots with a
// parallel list of names. A resource is its index; deleting empties a slot,
// adding appends one, and indices are never reused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline const std::string kUndefinedName = "<undefined>";

template <class T>
class CResourceTable {
public:
  int32_t Count() const { return static_cast<int32_t>(slots_.size()); }
  bool Exists(int64_t index) const { return index >= 0 && index < Count() && slots_[static_cast<size_t>(index)]; }
  // The slot's name, or "<undefined>" when the slot is empty or outside.
  const std::string& Name(int64_t index) const {
    return Exists(index) ? names_[static_cast<size_t>(index)] : kUndefinedName;
  }
  // The lowest index whose slot holds a resource of exactly that name; -1
  // when there is none.
  int32_t Find(std::string_view name) const {
    if (!indexValid_) Reindex();
    auto it = index_.find(std::string(name));
    return it == index_.end() ? -1 : it->second;
  }
  T* Get(int64_t index) const { return Exists(index) ? slots_[static_cast<size_t>(index)].get() : nullptr; }

  void Clear() {
    slots_.clear();
    names_.clear();
    indexValid_ = false;
  }
  // Appends a slot (empty when `resource` is null); returns its index.
  int32_t Append(std::unique_ptr<T> resource, std::string name) {
    slots_.push_back(std::move(resource));
    names_.push_back(slots_.back() ? std::move(name) : std::string());
    indexValid_ = false;
    return Count() - 1;
  }
  // Makes the table `count` slots long, appending empty slots.
  void Resize(int32_t count) {
    slots_.resize(static_cast<size_t>(count));
    names_.resize(static_cast<size_t>(count));
    indexValid_ = false;
  }
  // Puts a resource into an existing slot.
  void Set(int64_t index, std::unique_ptr<T> resource, std::string name) {
    if (index < 0 || index >= Count()) return;
    slots_[static_cast<size_t>(index)] = std::move(resource);
    names_[static_cast<size_t>(index)] = slots_[static_cast<size_t>(index)] ? std::move(name) : std::string();
    indexValid_ = false;
  }
  // Empties a slot; false when it held nothing.
  bool Delete(int64_t index) {
    if (!Exists(index)) return false;
    slots_[static_cast<size_t>(index)].reset();
    names_[static_cast<size_t>(index)].clear();
    indexValid_ = false;
    return true;
  }
  // Empties a slot and hands its resource over; none when it held nothing.
  std::unique_ptr<T> Take(int64_t index) {
    if (!Exists(index)) return nullptr;
    std::unique_ptr<T> taken = std::move(slots_[static_cast<size_t>(index)]);
    names_[static_cast<size_t>(index)].clear();
    indexValid_ = false;
    return taken;
  }
  // Appends a slot holding `resource`, named `prefix` followed by its index
  // ("__newsprite5"); returns the index.
  int32_t AppendNamed(std::unique_ptr<T> resource, const char* prefix) {
    return Append(std::move(resource), prefix + std::to_string(Count()));
  }
  // Removes the last slot again (an addition that failed).
  void RemoveLast() {
    if (slots_.empty()) return;
    slots_.pop_back();
    names_.pop_back();
    indexValid_ = false;
  }
  // The resource in an existing slot, made first (with `make`) when the
  // slot is empty; the slot keeps its name. None for an index outside.
  template <class Make>
  T* GetOrCreate(int64_t index, Make make) {
    if (index < 0 || index >= Count()) return nullptr;
    auto& slot = slots_[static_cast<size_t>(index)];
    if (!slot) slot = make();
    return slot.get();
  }
  void Rename(int64_t index, std::string name) {
    if (!Exists(index)) return;
    names_[static_cast<size_t>(index)] = std::move(name);
    indexValid_ = false;
  }

private:
  void Reindex() const {
    index_.clear();
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i]) index_.emplace(names_[i], static_cast<int32_t>(i));
    indexValid_ = true;
  }

  std::vector<std::unique_ptr<T>> slots_;
  std::vector<std::string> names_;
  mutable std::unordered_map<std::string, int32_t> index_;
  mutable bool indexValid_ = false;
};
