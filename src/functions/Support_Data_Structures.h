// The six containers behind the ds_ functions (stacks, queues, lists, maps,
// priority queues and grids), the handle tables that give them out, and
// the element comparison that every search and ordering of theirs uses.
//
// Elements are values of either kind. Two reals compare equal when they
// differ by at most the precision (ds_set_precision); two strings compare
// by their bytes; a real is below every string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "code/Variable_Value.h"
#include "runner/Support_Number.h"

// --- Element comparison ---

constexpr double kDefaultPrecision = 0.00000001;

// The precision of real comparisons: its absolute value is kept. With
// precision 0 two reals are equal when they differ by at most
// max(min(|a|, |b|) * 1e-12, 1e-12).
void SetPrecision(double precision);
double Precision();

// -1, 0 or 1 as a is less than, equal to or greater than b. Reals that are
// identical are always equal and an infinity equals only itself; NaN equals
// NaN and sorts above every other real (and below the strings).
int CompareValues(const RValue& a, const RValue& b);

// An exact total order of values: reals by value with NaN last, then
// strings by bytes. The comparison above agrees with it in one way that the
// fast searches below rely on: for any value e, the values that compare
// greater than e are a final segment of this order, and those that compare
// less are an initial segment.
bool KeyLess(const RValue& a, const RValue& b);

// --- Sorting ---

// The insertion sort of ds_list_sort: ascending moves each element left
// past every element that compares greater (equal elements keep their
// order); descending moves it past every element that compares smaller or
// equal. SortValues gives exactly the order of InsertionSortValues, also
// where the tolerance of the comparison makes it non-transitive, in
// O(n log n) expected time: the elements are inserted one by one into a
// balanced tree by position, and the place where the insertion sort stops
// is found by descending through the subtree extremes of KeyLess.
void SortValues(std::vector<RValue>& items, bool ascending);
void InsertionSortValues(std::vector<RValue>& items, bool ascending);

// --- Containers ---

// A sequence kept in blocks of a bounded size, so that inserting or
// erasing in the middle moves one block, not the whole sequence, while
// reaching an element by position stays cheap.
template <typename T>
class CBlockArray {
public:
  size_t Size() const { return size_; }
  // Changes with every insertion, erasure and clearing.
  uint64_t Version() const { return version_; }
  T& operator[](size_t pos) {
    const size_t b = BlockOf(pos);
    return blocks_[b][pos - starts_[b]];
  }
  const T& operator[](size_t pos) const {
    const size_t b = BlockOf(pos);
    return blocks_[b][pos - starts_[b]];
  }
  void Insert(size_t pos, T value);
  void Erase(size_t pos);

  // The first position whose element fails `holds`, for a predicate that
  // holds for an initial run of the elements and fails for the rest.
  template <typename Pred>
  size_t PartitionPoint(Pred holds) const {
    size_t lo = 0;
    size_t hi = blocks_.size();
    while (lo < hi) {  // the first block whose last element fails
      const size_t mid = lo + (hi - lo) / 2;
      if (holds(blocks_[mid].back())) lo = mid + 1;
      else hi = mid;
    }
    if (lo == blocks_.size()) return size_;
    const std::vector<T>& block = blocks_[lo];
    return starts_[lo] + static_cast<size_t>(std::partition_point(block.begin(), block.end(), holds) - block.begin());
  }

  // Reads elements by position for a search that probes positions near
  // each other in turn: the block of the last probe is kept, so that most
  // probes index it directly. Valid while the array does not change.
  class Reader {
  public:
    explicit Reader(const CBlockArray& array) : array_(array) {}
    const T& operator[](size_t pos) {
      // Positions before the block wrap around to large offsets.
      if (pos - first_ >= count_) Load(pos);
      return data_[pos - first_];
    }

  private:
    void Load(size_t pos) {
      const size_t b = array_.BlockOf(pos);
      first_ = array_.starts_[b];
      count_ = array_.blocks_[b].size();
      data_ = array_.blocks_[b].data();
    }
    const CBlockArray& array_;
    const T* data_ = nullptr;
    size_t first_ = 0;
    size_t count_ = 0;
  };
  void Clear() {
    blocks_.clear();
    starts_.clear();
    size_ = 0;
    ++version_;
  }

private:
  static constexpr size_t kBlockSize = 512;
  // The block holding position pos, or the last block for pos == size.
  size_t BlockOf(size_t pos) const;
  void RenumberFrom(size_t block);
  // Joins block and its successor when they fit into one block.
  void MergeIfFits(size_t block);

