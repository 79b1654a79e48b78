#include "functions/Support_Data_Structures.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

CDataStructures g_DataStructures;

namespace {
double g_precision = kDefaultPrecision;
}  // namespace

void SetPrecision(double precision) { g_precision = std::fabs(precision); }
double Precision() { return g_precision; }

void ClearDataStructures() {
  g_DataStructures = CDataStructures{};
  g_precision = kDefaultPrecision;
}

// --- Element comparison ---

namespace {

// The comparison, inline for the map searches that make it many times.
[[gnu::always_inline]] inline int Compare(const RValue& a, const RValue& b) {
  // The frequent case first: two reals further apart than a positive
  // precision. A finite difference means both are finite.
  if (a.kind == VALUE_REAL && b.kind == VALUE_REAL && g_precision > 0) {
    const double d = a.real - b.real;
    if (std::isfinite(d) && std::fabs(d) > g_precision) return d < 0 ? -1 : 1;
  }
  if (a.kind == VALUE_STRING || b.kind == VALUE_STRING) {
    if (a.kind != b.kind) return a.kind == VALUE_STRING ? 1 : -1;
    const int c = a.str.View().compare(b.str.View());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  const double x = a.real;
  const double y = b.real;
  if (x == y) return 0;
  const bool xNaN = std::isnan(x);
  const bool yNaN = std::isnan(y);
  if (xNaN || yNaN) return xNaN == yNaN ? 0 : xNaN ? 1 : -1;
  // An infinity is no nearer to anything by a relative tolerance.
  if (!std::isinf(x) && !std::isinf(y)) {
    const double tolerance =
        g_precision > 0 ? g_precision : std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
    if (std::fabs(x - y) <= tolerance) return 0;
  }
  return x < y ? -1 : 1;
}

}  // namespace

int CompareValues(const RValue& a, const RValue& b) { return Compare(a, b); }

bool KeyLess(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return a.kind == VALUE_REAL;
  if (a.kind == VALUE_STRING) return a.str.View() < b.str.View();
  if (std::isnan(a.real)) return false;
  return std::isnan(b.real) || a.real < b.real;
}

// --- Sorting ---

namespace {

// Whether the insertion sort moves `item` left past `previous`.
bool Moves(const RValue& previous, const RValue& item, bool ascending) {
  const int c = CompareValues(previous, item);
  return ascending ? c > 0 : c <= 0;
}

// The list as the insertion sort builds it, held in a treap by position:
// element i of the input is node i. Each node knows its subtree's size and
// the elements of least and greatest key in it.
class CInsertionTree {
public:
  explicit CInsertionTree(const std::vector<RValue>& items) : items_(items), nodes_(items.size()) {
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    for (RNode& n : nodes_) {
      // splitmix64: priorities of our own, so that sorting draws nothing
      // from the game's random generator.
      seed += 0x9e3779b97f4a7c15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      n.priority = static_cast<uint32_t>(z ^ (z >> 31));
    }
  }

  void Insert(int32_t element, bool ascending) {
    RNode& n = nodes_[static_cast<size_t>(element)];
    n.low = n.high = element;
    const int32_t position = StopPosition(items_[static_cast<size_t>(element)], ascending);
    int32_t left = -1;
    int32_t right = -1;
    Split(root_, position, left, right);
    root_ = Merge(Merge(left, element), right);
  }

  // The elements in list order.
  void Order(std::vector<int32_t>& out) const {
    std::vector<int32_t> stack;
    int32_t t = root_;
    while (t >= 0 || !stack.empty()) {
      while (t >= 0) {
        stack.push_back(t);
        t = nodes_[static_cast<size_t>(t)].left;
      }
      t = stack.back();
      stack.pop_back();
      out.push_back(t);
      t = nodes_[static_cast<size_t>(t)].right;
    }
  }

private:
  struct RNode {
    int32_t left = -1;
    int32_t right = -1;
    int32_t size = 1;
    int32_t low = -1;
    int32_t high = -1;
    uint32_t priority = 0;
  };

  int32_t Size(int32_t t) const { return t < 0 ? 0 : nodes_[static_cast<size_t>(t)].size; }
  const RValue& Item(int32_t element) const { return items_[static_cast<size_t>(element)]; }

