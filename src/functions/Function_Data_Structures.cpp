/*
 * Implements the ds_ built-in functions over stacks, queues, lists, maps, priority queues and
 * grids, each kind kept in its own table inside g_DataStructures and addressed by a numeric
 * handle. Most handlers first resolve the handle in args[0] through Find, which shows a runtime
 * message and yields null for an unknown handle; the handler then returns and leaves result as the
 * caller gave it. The functions every non-grid kind shares are templates bound to their kind by
 * TableOf, SizeOf and Empty. Some functions also get a quick form over plain doubles that returns
 * false to pass the call back to the full handler. RegisterDataStructureFunctions enters them all
 * into the function table.
 */
#include "functions/Function_Data_Structures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "runner/Support_Number.h"

namespace {

using Args = RValue*;

using args::Int64;

// Results are always reals; a flag becomes 1.0 or 0.0.
void SetNumber(RValue& result, double x) { result = RValue(x); }
void SetFlag(RValue& result, bool b) { result = RValue(b ? 1.0 : 0.0); }

// The structure of the handle in args[0], or null after the message.
template <typename T>
T* Find(CDS_Table<T>& table, const RValue& handle) {
  // Get returns null for a handle with no live structure. The caller sees null after the message
  // and skips its work.
  T* structure = table.Get(Int64(handle));
  if (!structure) ShowRuntimeError("Data structure with index does not exist.", false);
  return structure;
}

// One lookup per kind, each taking its handle from a[0].
CDS_Stack* Stack(Args a) { return Find(g_DataStructures.stacks, a[0]); }
CDS_Queue* Queue(Args a) { return Find(g_DataStructures.queues, a[0]); }
CDS_List* List(Args a) { return Find(g_DataStructures.lists, a[0]); }
CDS_Map* Map(Args a) { return Find(g_DataStructures.maps, a[0]); }
CDS_Priority* Priority(Args a) { return Find(g_DataStructures.priorities, a[0]); }
CDS_Grid* Grid(Args a) { return Find(g_DataStructures.grids, a[0]); }

// The quick forms below (for calls whose arguments are all plain reals)
// leave every case that shows a message or gives anything but a plain real
// to the handler, and do exactly what it does otherwise. They find their
// structure with the table's GetByReal.

// The functions every kind has: create, destroy, clear, size, empty.
template <typename T>
CDS_Table<T>& TableOf();
// Binds each kind to its table so the common handlers below can be shared. Grids have no entry,
// since they are created with a size and have their own create and destroy handlers.
template <>
CDS_Table<CDS_Stack>& TableOf() { return g_DataStructures.stacks; }
template <>
CDS_Table<CDS_Queue>& TableOf() { return g_DataStructures.queues; }
template <>
CDS_Table<CDS_List>& TableOf() { return g_DataStructures.lists; }
template <>
CDS_Table<CDS_Map>& TableOf() { return g_DataStructures.maps; }
template <>
CDS_Table<CDS_Priority>& TableOf() { return g_DataStructures.priorities; }

// Stacks and lists keep their elements in a plain items vector; the other kinds report their size
// themselves.
size_t SizeOf(const CDS_Stack& s) { return s.items.size(); }
size_t SizeOf(const CDS_Queue& q) { return q.Size(); }
size_t SizeOf(const CDS_List& l) { return l.items.size(); }
size_t SizeOf(const CDS_Map& m) { return m.Size(); }
size_t SizeOf(const CDS_Priority& p) { return p.Size(); }

// Clearing drops the elements but keeps the handle valid.
void Empty(CDS_Stack& s) { s.items.clear(); }
void Empty(CDS_Queue& q) { q.Clear(); }
void Empty(CDS_List& l) { l.items.clear(); }
void Empty(CDS_Map& m) { m.Clear(); }
void Empty(CDS_Priority& p) { p.Clear(); }

template <typename T>
void F_Create(CInstance*, CInstance*, int32_t, RValue& result, Args) {
  // Create hands back the new handle, which the script receives as a real.
  SetNumber(result, TableOf<T>().Create());
}
template <typename T>
void F_Destroy(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  // Destroy returns false for an unknown handle, which gets the same message as a failed lookup.
  if (!TableOf<T>().Destroy(Int64(a[0]))) ShowRuntimeError("Data structure with index does not exist.", false);
}
template <typename T>
void F_Clear(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  if (T* s = Find(TableOf<T>(), a[0])) Empty(*s);
}
template <typename T>
void F_Size(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  if (T* s = Find(TableOf<T>(), a[0])) SetNumber(result, static_cast<double>(SizeOf(*s)));
}
template <typename T>
bool Q_Size(const double* a, double& result) {
  T* s = TableOf<T>().GetByReal(a[0]);
  if (!s) return false;
  result = static_cast<double>(SizeOf(*s));
  return true;
}
template <typename T>
void F_Empty(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  if (T* s = Find(TableOf<T>(), a[0])) SetFlag(result, SizeOf(*s) == 0);
}

template <typename T>
void RegisterCommon(const char* kind) {
  const std::string prefix = std::string("ds_") + kind + "_";
  RegisterFunction(prefix + "create", F_Create<T>, 0);
  RegisterFunction(prefix + "destroy", F_Destroy<T>, 1);
  RegisterFunction(prefix + "clear", F_Clear<T>, 1);
  SetQuickForm(RegisterFunction(prefix + "size", F_Size<T>, 1), Q_Size<T>);
  RegisterFunction(prefix + "empty", F_Empty<T>, 1);
}

// Only the real part of the argument reaches SetPrecision.
void F_SetPrecision(CInstance*, CInstance*, int32_t, RValue&, Args a) { SetPrecision(a[0].real); }

// --- Stacks ---

void F_StackPush(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  // The top of the stack is the back of items, so push appends and pop and top read from the back.
  if (CDS_Stack* s = Stack(a)) s->items.push_back(a[1]);
}
void F_StackPop(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  // Popping an empty stack leaves result untouched. The value is moved out before pop_back, since
  // the element is discarded anyway.
  CDS_Stack* s = Stack(a);
  if (!s || s->items.empty()) return;
  result = std::move(s->items.back());
  s->items.pop_back();
}
void F_StackTop(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Stack* s = Stack(a);
  if (s && !s->items.empty()) result = s->items.back();
}

// --- Queues ---

void F_QueueEnqueue(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  if (CDS_Queue* q = Queue(a)) q->Enqueue(a[1]);
}
void F_QueueDequeue(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  // Dequeue yields an empty optional for an empty queue, which also leaves result untouched.
  CDS_Queue* q = Queue(a);
  if (!q) return;
  if (std::optional<RValue> v = q->Dequeue()) result = std::move(*v);
}
void F_QueueHead(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  // The head is the element at the queue's head index into items, and the tail is the last element
  // of items. Both reads need Size() > 0 first.
  CDS_Queue* q = Queue(a);
  if (q && q->Size() > 0) result = q->items[q->head];
}
void F_QueueTail(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Queue* q = Queue(a);
  if (q && q->Size() > 0) result = q->items.back();
}

// --- Lists ---

// A position of the list, or -1 when it lies outside 0 to size - 1 (to
// size with `end`).
int64_t ListPosition(const CDS_List& l, double v, bool end = false) {
  // Example with three items: position 3 gives -1, since last is 2, but with `end` last becomes 3
  // and 3 is kept, which lets insert append. Negative positions always give -1.
  const int64_t pos = RoundToInt(v);
  const int64_t last = static_cast<int64_t>(l.items.size()) - (end ? 0 : 1);
  return pos >= 0 && pos <= last ? pos : -1;
}

void F_ListAdd(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  // The value is appended as a copy of the argument.
  if (CDS_List* l = List(a)) l->items.push_back(a[1]);
}
bool Q_ListAdd(const double* a, double&) {
  // The result is not written because ds_list_add gives nothing. The double becomes a fresh RValue
  // at the end of the list.
  CDS_List* l = g_DataStructures.lists.GetByReal(a[0]);
  if (!l) return false;
  l->items.emplace_back(a[1]);
  return true;
}
void F_ListInsert(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  CDS_List* l = List(a);
  if (!l) return;
  // Any position from 0 to size is accepted, the last meaning append; other positions do nothing
  // and show no message.
  const int64_t pos = ListPosition(*l, a[1].real, true);
  if (pos >= 0) l->items.insert(l->items.begin() + pos, a[2]);
}
void F_ListReplace(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  CDS_List* l = List(a);
  if (!l) return;
  const int64_t pos = ListPosition(*l, a[1].real);
  if (pos >= 0) l->items[static_cast<size_t>(pos)] = a[2];
}
// Returns true even for an out-of-range position, because the full handler then does nothing
// either.
bool Q_ListReplace(const double* a, double&) {
  CDS_List* l = g_DataStructures.lists.GetByReal(a[0]);
  if (!l) return false;
  const int64_t pos = ListPosition(*l, a[1]);
  if (pos >= 0) SetReal(l->items[static_cast<size_t>(pos)], a[2]);
  return true;
}
void F_ListDelete(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  CDS_List* l = List(a);
  if (!l) return;
  const int64_t pos = ListPosition(*l, a[1].real);
  // An out-of-range position deletes nothing.
  if (pos >= 0) l->items.erase(l->items.begin() + pos);
}
void F_ListFindIndex(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  if (CDS_List* l = List(a)) SetNumber(result, static_cast<double>(l->FindIndex(a[1])));
}
void F_ListFindValue(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_List* l = List(a);
  if (!l) return;
  const int64_t pos = ListPosition(*l, a[1].real);
  if (pos >= 0) result = l->items[static_cast<size_t>(pos)];
}
bool Q_ListFindValue(const double* a, double& result) {
  CDS_List* l = g_DataStructures.lists.GetByReal(a[0]);
  if (!l) return false;
  const int64_t pos = ListPosition(*l, a[1]);
  // An out-of-range position returns true without writing result, matching the handler that leaves
  // result alone. An item that is not a plain real makes ReadPlainReal fail, so the full handler
  // returns it instead.
  return pos < 0 || ReadPlainReal(l->items[static_cast<size_t>(pos)], result);
}
void F_ListSort(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  // The second argument counts as true from 0.5 up.
  if (CDS_List* l = List(a)) SortValues(l->items, a[1].real >= 0.5);
}

// --- Maps ---

void F_MapAdd(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  if (CDS_Map* m = Map(a)) m->Add(a[1], a[2]);
}
void F_MapReplace(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  CDS_Map* m = Map(a);
  if (!m) return;
  // Replace changes only a key that already exists; a missing key adds nothing.
  if (std::optional<size_t> at = m->Find(a[1])) m->entries[*at].value = a[2];
}
bool Q_MapAdd(const double* a, double&) {
  CDS_Map* m = g_DataStructures.maps.GetByReal(a[0]);
  if (!m) return false;
  // Key and value are wrapped as real RValues before the same Add the full handler uses.
  m->Add(RValue(a[1]), RValue(a[2]));
  return true;
}
bool Q_MapReplace(const double* a, double&) {
  CDS_Map* m = g_DataStructures.maps.GetByReal(a[0]);
  if (!m) return false;
  // FindEntry works straight from the double key and returns a pointer into the map, or null when
  // the key is absent.
  if (CDS_Map::REntry* e = m->FindEntry(a[1])) SetReal(e->value, a[2]);
  return true;
}
void F_MapDelete(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  CDS_Map* m = Map(a);
  if (!m) return;
  // Deleting a missing key does nothing.
  if (std::optional<size_t> at = m->Find(a[1])) m->Erase(*at);
}
void F_MapExists(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  if (CDS_Map* m = Map(a)) SetFlag(result, m->Find(a[1]).has_value());
}
void F_MapFindValue(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Map* m = Map(a);
  if (!m) return;
  if (std::optional<size_t> at = m->Find(a[1])) result = m->entries[*at].value;
}
bool Q_MapExists(const double* a, double& result) {
  CDS_Map* m = g_DataStructures.maps.GetByReal(a[0]);
  if (!m) return false;
  // Unlike the full handler, the lookup here goes through FindEntry rather than Find, but the 1 or
  // 0 it gives is the same.
  result = m->FindEntry(a[1]) ? 1.0 : 0.0;
  return true;
}
bool Q_MapFindValue(const double* a, double& result) {
  CDS_Map* m = g_DataStructures.maps.GetByReal(a[0]);
  if (!m) return false;
  const CDS_Map::REntry* e = m->FindEntry(a[1]);
  // A missing key returns true with result unwritten; a stored value that is not a plain real goes
  // back to the full handler.
  return !e || ReadPlainReal(e->value, result);
}
// The largest key below the given one: the key just before the first key
// that is not less. When every key is less, that is the last key.
void F_MapFindPrevious(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Map* m = Map(a);
  if (!m) return;
  // Example with keys 1, 3, 5: the key 4 gives LowerBound 2 and so 3; the key 1 gives 0, and
  // result stays untouched.
  const size_t at = m->LowerBound(a[1]);
  if (at > 0) result = m->entries[at - 1].key;
}
// The smallest key above the given one: the first key after the keys that
// are less or equal.
void F_MapFindNext(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Map* m = Map(a);
  if (!m) return;
  // Example with keys 1, 3, 5: the key 3 gives UpperBound 2 and so 5; the key 5 gives 3, which
  // equals the size, so there is no answer.
  const size_t at = m->UpperBound(a[1]);
  if (at < m->Size()) result = m->entries[at].key;
}
void F_MapFindFirst(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Map* m = Map(a);
  // First and last are the ends of entries, which the bound searches above treat as ordered by
  // key.
  if (m && m->Size() > 0) result = m->entries[0].key;
}
void F_MapFindLast(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Map* m = Map(a);
  if (m && m->Size() > 0) result = m->entries[m->Size() - 1].key;
}

// --- Priority queues ---

void F_PriorityAdd(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  if (CDS_Priority* p = Priority(a)) p->Add(a[1], a[2]);
}
void F_PriorityChange(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  CDS_Priority* p = Priority(a);
  if (!p) return;
  // Only the entry FindValue reports is changed; an absent value changes nothing.
  if (std::optional<size_t> at = p->FindValue(a[1])) p->SetPriority(*at, a[2]);
}
void F_PriorityFind(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Priority* p = Priority(a);
  if (!p) return;
  // The answer is the entry's priority, not its value.
  if (std::optional<size_t> at = p->FindValue(a[1])) result = p->Priority(*at);
}
void F_PriorityDeleteValue(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  CDS_Priority* p = Priority(a);
  if (!p) return;
  if (std::optional<size_t> at = p->FindValue(a[1])) p->Remove(*at);
}
template <bool Max, bool Delete>
void F_PriorityExtreme(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Priority* p = Priority(a);
  if (!p) return;
  std::optional<size_t> at = Max ? p->MaxEntry() : p->MinEntry();
  if (!at) return;
  result = p->Value(*at);
  if (Delete) p->Remove(*at);
}

// --- Grids ---

// A grid size: negative sizes count as 0, and a grid of more than
// kMaxGridCells cells is refused.
bool GridSize(const RValue& w, const RValue& h, int32_t& width, int32_t& height) {
  // Clamping bounds each side by kMaxGridCells + 1 before the product is formed. A width of -5
  // becomes 0 and gives an empty grid, while a side above the limit fails the test below.
  const int64_t cw = std::clamp<int64_t>(Int64(w), 0, kMaxGridCells + 1);
  const int64_t ch = std::clamp<int64_t>(Int64(h), 0, kMaxGridCells + 1);
  if (cw > kMaxGridCells || ch > kMaxGridCells || cw * ch > kMaxGridCells) return false;
  width = static_cast<int32_t>(cw);
  height = static_cast<int32_t>(ch);
  return true;
}

// The cell operations.
void AddTo(RValue& cell, const RValue& v) {
  // A string cell gets the value's text appended; any other cell adds the value's real part.
  if (cell.kind == VALUE_STRING) cell.str.Append(v.str.View());
  else cell.real += v.real;
}
void MultiplyBy(RValue& cell, const RValue& v) {
  // Only real cells are multiplied; string cells stay as they are.
  if (cell.kind == VALUE_REAL) cell.real *= v.real;
}

// An area of cells, x from x1 to x2 and y from y1 to y2, already clipped
// to the grid; empty when x1 > x2 or y1 > y2.
struct RArea {
  // Inclusive cell bounds.
  int32_t x1, y1, x2, y2;
};

// The region (x1, y1, x2, y2) in either corner order.
RArea Region(const CDS_Grid& g, const RValue* coords) {
  // Example on a 4 by 4 grid with coordinates (5, 2, 1, 7): after the swaps x runs from 1 to 5 and
  // y from 2 to 7, clipped to 1..3 and 2..3. The lower ends clip to width and height and the upper
  // ends to -1, so an area wholly off the grid comes out empty.
  int64_t x1 = Int64(coords[0]), y1 = Int64(coords[1]), x2 = Int64(coords[2]), y2 = Int64(coords[3]);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Clipped before narrowing, so that far-away corners cannot wrap around
  // into the grid.
  return RArea{static_cast<int32_t>(std::clamp<int64_t>(x1, 0, g.width)),
               static_cast<int32_t>(std::clamp<int64_t>(y1, 0, g.height)),
               static_cast<int32_t>(std::clamp<int64_t>(x2, -1, g.width - 1)),
               static_cast<int32_t>(std::clamp<int64_t>(y2, -1, g.height - 1))};
}

// floor(c - r) to ceil(c + r), clipped to 0 to size - 1; empty for NaN.
void DiskSpan(double c, double r, int32_t size, int32_t& from, int32_t& to) {
  // Example with c 2.5, r 1 and size 4: lo is floor(1.5) = 1, and hi is min(ceil(3.5), 3) = 3. A
  // NaN passes through max and min and fails lo <= hi, and so does a negative radius.
  const double lo = std::max(std::floor(c - r), 0.0);
  const double hi = std::min(std::ceil(c + r), static_cast<double>(size) - 1);
  if (!(lo <= hi)) {
    from = 0;
    to = -1;
    return;
  }
  from = static_cast<int32_t>(lo);
  to = static_cast<int32_t>(hi);
}

// Visits the cells of the region, x outermost, each from the smaller end;
// the visitor returns false to stop.
template <typename Visit>
void ForRegion(CDS_Grid& g, const RValue* coords, Visit visit) {
  const RArea r = Region(g, coords);
  // The order is x first, then y, so the first cell a visitor stops at has the smallest x, and
  // within that x the smallest y.
  for (int32_t x = r.x1; x <= r.x2; ++x)
    for (int32_t y = r.y1; y <= r.y2; ++y)
      if (!visit(x, y, g.At(x, y))) return;
}

// The same for the disk (xm, ym, r): the cells whose distance from the
// centre is at most r.
template <typename Visit>
void ForDisk(CDS_Grid& g, const RValue* coords, Visit visit) {
  const double xm = coords[0].real;
  const double ym = coords[1].real;
  const double r = coords[2].real;
  int32_t x1, x2, y1, y2;
  DiskSpan(xm, r, g.width, x1, x2);
  DiskSpan(ym, r, g.height, y1, y2);
  // The spans form the disk's bounding box. The distance test runs first, so the visitor is called
  // only for cells inside the disk.
  for (int32_t x = x1; x <= x2; ++x)
    for (int32_t y = y1; y <= y2; ++y)
      if ((x - xm) * (x - xm) + (y - ym) * (y - ym) <= r * r && !visit(x, y, g.At(x, y))) return;
}

// The area functions, once for regions (4 coordinates) and once for disks
// (3), by `Disk`.
template <bool Disk, typename Visit>
void ForArea(CDS_Grid& g, const RValue* coords, Visit visit) {
  // Disk is fixed at compile time and picks the walk.
  if (Disk) ForDisk(g, coords, visit);
  else ForRegion(g, coords, visit);
}
// The number of coordinate arguments after the handle.
constexpr int32_t CoordCount(bool disk) { return disk ? 3 : 4; }

void F_GridCreate(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  int32_t w = 0, h = 0;
  // A refused size gives -1 as the handle, with no message.
  if (!GridSize(a[0], a[1], w, h)) {
    SetNumber(result, -1);
    return;
  }
  SetNumber(result, g_DataStructures.grids.Create(w, h));
}
void F_GridDestroy(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  // Grids have their own table, so their destroy is written out here rather than taken from the
  // shared template.
  if (!g_DataStructures.grids.Destroy(Int64(a[0]))) ShowRuntimeError("Data structure with index does not exist.", false);
}
void F_GridResize(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  CDS_Grid* g = Grid(a);
  int32_t w = 0, h = 0;
  // A refused size leaves the grid as it was, with no message.
  if (g && GridSize(a[1], a[2], w, h)) g->Resize(w, h);
}
void F_GridWidth(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  if (CDS_Grid* g = Grid(a)) SetNumber(result, g->width);
}
void F_GridHeight(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  if (CDS_Grid* g = Grid(a)) SetNumber(result, g->height);
}
void F_GridClear(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  // Every cell gets a copy of the value, whatever its kind.
  if (CDS_Grid* g = Grid(a)) std::fill(g->cells.begin(), g->cells.end(), a[1]);
}

// ds_grid_set, _add, _multiply (id, x, y, val) and ds_grid_get (id, x, y).
enum class CellOp { Set, Add, Multiply };
// The cell at the rounded (x, y), or null outside the grid.
RValue* CellAt(CDS_Grid& g, double x, double y) {
  // Coordinates are rounded, and Inside checks them while still 64-bit, before they are narrowed
  // to int32_t.
  const int64_t i = RoundToInt(x);
  const int64_t j = RoundToInt(y);
  return g.Inside(i, j) ? &g.At(static_cast<int32_t>(i), static_cast<int32_t>(j)) : nullptr;
}
template <CellOp Op>
void F_GridCell(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  // The value is a[3], after the handle and the two coordinates; a cell off the grid is left alone
  // and shows no message.
  CDS_Grid* g = Grid(a);
  if (!g) return;
  RValue* cell = CellAt(*g, a[1].real, a[2].real);
  if (!cell) return;
  if (Op == CellOp::Set) *cell = a[3];
  else if (Op == CellOp::Add) AddTo(*cell, a[3]);
  else MultiplyBy(*cell, a[3]);
}
bool Q_GridSet(const double* a, double&) {
  // Returns true even off the grid, since the full handler then does nothing.
  CDS_Grid* g = g_DataStructures.grids.GetByReal(a[0]);
  if (!g) return false;
  if (RValue* cell = CellAt(*g, a[1], a[2])) SetReal(*cell, a[3]);
  return true;
}
void F_GridGet(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Grid* g = Grid(a);
  if (!g) return;
  // A cell off the grid leaves result untouched.
  if (const RValue* cell = CellAt(*g, a[1].real, a[2].real)) result = *cell;
}
bool Q_GridGet(const double* a, double& result) {
  CDS_Grid* g = g_DataStructures.grids.GetByReal(a[0]);
  if (!g) return false;
  const RValue* cell = CellAt(*g, a[1], a[2]);
  // A cell off the grid returns true with result unwritten; a cell that is not a plain real goes
  // back to the full handler.
  return !cell || ReadPlainReal(*cell, result);
}

// The set, add and multiply operations on an area. A disk set stores only
// the value's real part, leaving each cell's kind and text.
template <bool Disk, CellOp Op>
void F_GridAreaOp(CInstance*, CInstance*, int32_t, RValue&, Args a) {
  CDS_Grid* g = Grid(a);
  if (!g) return;
  // The coordinates start at a[1], and the value follows them: a[5] for regions, a[4] for disks.
  const RValue& v = a[1 + CoordCount(Disk)];
  ForArea<Disk>(*g, a + 1, [&](int32_t, int32_t, RValue& cell) {
    if (Op == CellOp::Set) {
      if (Disk) cell.real = v.real;
      else cell = v;
    } else if (Op == CellOp::Add) {
      AddTo(cell, v);
    } else {
      MultiplyBy(cell, v);
    }
    // These operations never stop early, so every cell of the area is visited.
    return true;
  });
}

// Sum, max, min and mean over the real cells of an area.
enum class Stat { Sum, Max, Min, Mean };
template <bool Disk, Stat What>
void F_GridAreaStat(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Grid* g = Grid(a);
  if (!g) return;
  double sum = 0;
  // The starting max and min are returned as they are when the area holds no real cells, while the
  // mean then gives 0. Example with cells 2, "a" and 4: the sum is 6, the count 2 and the mean 3.
  double max = -100000000;
  double min = 100000000;
  int64_t count = 0;
  ForArea<Disk>(*g, a + 1, [&](int32_t, int32_t, RValue& cell) {
    // Non-real cells take no part in the sum, max, min or count.
    if (cell.kind != VALUE_REAL) return true;
    sum += cell.real;
    max = std::max(max, cell.real);
    min = std::min(min, cell.real);
    ++count;
    return true;
  });
  // What is fixed per registration, so only one branch can be taken.
  switch (What) {
    case Stat::Sum: SetNumber(result, sum); break;
    case Stat::Max: SetNumber(result, max); break;
    case Stat::Min: SetNumber(result, min); break;
    case Stat::Mean: SetNumber(result, count > 0 ? sum / static_cast<double>(count) : 0); break;
  }
}

// The first cell of an area that compares equal to the value: whether
// there is one, or its x, or its y. Regions test real cells only; disks
// test every cell.
enum class Found { Exists, X, Y };
template <bool Disk, Found What>
void F_GridAreaFind(CInstance*, CInstance*, int32_t, RValue& result, Args a) {
  CDS_Grid* g = Grid(a);
  if (!g) return;
  // The value follows the coordinates, as in the area operations.
  const RValue& v = a[1 + CoordCount(Disk)];
  ForArea<Disk>(*g, a + 1, [&](int32_t x, int32_t y, RValue& cell) {
    if (!Disk && cell.kind != VALUE_REAL) return true;
    // A cell counts only when CompareValues reports it equal to the value.
    if (CompareValues(cell, v) != 0) return true;
    // The first match gives 1, its x or its y, and returning false ends the walk; with no match,
    // result stays untouched.
    SetNumber(result, What == Found::Exists ? 1 : What == Found::X ? x : y);
    return false;
  });
}

template <bool Disk>
void RegisterGridAreas() {
  // The counts cover the handle and the coordinates, plus one more for the functions that also
  // take a value.
  const std::string get = Disk ? "ds_grid_get_disk_" : "ds_grid_get_";
  const std::string value = Disk ? "ds_grid_value_disk_" : "ds_grid_value_";
  const int32_t n = CoordCount(Disk);
  RegisterFunction(Disk ? "ds_grid_set_disk" : "ds_grid_set_region", F_GridAreaOp<Disk, CellOp::Set>, n + 2);
  RegisterFunction(Disk ? "ds_grid_add_disk" : "ds_grid_add_region", F_GridAreaOp<Disk, CellOp::Add>, n + 2);
  RegisterFunction(Disk ? "ds_grid_multiply_disk" : "ds_grid_multiply_region", F_GridAreaOp<Disk, CellOp::Multiply>,
                   n + 2);
  RegisterFunction(get + "sum", F_GridAreaStat<Disk, Stat::Sum>, n + 1);
  RegisterFunction(get + "max", F_GridAreaStat<Disk, Stat::Max>, n + 1);
  RegisterFunction(get + "min", F_GridAreaStat<Disk, Stat::Min>, n + 1);
  RegisterFunction(get + "mean", F_GridAreaStat<Disk, Stat::Mean>, n + 1);
  RegisterFunction(value + "exists", F_GridAreaFind<Disk, Found::Exists>, n + 2);
  RegisterFunction(value + "x", F_GridAreaFind<Disk, Found::X>, n + 2);
  RegisterFunction(value + "y", F_GridAreaFind<Disk, Found::Y>, n + 2);
}

}  // namespace

