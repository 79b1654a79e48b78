// Variable access: which list or built-in a variable reference reaches, and
// the read and write paths with their errors.
#include <memory>

#include "code/Code_Error.h"
#include "code/Code_Interp.h"
#include "code/Code_Variables.h"
#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

namespace {

// Frames of finished runs, kept for the next ones.
std::vector<std::unique_ptr<CLocalFrame>> g_framePool;

// The slot of a local id in the running code, or -1.
int32_t SlotOf(const CRun& run, int32_t id) {
  // This is the fallback when a reference carries a negative slot. It searches linearly through
  // the ids PrepareCode numbered.
  const std::vector<int32_t>& ids = run.code->localIds;
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return static_cast<int32_t>(i);
  return -1;
}

bool ReadLocal(const CRun& run, const VarRef& ref, RValue& out) {
  // Without a frame nothing has been written in this run yet, so the read fails.
  if (!run.locals) return false;
  int32_t slot = ref.slot >= 0 ? ref.slot : SlotOf(run, ref.id);
  if (slot >= 0) {
    const RVariable& v = run.locals->slots[static_cast<size_t>(slot)];
    // A slot still marked kUnassigned is passed on as null, so it reads as an unknown variable.
    return CVariableList::ReadElement(v.id != CLocalFrame::kUnassigned ? &v : nullptr, ref.index, out);
  }
  // Local ids without a slot live in the frame's extra list.
  return run.locals->extra.GetValue(ref.id, ref.index, out);
}

bool WriteLocal(CRun& run, const VarRef& ref, const RValue& value) {
  // The frame is created on the first write.
  CLocalFrame& frame = LocalsForWrite(run);
  int32_t slot = ref.slot >= 0 ? ref.slot : SlotOf(run, ref.id);
  if (slot >= 0) {
    RVariable& v = frame.slots[static_cast<size_t>(slot)];
    // Stamping the id marks the slot as assigned for later reads.
    v.id = ref.id;
    CVariableList::ElementForWrite(v, ref.index) = value;
    return true;
  }
  // This flag lets ReleaseLocals clear the extra list only when it was used.
  frame.dirtyExtra = true;
  return frame.extra.SetValue(ref.id, ref.index, value);
}

// The instance an owner number names for a read: the first one of all, of
// an object, or the one with an id, that is not marked for destruction.
CInstance* FirstInstance(int32_t owner) {
  // Owners above 99999 are instance ids, and those from 0 to 99999 are object indexes. OWNER_ALL
  // takes the first active instance. Other negative owners name none.
  if (owner == OWNER_ALL) {
    for (CInstance* i : g_Room->active)
      if (!i->marked_deleted) return i;
    return nullptr;
  }
  if (owner > 99999) {
    CInstance* i = g_Room->FindById(owner);
    return i && !i->marked_deleted ? i : nullptr;
  }
  if (owner >= 0) {
    for (CInstance* i : g_Room->OfObject(owner))
      if (!i->marked_deleted) return i;
  }
  return nullptr;
}

bool SetEvery(const std::vector<CInstance*>& list, int32_t id, int64_t index, const RValue& value) {
  // The result is that of the last setter run, or true when none ran.
  bool result = true;
  // The list may grow while setters run; only the instances there now count.
  size_t n = list.size();
  // The second bound keeps the loop within the list should it shrink.
  for (size_t k = 0; k < n && k < list.size(); ++k)
    if (!list[k]->marked_deleted) result = SetInstanceVariable(list[k], id, index, value);
  return result;
}

}  // namespace

bool GetInstanceVariable(CInstance* instance, int32_t id, int64_t index, RValue& out) {
  // Builtin ids go through their getter. One without a getter fails the read, while user ids are
  // looked up in the instance's own list.
  if (id <= kMaxBuiltinVariableId) {
    const RBuiltinVariable* v = BuiltinVariable(id);
    if (!v || !v->get) return false;
    v->get(instance, index, out);
    return true;
  }
  return instance->variables.GetValue(id, index, out);
}

bool SetInstanceVariable(CInstance* instance, int32_t id, int64_t index, const RValue& value) {
  // A builtin without a setter fails. Otherwise the setter's own result is returned.
  if (id <= kMaxBuiltinVariableId) {
    const RBuiltinVariable* v = BuiltinVariable(id);
    if (!v || !v->set) return false;
    return v->set(instance, index, value);
  }
  return instance->variables.SetValue(id, index, value);
}

bool GetOwnerVariable(int32_t owner, int32_t id, int64_t index, RValue& out) {
  // Only the first live instance is read. When there is none the read fails, and ReadFailed
  // reports it.
  CInstance* i = FirstInstance(owner);
  return i && GetInstanceVariable(i, id, index, out);
}

bool SetOwnerVariable(int32_t owner, int32_t id, int64_t index, const RValue& value) {
  // OWNER_ALL and object owners write to every live instance. A missing or dying instance id
  // counts as success. Other negative owners fail.
  if (owner == OWNER_ALL) return SetEvery(g_Room->active, id, index, value);
  if (owner > 99999) {
    CInstance* i = g_Room->FindById(owner);
    if (!i || i->marked_deleted) return true;
    return SetInstanceVariable(i, id, index, value);
  }
  if (owner >= 0) return SetEvery(g_Room->OfObject(owner), id, index, value);
  return false;
}

CLocalFrame& LocalsForWrite(CRun& run) {
  // A pooled frame is reused when one is available. Its slots are refilled as kUnassigned, one for
  // each slot in the running code. The raw pointer in run.locals owns the frame until
  // ReleaseLocals.
  if (!run.locals) {
    std::unique_ptr<CLocalFrame> frame;
    if (g_framePool.empty()) {
      frame = std::make_unique<CLocalFrame>();
    } else {
      frame = std::move(g_framePool.back());
      g_framePool.pop_back();
    }
    RVariable unassigned;
    unassigned.id = CLocalFrame::kUnassigned;
    frame->slots.assign(static_cast<size_t>(run.code->localSlots), unassigned);
    run.locals = frame.release();
  }
  return *run.locals;
}