  void Pull(int32_t t) {
    RNode& n = nodes_[static_cast<size_t>(t)];
    n.size = 1 + Size(n.left) + Size(n.right);
    n.low = n.high = t;
    for (int32_t child : {n.left, n.right}) {
      if (child < 0) continue;
      const RNode& c = nodes_[static_cast<size_t>(child)];
      if (KeyLess(Item(c.low), Item(n.low))) n.low = c.low;
      if (KeyLess(Item(n.high), Item(c.high))) n.high = c.high;
    }
  }

  // The first k elements of t go to `left`, the rest to `right`.
  void Split(int32_t t, int32_t k, int32_t& left, int32_t& right) {
    if (t < 0) {
      left = right = -1;
      return;
    }
    RNode& n = nodes_[static_cast<size_t>(t)];
    if (Size(n.left) < k) {
      Split(n.right, k - Size(n.left) - 1, n.right, right);
      left = t;
    } else {
      Split(n.left, k, left, n.left);
      right = t;
    }
    Pull(t);
  }

  int32_t Merge(int32_t a, int32_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    RNode& na = nodes_[static_cast<size_t>(a)];
    RNode& nb = nodes_[static_cast<size_t>(b)];
    if (na.priority > nb.priority) {
      na.right = Merge(na.right, b);
      Pull(a);
      return a;
    }
    nb.left = Merge(a, nb.left);
    Pull(b);
    return b;
  }

  // Where the insertion sort would leave `item`: just after the rightmost
  // element it does not move past, or at the front. The elements it stops
  // at (not greater than the item, or greater for descending) form an
  // initial (final) segment of the key order, so a subtree holds one
  // exactly when its least (greatest) key is one.
  int32_t StopPosition(const RValue& item, bool ascending) const {
    auto stops = [&](int32_t element) { return !Moves(Item(element), item, ascending); };
    auto holds = [&](int32_t t) {
      return t >= 0 && stops(ascending ? nodes_[static_cast<size_t>(t)].low : nodes_[static_cast<size_t>(t)].high);
    };
    if (!holds(root_)) return 0;
    int32_t t = root_;
    int32_t offset = 0;
    for (;;) {
      const RNode& n = nodes_[static_cast<size_t>(t)];
      if (holds(n.right)) {
        offset += Size(n.left) + 1;
        t = n.right;
      } else if (stops(t)) {
        return offset + Size(n.left) + 1;
      } else {
        t = n.left;  // holds(n.left) is certain here
      }
    }
  }

  const std::vector<RValue>& items_;
  std::vector<RNode> nodes_;
  int32_t root_ = -1;
};

constexpr size_t kSmallSort = 32;

}  // namespace

void InsertionSortValues(std::vector<RValue>& items, bool ascending) {
  for (size_t i = 1; i < items.size(); ++i) {
    RValue item = std::move(items[i]);
    size_t j = i;
    for (; j > 0 && Moves(items[j - 1], item, ascending); --j) items[j] = std::move(items[j - 1]);
    items[j] = std::move(item);
  }
}

void SortValues(std::vector<RValue>& items, bool ascending) {
  if (items.size() <= kSmallSort) {
    InsertionSortValues(items, ascending);
    return;
  }
  std::vector<int32_t> order;
  order.reserve(items.size());
  {
    CInsertionTree tree(items);
    for (size_t i = 0; i < items.size(); ++i) tree.Insert(static_cast<int32_t>(i), ascending);
    tree.Order(order);
  }
  std::vector<RValue> sorted;
  sorted.reserve(items.size());
  for (int32_t element : order) sorted.push_back(std::move(items[static_cast<size_t>(element)]));
  items = std::move(sorted);
}

// --- Queues and lists ---

std::optional<RValue> CDS_Queue::Dequeue() {
  if (head >= items.size()) return std::nullopt;
  RValue v = std::move(items[head]);
  ++head;
  if (head > 16 && head > items.size() / 2) {
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
  }
  return v;
}

int64_t CDS_List::FindIndex(const RValue& v) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (CompareValues(items[i], v) == 0) return static_cast<int64_t>(i);
  return -1;
}

// --- Maps ---

namespace {
// Bisection stops at ranges of this many entries, which are scanned.
constexpr size_t kScanRange = 8;
}  // namespace