  std::vector<std::vector<T>> blocks_;
  std::vector<size_t> starts_;  // the position of each block's first element
  size_t size_ = 0;
  uint64_t version_ = 0;
  mutable size_t hint_ = 0;     // the block BlockOf found last
};

class CDS_Stack {
public:
  std::vector<RValue> items;  // the top is the last
};

// The elements are items[head] (the oldest) to the end; the front part is
// dropped once it is both past 16 elements and longer than half the array.
class CDS_Queue {
public:
  size_t Size() const { return items.size() - head; }
  void Clear() {
    items.clear();
    head = 0;
  }
  void Enqueue(const RValue& v) { items.push_back(v); }
  std::optional<RValue> Dequeue();

  std::vector<RValue> items;
  size_t head = 0;
};

class CDS_List {
public:
  // The first position whose element compares equal to v, or -1.
  int64_t FindIndex(const RValue& v) const;
  std::vector<RValue> items;
};

// Keys in order of the element comparison, equal keys in the order they
// were added. Searches bisect down to ranges of 8 entries and then scan.
//
// Where keys within the comparison's tolerance of each other were added
// out of their exact order, that probe sequence decides what a search
// finds. While the keys stand in the exact order of KeyLess, the entries
// that compare less than any value are an initial run of them, so every
// search finds the same place and the map uses a plain two-level one. The
// map counts the neighbours out of that order to know which case holds: as
// it goes through Add, Erase and Clear, and all over again after any other
// change to the entries.
class CDS_Map {
public:
  struct REntry {
    RValue key;
    RValue value;
  };
  size_t Size() const { return entries.Size(); }
  // Inserts after every key that compares less or equal.
  void Add(const RValue& key, const RValue& value);
  void Erase(size_t at);
  void Clear() {
    entries.Clear();
    index_ = RIndex{};
  }
  // The first key that compares equal.
  std::optional<size_t> Find(const RValue& key) const;
  // The entry Find gives for the plain real `key`, or null.
  REntry* FindEntry(double key);
  // The first position whose key is not less than key, and the first
  // position after the run of keys less than or equal to it.
  size_t LowerBound(const RValue& key) const;
  size_t UpperBound(const RValue& key) const;

  CBlockArray<REntry> entries;

private:
  // Whether the keys at i and i + 1 stand against the exact order.
  bool Descends(size_t i) const { return KeyLess(entries[i + 1].key, entries[i].key); }
  // Whether the keys stand in the exact order, counted again when the
  // entries changed other than through this map.
  bool InOrder() const;
  mutable size_t descents_ = 0;     // the neighbours whose keys stand against it
  mutable uint64_t counted_ = 0;    // the entries' version that count is for

  // A hash index of the exact keys, for a map that is searched more than
  // it changes. It holds the keys that Find answers with their own entry
  // when asked for exactly that key: while the keys stand in their exact
  // order, a key whose left neighbour does not compare equal to it is the
  // first key that compares equal to it. Any other key, and any search for
  // a key that is in no entry exactly, goes to the bisection. The index is
  // built after enough searches since the entries or the precision last
  // changed that its cost is spread over them, and is only used for the
  // version of the entries and the precision it was built for.
  struct RSlot;
  // The index's slot of `key` (an RValue, or a double for a plain real),
  // or null when the index does not answer.
  template <typename Key>
  const RSlot* IndexedSlot(const Key& key) const;
  // Find without the index.
  std::optional<size_t> Bisect(const RValue& key) const;
  void BuildIndex() const;
  struct RSlot {
    const REntry* entry = nullptr;
    size_t pos = 0;
  };
  struct RIndex {
    std::vector<RSlot> slots;  // open addressing, a power of two long
    uint64_t version = ~uint64_t{0};  // the entries' version it is for
    double precision = -1;
    uint64_t searched = ~uint64_t{0};  // the version `searches` counts for
    size_t searches = 0;
    RIndex() = default;
    // The slots point into the entries of their own map: a copy starts
    // without them.
    RIndex(const RIndex&) {}
    RIndex& operator=(const RIndex&) {
      *this = RIndex{};
      return *this;
    }
    RIndex& operator=(RIndex&&) = default;
  };
  mutable RIndex index_;
};