void ReleaseLocals(CRun& run) {
  if (!run.locals) return;
  // Ownership is taken back from run.locals before the frame returns to the pool.
  std::unique_ptr<CLocalFrame> frame(run.locals);
  run.locals = nullptr;
  frame->slots.clear();
  if (frame->dirtyExtra) {
    frame->extra.Clear();
    frame->dirtyExtra = false;
  }
  g_framePool.push_back(std::move(frame));
}

bool ReadVariable(CRun& run, const VarRef& ref, RValue& out) {
  // An unstated owner reads from self. OWNER_NOONE always fails.
  switch (ref.owner) {
    case OWNER_SELF:
    case OWNER_NONE_GIVEN:
      return GetInstanceVariable(run.self, ref.id, ref.index, out);
    case OWNER_OTHER:
      return GetInstanceVariable(run.other, ref.id, ref.index, out);
    case OWNER_GLOBAL:
      return g_GlobalVariables.GetValue(ref.id, ref.index, out);
    case OWNER_LOCAL:
      return ReadLocal(run, ref, out);
    case OWNER_NOONE:
      return false;
    default:
      return GetOwnerVariable(ref.owner, ref.id, ref.index, out);
  }
}

bool WriteVariable(CRun& run, const VarRef& ref, const RValue& value) {
  switch (ref.owner) {
    case OWNER_SELF:
    case OWNER_NONE_GIVEN:
      return SetInstanceVariable(run.self, ref.id, ref.index, value);
    case OWNER_OTHER:
      return SetInstanceVariable(run.other, ref.id, ref.index, value);
    case OWNER_GLOBAL:
      return g_GlobalVariables.SetValue(ref.id, ref.index, value);
    case OWNER_LOCAL:
      return WriteLocal(run, ref, value);
    case OWNER_NOONE:
      return false;
    default:
      return SetOwnerVariable(ref.owner, ref.id, ref.index, value);
  }
}

bool ReadFailed(CRun& run, const RToken& node, int64_t index, RValue& out) {
  // When uninitialized variables read as zero, `out` is a default value and no error is recorded.
  if (UninitializedIsZero()) {
    out = RValue();
    return true;
  }
  std::string message = "Unknown variable " + VariableName(node.id);
  // The array suffix is added only for a nonzero combined index, so `a[0]` reports just the
  // unknown variable.
  if (index != 0) message += " or array index out of bounds";
  RecordError(*run.code, node.pos, message);
  return false;
}

namespace {
// An index child as a combined-index part: 0 to 31999.
bool IndexPart(CRun& run, const RToken& child, int64_t& out) {
  // EvaluateNumber either fills `real` directly or gives a value in `v`. Only a real value in `v`
  // is accepted.
  double real = 0;
  RValue v;
  switch (EvaluateNumber(run, child, real, v)) {
    case NumResult::Error:
      return false;
    case NumResult::Value:
      if (v.kind != VALUE_REAL) {
        RecordError(*run.code, child.pos, "Wrong type of array index");
        return false;
      }
      real = v.real;
      break;
    case NumResult::Real:
      break;
  }
  int64_t i = RoundToInt(real);
  if (i < 0) {
    RecordError(*run.code, child.pos, "Negative array index");
    return false;
  }
  if (i >= kArrayDimension) {
    RecordError(*run.code, child.pos, "Array index >= 32000");
    return false;
  }
  out = i;
  return true;
}
}  // namespace

bool ElementIndexFull(CRun& run, const RToken& node, int64_t& index) {
  // Child 0 is the owner, so the indexes start at child 1. With no index the combined index is 0,
  // and with one it is that index.
  index = 0;
  if (node.count() < 2) return true;
  int64_t first = 0;
  if (!IndexPart(run, node.children[1], first)) return false;
  index = first;
  if (node.count() >= 3) {
    int64_t second = 0;
    if (!IndexPart(run, node.children[2], second)) return false;
    // For `a[2,5]` the combined index is 2 * kArrayDimension + 5.
    index = first * kArrayDimension + second;
  }
  return true;
}

// A simple variable keeps the owner fixed at compile time. Any other variable evaluates its owner
// expression at run time, which must give a real. That real is rounded to an owner number before
// the indexes are worked out.
bool ResolveVariable(CRun& run, const RToken& node, VarRef& ref) {
  ref.id = node.id;
  ref.slot = node.slot;
  ref.index = 0;
  if (node.kind == NK_SIMPLE_VARIABLE) {
    ref.owner = node.owner;
    return true;
  }
  const RToken& ownerNode = node.children[0];
  RValue owner;
  if (!Evaluate(run, ownerNode, owner)) return false;
  if (owner.kind != VALUE_REAL) {
    RecordError(*run.code, ownerNode.pos, "Wrong type of variable index");
    return false;
  }
  ref.owner = static_cast<int32_t>(RoundToInt32(owner.real));
  // A slot belongs to the name as a local; a computed owner may be another.
  if (ref.owner != OWNER_LOCAL) ref.slot = -1;
  return ElementIndex(run, node, ref.index);
}

// A failed read goes to ReadFailed, which may still yield zero instead of an error.
bool EvaluateVariable(CRun& run, const RToken& node, RValue& out) {
  VarRef ref;
  if (!ResolveVariable(run, node, ref)) return false;
  if (ReadVariable(run, ref, out)) return true;
  return ReadFailed(run, node, ref.index, out);
}