size_t CDS_Map::LowerBound(const RValue& key) const {
  if (InOrder()) return entries.PartitionPoint([&key](const REntry& e) { return Compare(e.key, key) < 0; });
  CBlockArray<REntry>::Reader at(entries);
  size_t lo = 0;
  size_t hi = entries.Size();
  while (hi - lo > kScanRange) {
    const size_t mid = lo + (hi - lo) / 2;
    if (Compare(at[mid].key, key) < 0) lo = mid + 1;
    else hi = mid;
  }
  while (lo < hi && Compare(at[lo].key, key) < 0) ++lo;
  return lo;
}

size_t CDS_Map::UpperBound(const RValue& key) const {
  if (InOrder()) return entries.PartitionPoint([&key](const REntry& e) { return Compare(e.key, key) <= 0; });
  CBlockArray<REntry>::Reader at(entries);
  size_t lo = 0;
  size_t hi = entries.Size();
  while (hi - lo > kScanRange) {
    const size_t mid = lo + (hi - lo) / 2;
    if (Compare(at[mid].key, key) <= 0) lo = mid + 1;
    else hi = mid;
  }
  while (lo < hi && Compare(at[lo].key, key) <= 0) ++lo;
  return lo;
}

bool CDS_Map::InOrder() const {
  if (counted_ != entries.Version()) {
    descents_ = 0;
    CBlockArray<REntry>::Reader at(entries);
    for (size_t i = 1; i < entries.Size(); ++i) descents_ += KeyLess(at[i].key, at[i - 1].key);
    counted_ = entries.Version();
  }
  return descents_ == 0;
}

void CDS_Map::Add(const RValue& key, const RValue& value) {
  const size_t at = UpperBound(key);  // brings the count up to date
  // The new entry comes between the neighbours at - 1 and at.
  if (at > 0 && at < entries.Size()) descents_ -= Descends(at - 1);
  entries.Insert(at, REntry{key, value});
  if (at > 0) descents_ += Descends(at - 1);
  if (at + 1 < entries.Size()) descents_ += Descends(at);
  counted_ = entries.Version();
}

void CDS_Map::Erase(size_t at) {
  InOrder();  // brings the count up to date
  if (at > 0) descents_ -= Descends(at - 1);
  if (at + 1 < entries.Size()) descents_ -= Descends(at);
  entries.Erase(at);
  if (at > 0 && at < entries.Size()) descents_ += Descends(at - 1);
  counted_ = entries.Version();
}

namespace {

// The hash of a key for the index: equal reals (0 and -0 too) and equal
// texts hash alike.
inline size_t KeyHash(double key) {
  const double x = key == 0 ? 0.0 : key;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits ^= bits >> 33;
  bits *= 0xff51afd7ed558ccdull;
  bits ^= bits >> 33;
  return static_cast<size_t>(bits);
}
inline size_t KeyHash(const RValue& key) {
  if (key.kind == VALUE_STRING) return std::hash<std::string_view>{}(key.str.View());
  return KeyHash(key.real);
}

inline bool SameKey(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  return a.kind == VALUE_STRING ? a.str.View() == b.str.View() : a.real == b.real;
}
inline bool SameKey(const RValue& a, double b) { return a.kind == VALUE_REAL && a.real == b; }

}  // namespace

void CDS_Map::BuildIndex() const {
  index_.version = entries.Version();
  index_.precision = g_precision;
  index_.searches = 0;
  std::vector<RSlot>& slots = index_.slots;
  slots.clear();
  const size_t n = entries.Size();
  if (!InOrder() || n == 0) return;
  size_t capacity = 16;
  while (capacity < n + n / 2) capacity *= 2;
  slots.assign(capacity, RSlot{});
  const size_t mask = capacity - 1;
  CBlockArray<REntry>::Reader at(entries);
  const REntry* previous = nullptr;
  for (size_t j = 0; j < n; ++j) {
    const REntry& e = at[j];
    const bool first = !previous || Compare(previous->key, e.key) != 0;
    previous = &e;
    // NaN equals no key exactly; its searches take the bisection.
    if (!first || (e.key.kind == VALUE_REAL && std::isnan(e.key.real))) continue;
    size_t i = KeyHash(e.key) & mask;
    while (slots[i].entry) i = (i + 1) & mask;
    slots[i] = RSlot{&e, j};
  }
}