// Entries in the order they were added, except that removing one moves the
// last entry into its place. The extremes are those of a pass in array
// order that keeps the first entry whose priority compares strictly less
// (or greater) than the best so far.
//
// Two indexes make that pass cheap without changing its answer. A segment
// tree holds the KeyLess extremes of every range of entries. While no two
// different priorities lie within the tolerance of each other (the sorted
// priorities tell), the comparison is exact and the pass ends at the first
// entry of least (greatest) key, which is the root of the tree. Otherwise
// the pass jumps through the tree from one improvement to the next,
// skipping the entries in between, and finishes entry by entry once it has
// made many jumps.
class CDS_Priority {
public:
  size_t Size() const { return values_.size(); }
  void Clear();
  void Add(const RValue& value, const RValue& priority);
  // The first entry whose value compares equal.
  std::optional<size_t> FindValue(const RValue& value) const;
  void SetPriority(size_t entry, const RValue& priority);
  // Removes the entry, moving the last entry into its place.
  void Remove(size_t entry);
  std::optional<size_t> MinEntry() { return Extreme(false); }
  std::optional<size_t> MaxEntry() { return Extreme(true); }
  const RValue& Value(size_t entry) const { return values_[entry]; }
  const RValue& Priority(size_t entry) const { return priorities_[entry]; }

  // The same extremes by the plain pass over every entry, for the tests.
  std::optional<size_t> LinearExtreme(bool max) const;

private:
  struct RKeyLess {
    bool operator()(const RValue& a, const RValue& b) const { return KeyLess(a, b); }
  };
  using CSorted = std::multiset<RValue, RKeyLess>;

  std::optional<size_t> Extreme(bool max);
  // The first entry at or after `from` whose priority compares less (or
  // greater, for max) than `bound`.
  std::optional<size_t> FirstBeyond(size_t node, size_t first, size_t last, size_t from, const RValue& bound,
                                    bool max) const;
  // Continues the pass from entry `best` at entry `from`, one by one.
  size_t LinearFrom(size_t best, size_t from, bool max) const;
  void Update(size_t entry);
  void Rebuild();
  // The sorted priorities and how many neighbours among them differ but
  // compare equal.
  bool Close(const RValue& a, const RValue& b) const { return KeyLess(a, b) && CompareValues(a, b) == 0; }
  void Track(const RValue& priority);
  void Untrack(const RValue& priority);
  void Recount();

  std::vector<RValue> values_;
  std::vector<RValue> priorities_;
  // The segment tree: node 1 is the root, the leaves start at leaves_; a
  // node holds the entry of least and of greatest key in its range (the
  // first such entry), -1 for none.
  size_t leaves_ = 0;
  std::vector<int32_t> low_;
  std::vector<int32_t> high_;
  CSorted sorted_;
  size_t closePairs_ = 0;
  double countedPrecision_ = kDefaultPrecision;
};

// width columns of height cells; cell (x, y) is cells[x * height + y].
class CDS_Grid {
public:
  CDS_Grid(int32_t w, int32_t h) : width(w), height(h), cells(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
  RValue& At(int32_t x, int32_t y) { return cells[static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y)]; }
  bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Keeps the cells that stay inside; new cells are zero values.
  void Resize(int32_t w, int32_t h);

  int32_t width;
  int32_t height;
  std::vector<RValue> cells;
};

// The most cells a grid may have (about 1.6 GB of values); larger grids are
// refused.
constexpr int64_t kMaxGridCells = int64_t{1} << 26;

// --- Handles ---

