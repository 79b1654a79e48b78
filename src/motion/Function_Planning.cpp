// The language's motion planning functions. Steps and paths work on self
// and do nothing without one; grid functions on an id without a grid do
// nothing (and find no path).
#include "motion/Function_Planning.h"

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "motion/Motion_Planning.h"
#include "resources/Path_Main.h"
#include "run/Instance_Class.h"

namespace {

// The message handed to args::Resource with each path argument.
constexpr const char* kNoPath = "Trying to assign to a non-existing path.";
// Shown when CreateGrid refuses the sizes by returning a negative id.
constexpr const char* kGridSizeRefused =
    "Cannot create a grid of that size: cell counts from 0 to 65536, cell sizes from 1, at most 16777216 cells in a "
    "grid and 67108864 in all grids.";

// The obstacles of the functions with a checkall flag: solid instances, or
// all instances.
RObstacles AllInstances(CInstance* other, const RValue& checkall) { return {-3, args::Flag(checkall), other}; }
// The obstacles of the _object functions.
RObstacles InstancesOf(CInstance* other, const RValue& object) { return {args::Int64(object), false, other}; }

// One function serves the four step functions: the template fixes the step routine and whether the
// obstacles are instances of an object. Either way the obstacle argument is the fourth, and the
// routine's boolean becomes the result.
template <bool (*Step)(CInstance&, double, double, double, const RObstacles&), bool Object>
void F_Step(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  if (!self) return;
  const RObstacles obstacles = Object ? InstancesOf(other, args[3]) : AllInstances(other, args[3]);
  args::ReturnFlag(result, Step(*self, args::Real(args[0]), args::Real(args[1]), args::Real(args[2]), obstacles));
}

void F_PotentialSettings(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Needs no self, so it is never skipped; the four arguments go to SetPotentialSettings as three
  // reals and a flag.
  SetPotentialSettings(args::Real(args[0]), args::Real(args[1]), args::Real(args[2]), args::Flag(args[3]));
}

template <bool Object>
void F_LinearPath(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  // The path is looked up before self is checked, so a bad path argument still reports its error
  // when there is no self; with either missing, the result is left as it was.
  CPath* path = args::Resource(g_Paths, args[0], kNoPath);
  if (!path || !self) return;
  const RObstacles obstacles = Object ? InstancesOf(other, args[4]) : AllInstances(other, args[4]);
  args::ReturnFlag(result, LinearPath(*self, *path, args::Real(args[1]), args::Real(args[2]), args::Real(args[3]),
                                      obstacles));
}

template <bool Object>
void F_PotentialPath(CInstance* self, CInstance* other, int32_t, RValue& result, RValue* args) {
  CPath* path = args::Resource(g_Paths, args[0], kNoPath);
  if (!path || !self) return;
  // Here the obstacle argument is the sixth, after the path and four reals.
  const RObstacles obstacles = Object ? InstancesOf(other, args[5]) : AllInstances(other, args[5]);
  args::ReturnFlag(result, PotentialPath(*self, *path, args::Real(args[1]), args::Real(args[2]), args::Real(args[3]),
                                         args::Real(args[4]), obstacles));
}

// Grid ids are read as 64-bit integers; FindGrid's null for an unknown id makes each grid function
// below do nothing.
CGrid* Grid(const RValue& id) { return FindGrid(args::Int64(id)); }

void F_GridCreate(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // The first two sizes are read as int, the other four as int64.
  const int32_t id = CreateGrid(args::Int(args[0]), args::Int(args[1]), args::Int64(args[2]), args::Int64(args[3]),
                                args::Int64(args[4]), args::Int64(args[5]));
  // The id is returned even when negative, after the error, so the caller can see the refusal.
  if (id < 0) ShowRuntimeError(kGridSizeRefused, false);
  args::Return(result, id);
}

void F_GridDestroy(CInstance*, CInstance*, int32_t, RValue&, RValue* args) { DestroyGrid(args::Int64(args[0])); }

void F_GridClearAll(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CGrid* grid = Grid(args[0])) grid->ClearAll();
}

template <bool Forbidden>
void F_GridCell(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Forbidden is true for the add functions and false for the clear ones, as registered below.
  if (CGrid* grid = Grid(args[0])) grid->SetCell(args::Int64(args[1]), args::Int64(args[2]), Forbidden);
}

template <bool Forbidden>
void F_GridRectangle(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CGrid* grid = Grid(args[0]))
    grid->SetRectangle(args::Int64(args[1]), args::Int64(args[2]), args::Int64(args[3]), args::Int64(args[4]),
                       Forbidden);
}

void F_GridAddInstances(CInstance* self, CInstance* other, int32_t, RValue&, RValue* args) {
  // self and other are passed on unchecked, so this runs even without a self; the second argument
  // is read as a 64-bit integer, the third as a flag.
  if (CGrid* grid = Grid(args[0])) grid->AddInstances(self, other, args::Int64(args[1]), args::Flag(args[2]));
}

void F_GridPath(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  CGrid* grid = Grid(args[0]);
  // The grid is checked before the path, so an unknown grid returns without the path error.
  if (!grid) return;
  CPath* path = args::Resource(g_Paths, args[1], kNoPath);
  if (!path) return;
  // The four reals and the flag follow the path; the search's boolean is the result.
  args::ReturnFlag(result, grid->FindPath(*path, args::Real(args[2]), args::Real(args[3]), args::Real(args[4]),
                                          args::Real(args[5]), args::Flag(args[6])));
}

void F_GridDraw(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (const CGrid* grid = Grid(args[0])) grid->Draw();
}

}  // namespace

void RegisterPlanningFunctions() {
  RegisterFunction("mp_linear_step", F_Step<LinearStep, false>, 4);
  RegisterFunction("mp_linear_step_object", F_Step<LinearStep, true>, 4);
  RegisterFunction("mp_potential_step", F_Step<PotentialStep, false>, 4);
  RegisterFunction("mp_potential_step_object", F_Step<PotentialStep, true>, 4);
  RegisterFunction("mp_potential_settings", F_PotentialSettings, 4);
  RegisterFunction("mp_linear_path", F_LinearPath<false>, 5);
  RegisterFunction("mp_linear_path_object", F_LinearPath<true>, 5);
  RegisterFunction("mp_potential_path", F_PotentialPath<false>, 6);
  RegisterFunction("mp_potential_path_object", F_PotentialPath<true>, 6);
  RegisterFunction("mp_grid_create", F_GridCreate, 6);
  RegisterFunction("mp_grid_destroy", F_GridDestroy, 1);
  RegisterFunction("mp_grid_clear_all", F_GridClearAll, 1);
  RegisterFunction("mp_grid_clear_cell", F_GridCell<false>, 3);
  RegisterFunction("mp_grid_add_cell", F_GridCell<true>, 3);
  RegisterFunction("mp_grid_clear_rectangle", F_GridRectangle<false>, 5);
  RegisterFunction("mp_grid_add_rectangle", F_GridRectangle<true>, 5);
  RegisterFunction("mp_grid_add_instances", F_GridAddInstances, 3);
  RegisterFunction("mp_grid_path", F_GridPath, 7);
  RegisterFunction("mp_grid_draw", F_GridDraw, 1);
}