template <typename Key>
const CDS_Map::RSlot* CDS_Map::IndexedSlot(const Key& key) const {
  const uint64_t version = entries.Version();
  if (index_.version != version || index_.precision != g_precision) {
    if (index_.searched != version) {
      index_.searched = version;
      index_.searches = 0;
    }
    if (++index_.searches < std::max<size_t>(16, entries.Size() / 8)) return nullptr;
    BuildIndex();
  }
  const std::vector<RSlot>& slots = index_.slots;
  if (slots.empty()) return nullptr;
  const size_t mask = slots.size() - 1;
  for (size_t i = KeyHash(key) & mask;; i = (i + 1) & mask) {
    const RSlot& slot = slots[i];
    if (!slot.entry) return nullptr;
    if (SameKey(slot.entry->key, key)) return &slot;
  }
}

std::optional<size_t> CDS_Map::Find(const RValue& key) const {
  if (const RSlot* hit = IndexedSlot(key)) return hit->pos;
  return Bisect(key);
}

CDS_Map::REntry* CDS_Map::FindEntry(double key) {
  // The index points at the entries of this map, which is not const here.
  if (const RSlot* hit = IndexedSlot(key)) return const_cast<REntry*>(hit->entry);
  const std::optional<size_t> at = Bisect(RValue(key));
  return at ? &entries[*at] : nullptr;
}

std::optional<size_t> CDS_Map::Bisect(const RValue& key) const {
  const size_t at = LowerBound(key);
  if (at < entries.Size() && Compare(entries[at].key, key) == 0) return at;
  return std::nullopt;
}

// --- Priority queues ---

void CDS_Priority::Clear() {
  values_.clear();
  priorities_.clear();
  sorted_.clear();
  closePairs_ = 0;
  Rebuild();
}

void CDS_Priority::Add(const RValue& value, const RValue& priority) {
  values_.push_back(value);
  priorities_.push_back(priority);
  Track(priority);
  if (values_.size() > leaves_) Rebuild();
  else Update(values_.size() - 1);
}

std::optional<size_t> CDS_Priority::FindValue(const RValue& value) const {
  for (size_t i = 0; i < values_.size(); ++i)
    if (CompareValues(values_[i], value) == 0) return i;
  return std::nullopt;
}

void CDS_Priority::SetPriority(size_t entry, const RValue& priority) {
  Untrack(priorities_[entry]);
  priorities_[entry] = priority;
  Track(priority);
  Update(entry);
}

void CDS_Priority::Remove(size_t entry) {
  Untrack(priorities_[entry]);
  const size_t last = values_.size() - 1;
  if (entry != last) {
    values_[entry] = std::move(values_[last]);
    priorities_[entry] = std::move(priorities_[last]);
  }
  values_.pop_back();
  priorities_.pop_back();
  Update(entry);
  if (entry != last) Update(last);
}

std::optional<size_t> CDS_Priority::LinearExtreme(bool max) const {
  if (values_.empty()) return std::nullopt;
  return LinearFrom(0, 1, max);
}

size_t CDS_Priority::LinearFrom(size_t best, size_t from, bool max) const {
  for (size_t i = from; i < priorities_.size(); ++i) {
    const int c = CompareValues(priorities_[i], priorities_[best]);
    if (max ? c > 0 : c < 0) best = i;
  }
  return best;
}

std::optional<size_t> CDS_Priority::Extreme(bool max) {
  if (values_.empty()) return std::nullopt;
  if (countedPrecision_ != Precision()) Recount();
  if (closePairs_ == 0) return static_cast<size_t>(max ? high_[1] : low_[1]);
  // Jump from improvement to improvement; a long chain of them (priorities
  // falling entry by entry) is walked plainly.
  constexpr int kMaxJumps = 32;
  size_t best = 0;
  for (int jump = 0; jump < kMaxJumps; ++jump) {
    std::optional<size_t> next = FirstBeyond(1, 0, leaves_ - 1, best + 1, priorities_[best], max);
    if (!next) return best;
    best = *next;
  }
  return LinearFrom(best, best + 1, max);
}