// The structures of one kind. A new structure takes the lowest free slot;
// its handle is the slot's index.
template <typename T>
class CDS_Table {
public:
  template <typename... Args>
  int32_t Create(Args&&... args) {
    Forget();
    auto structure = std::make_unique<T>(std::forward<Args>(args)...);
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i]) {
        slots_[i] = std::move(structure);
        return static_cast<int32_t>(i);
      }
    }
    slots_.push_back(std::move(structure));
    return static_cast<int32_t>(slots_.size() - 1);
  }
  T* Get(int64_t handle) const {
    return handle >= 0 && static_cast<uint64_t>(handle) < slots_.size() ? slots_[static_cast<size_t>(handle)].get()
                                                                         : nullptr;
  }
  // Get for a handle given as a real, rounded. Loops ask for the same
  // handle again and again: the last one asked for is remembered.
  T* GetByReal(double handle) const {
    if (handle == lastHandle_) return last_;
    last_ = Get(RoundToInt(handle));
    lastHandle_ = handle;
    return last_;
  }
  bool Destroy(int64_t handle) {
    if (!Get(handle)) return false;
    Forget();
    slots_[static_cast<size_t>(handle)].reset();
    return true;
  }
  void Clear() {
    Forget();
    slots_.clear();
  }

private:
  void Forget() { lastHandle_ = std::numeric_limits<double>::quiet_NaN(); }

  std::vector<std::unique_ptr<T>> slots_;
  // No handle equals NaN.
  mutable double lastHandle_ = std::numeric_limits<double>::quiet_NaN();
  mutable T* last_ = nullptr;
};

// Every structure of the program, by kind.
struct CDataStructures {
  CDS_Table<CDS_Stack> stacks;
  CDS_Table<CDS_Queue> queues;
  CDS_Table<CDS_List> lists;
  CDS_Table<CDS_Map> maps;
  CDS_Table<CDS_Priority> priorities;
  CDS_Table<CDS_Grid> grids;
};
extern CDataStructures g_DataStructures;

// Destroys every structure and puts the precision back to its start.
void ClearDataStructures();

// --- CBlockArray ---

template <typename T>
size_t CBlockArray<T>::BlockOf(size_t pos) const {
  // Searches probe one block many times in a row: try the last one found.
  const size_t n = starts_.size();
  if (hint_ < n && starts_[hint_] <= pos && (hint_ + 1 == n || pos < starts_[hint_ + 1])) return hint_;
  // The last block that starts at or before pos.
  auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
  hint_ = static_cast<size_t>(it - starts_.begin()) - 1;
  return hint_;
}

template <typename T>
void CBlockArray<T>::RenumberFrom(size_t block) {
  for (size_t b = block; b < blocks_.size(); ++b) starts_[b] = b == 0 ? 0 : starts_[b - 1] + blocks_[b - 1].size();
}

template <typename T>
void CBlockArray<T>::Insert(size_t pos, T value) {
  if (blocks_.empty()) {
    blocks_.emplace_back();
    blocks_.back().reserve(kBlockSize);
    starts_.push_back(0);
  }
  const size_t b = pos == size_ ? blocks_.size() - 1 : BlockOf(pos);
  std::vector<T>& block = blocks_[b];
  block.insert(block.begin() + static_cast<std::ptrdiff_t>(pos - starts_[b]), std::move(value));
  ++size_;
  ++version_;
  if (block.size() >= 2 * kBlockSize) {
    // Split the full block in two halves.
    std::vector<T> upper;
    upper.reserve(2 * kBlockSize);
    upper.insert(upper.end(), std::make_move_iterator(block.begin() + kBlockSize),
                 std::make_move_iterator(block.end()));
    block.erase(block.begin() + kBlockSize, block.end());
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, 0);
  }
  RenumberFrom(b + 1);
}

template <typename T>
void CBlockArray<T>::MergeIfFits(size_t block) {
  if (block + 1 >= blocks_.size() || blocks_[block].size() + blocks_[block + 1].size() > kBlockSize) return;
  std::vector<T>& next = blocks_[block + 1];
  blocks_[block].insert(blocks_[block].end(), std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1);
  starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(block) + 1);
}

template <typename T>
void CBlockArray<T>::Erase(size_t pos) {
  const size_t b = BlockOf(pos);
  std::vector<T>& block = blocks_[b];
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(pos - starts_[b]));
  --size_;
  ++version_;
  // Neighbouring blocks that fit into one are joined, so that the number of
  // blocks stays in proportion to the size however the erasing goes.
  if (block.empty()) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
  } else {
    MergeIfFits(b);
  }
  if (b > 0) MergeIfFits(b - 1);
  RenumberFrom(b > 0 ? b - 1 : 0);
}