void RegisterDataStructureFunctions() {
  // Each quick form is attached to the entry that RegisterFunction returns.
  RegisterFunction("ds_set_precision", F_SetPrecision, 1);

  RegisterCommon<CDS_Stack>("stack");
  RegisterFunction("ds_stack_push", F_StackPush, 2);
  RegisterFunction("ds_stack_pop", F_StackPop, 1);
  RegisterFunction("ds_stack_top", F_StackTop, 1);

  RegisterCommon<CDS_Queue>("queue");
  RegisterFunction("ds_queue_enqueue", F_QueueEnqueue, 2);
  RegisterFunction("ds_queue_dequeue", F_QueueDequeue, 1);
  RegisterFunction("ds_queue_head", F_QueueHead, 1);
  RegisterFunction("ds_queue_tail", F_QueueTail, 1);

  RegisterCommon<CDS_List>("list");
  SetQuickForm(RegisterFunction("ds_list_add", F_ListAdd, 2), Q_ListAdd);
  RegisterFunction("ds_list_insert", F_ListInsert, 3);
  SetQuickForm(RegisterFunction("ds_list_replace", F_ListReplace, 3), Q_ListReplace);
  RegisterFunction("ds_list_delete", F_ListDelete, 2);
  RegisterFunction("ds_list_find_index", F_ListFindIndex, 2);
  SetQuickForm(RegisterFunction("ds_list_find_value", F_ListFindValue, 2), Q_ListFindValue);
  RegisterFunction("ds_list_sort", F_ListSort, 2);

  RegisterCommon<CDS_Map>("map");
  SetQuickForm(RegisterFunction("ds_map_add", F_MapAdd, 3), Q_MapAdd);
  SetQuickForm(RegisterFunction("ds_map_replace", F_MapReplace, 3), Q_MapReplace);
  RegisterFunction("ds_map_delete", F_MapDelete, 2);
  SetQuickForm(RegisterFunction("ds_map_exists", F_MapExists, 2), Q_MapExists);
  SetQuickForm(RegisterFunction("ds_map_find_value", F_MapFindValue, 2), Q_MapFindValue);
  RegisterFunction("ds_map_find_previous", F_MapFindPrevious, 2);
  RegisterFunction("ds_map_find_next", F_MapFindNext, 2);
  RegisterFunction("ds_map_find_first", F_MapFindFirst, 1);
  RegisterFunction("ds_map_find_last", F_MapFindLast, 1);

  RegisterCommon<CDS_Priority>("priority");
  RegisterFunction("ds_priority_add", F_PriorityAdd, 3);
  RegisterFunction("ds_priority_change_priority", F_PriorityChange, 3);
  RegisterFunction("ds_priority_find_priority", F_PriorityFind, 2);
  RegisterFunction("ds_priority_delete_value", F_PriorityDeleteValue, 2);
  RegisterFunction("ds_priority_find_min", F_PriorityExtreme<false, false>, 1);
  RegisterFunction("ds_priority_find_max", F_PriorityExtreme<true, false>, 1);
  RegisterFunction("ds_priority_delete_min", F_PriorityExtreme<false, true>, 1);
  RegisterFunction("ds_priority_delete_max", F_PriorityExtreme<true, true>, 1);

  // Grids register their own create and destroy, since they are not part of RegisterCommon.
  RegisterFunction("ds_grid_create", F_GridCreate, 2);
  RegisterFunction("ds_grid_destroy", F_GridDestroy, 1);
  RegisterFunction("ds_grid_resize", F_GridResize, 3);
  RegisterFunction("ds_grid_width", F_GridWidth, 1);
  RegisterFunction("ds_grid_height", F_GridHeight, 1);
  RegisterFunction("ds_grid_clear", F_GridClear, 2);
  SetQuickForm(RegisterFunction("ds_grid_set", F_GridCell<CellOp::Set>, 4), Q_GridSet);
  RegisterFunction("ds_grid_add", F_GridCell<CellOp::Add>, 4);
  RegisterFunction("ds_grid_multiply", F_GridCell<CellOp::Multiply>, 4);
  SetQuickForm(RegisterFunction("ds_grid_get", F_GridGet, 3), Q_GridGet);
  // Both families share their handlers and differ only in the walk and the coordinate count.
  RegisterGridAreas<false>();
  RegisterGridAreas<true>();
}