std::optional<size_t> CDS_Priority::FirstBeyond(size_t node, size_t first, size_t last, size_t from,
                                                const RValue& bound, bool max) const {
  if (last < from) return std::nullopt;
  const int32_t candidate = max ? high_[node] : low_[node];
  if (candidate < 0) return std::nullopt;
  // The priorities beyond the bound are an initial (final) segment of the
  // key order: the range holds one exactly when its extreme is one.
  const int c = CompareValues(priorities_[static_cast<size_t>(candidate)], bound);
  if (max ? c <= 0 : c >= 0) return std::nullopt;
  if (first == last) return first;
  const size_t middle = first + (last - first) / 2;
  if (std::optional<size_t> hit = FirstBeyond(2 * node, first, middle, from, bound, max)) return hit;
  return FirstBeyond(2 * node + 1, middle + 1, last, from, bound, max);
}

void CDS_Priority::Update(size_t entry) {
  size_t node = leaves_ + entry;
  const int32_t self = entry < values_.size() ? static_cast<int32_t>(entry) : -1;
  low_[node] = high_[node] = self;
  for (node /= 2; node >= 1; node /= 2) {
    const size_t l = 2 * node;
    const size_t r = l + 1;
    // Ties go to the left child: the first entry of the extreme key.
    auto pick = [&](int32_t a, int32_t b, bool max) {
      if (a < 0) return b;
      if (b < 0) return a;
      const RValue& pa = priorities_[static_cast<size_t>(a)];
      const RValue& pb = priorities_[static_cast<size_t>(b)];
      return (max ? KeyLess(pa, pb) : KeyLess(pb, pa)) ? b : a;
    };
    low_[node] = pick(low_[l], low_[r], false);
    high_[node] = pick(high_[l], high_[r], true);
  }
}

void CDS_Priority::Rebuild() {
  leaves_ = 1;
  while (leaves_ < values_.size()) leaves_ *= 2;
  low_.assign(2 * leaves_, -1);
  high_.assign(2 * leaves_, -1);
  for (size_t i = 0; i < values_.size(); ++i) Update(i);
}

// The count of close neighbours is kept up to date only while the precision
// stays the one it was counted with; after a change of precision the next
// search counts afresh.
void CDS_Priority::Track(const RValue& priority) {
  auto at = sorted_.insert(priority);
  if (countedPrecision_ != Precision()) return;
  auto next = std::next(at);
  const bool hasPrevious = at != sorted_.begin();
  auto previous = hasPrevious ? std::prev(at) : sorted_.end();
  if (hasPrevious && next != sorted_.end() && Close(*previous, *next)) --closePairs_;
  if (hasPrevious && Close(*previous, *at)) ++closePairs_;
  if (next != sorted_.end() && Close(*at, *next)) ++closePairs_;
}

void CDS_Priority::Untrack(const RValue& priority) {
  auto at = sorted_.find(priority);
  if (at == sorted_.end()) return;
  if (countedPrecision_ != Precision()) {
    sorted_.erase(at);
    return;
  }
  auto next = std::next(at);
  const bool hasPrevious = at != sorted_.begin();
  auto previous = hasPrevious ? std::prev(at) : sorted_.end();
  if (hasPrevious && Close(*previous, *at)) --closePairs_;
  if (next != sorted_.end() && Close(*at, *next)) --closePairs_;
  if (hasPrevious && next != sorted_.end() && Close(*previous, *next)) ++closePairs_;
  sorted_.erase(at);
}

void CDS_Priority::Recount() {
  countedPrecision_ = Precision();
  closePairs_ = 0;
  for (auto it = sorted_.begin(); it != sorted_.end() && std::next(it) != sorted_.end(); ++it)
    if (Close(*it, *std::next(it))) ++closePairs_;
}

// --- Grids ---

void CDS_Grid::Resize(int32_t w, int32_t h) {
  std::vector<RValue> resized(static_cast<size_t>(w) * static_cast<size_t>(h));
  const int32_t keepW = std::min(w, width);
  const int32_t keepH = std::min(h, height);
  for (int32_t x = 0; x < keepW; ++x)
    for (int32_t y = 0; y < keepH; ++y)
      resized[static_cast<size_t>(x) * static_cast<size_t>(h) + static_cast<size_t>(y)] = std::move(At(x, y));
  cells = std::move(resized);
  width = w;
  height = h;
}
