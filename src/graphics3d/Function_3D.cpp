/*
 * Binds the script's d3d_* functions to the 3D layer. Each handler reads its RValue arguments
 * through the args helpers (Real, Int, Flag, Text) and passes them to the state, primitive, shape,
 * projection, transform, light and model calls, returning a value or flag where the callee gives
 * one. RegisterD3DFunctions walks one static table of name, handler and argument count and
 * registers each row. Model functions draw nothing themselves: ModelAdd appends a typed command
 * holding its numeric arguments to the model found by id, and only F_ModelDraw renders a model.
 */
#include "graphics3d/Function_3D.h"

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics3d/Graphics_3D.h"
#include "graphics3d/Graphics_3D_Model.h"

namespace {

using args::Flag;
using args::Int;
using args::Real;
using args::Return;
using args::ReturnFlag;
using args::Text;

// Reads three consecutive arguments as one vector, so F_Projection takes from, to and up from
// slots 0-2, 3-5 and 6-8.
std::array<double, 3> Point(const RValue* a) { return {Real(a[0]), Real(a[1]), Real(a[2])}; }

// --- Mode and state -------------------------------------------------------

KV_BUILTIN(F_Start) { D3DSetMode(true); }
KV_BUILTIN(F_End) { D3DSetMode(false); }
KV_BUILTIN(F_SetPerspective) { D3DSetPerspective(Flag(a[0])); }
KV_BUILTIN(F_SetHidden) { D3DSetHidden(Flag(a[0])); }
KV_BUILTIN(F_SetDepth) { D3DSetDepth(Real(a[0])); }
KV_BUILTIN(F_SetLighting) { D3DSetLighting(Flag(a[0])); }
KV_BUILTIN(F_SetShading) { D3DSetShading(Flag(a[0])); }
// Argument order is on-flag, colour, start distance, end distance, which D3DSetFog stores before
// applying.
KV_BUILTIN(F_SetFog) { D3DSetFog(Flag(a[0]), Int(a[1]), Real(a[2]), Real(a[3])); }
KV_BUILTIN(F_SetCulling) { D3DSetCulling(Flag(a[0])); }

// --- Primitives -------------------------------------------------------------

KV_BUILTIN(F_PrimitiveBegin) { Primitive3DBegin(Int(a[0]), -1); }
// The plain begin above passes -1 as its texture id; here the script supplies the id as the second
// argument.
KV_BUILTIN(F_PrimitiveBeginTexture) { Primitive3DBegin(Int(a[0]), Int(a[1])); }
KV_BUILTIN(F_PrimitiveEnd) { Primitive3DEnd(); }
// Primitive3DVertex takes position, normal, colour, then u and v; a plain vertex gets a zero
// normal, the current draw colour and texture coordinates 0, 0.
KV_BUILTIN(F_Vertex) { Primitive3DVertex(Real(a[0]), Real(a[1]), Real(a[2]), 0, 0, 0, DrawColor(), 0, 0); }
KV_BUILTIN(F_VertexColor) {
  Primitive3DVertex(Real(a[0]), Real(a[1]), Real(a[2]), 0, 0, 0, VertexColor(Int(a[3]), Real(a[4])), 0, 0);
}
KV_BUILTIN(F_VertexTexture) {
  // Texture coordinates are script arguments 3 and 4, right after the position.
  Primitive3DVertex(Real(a[0]), Real(a[1]), Real(a[2]), 0, 0, 0, DrawColor(), Real(a[3]), Real(a[4]));
}
KV_BUILTIN(F_VertexTextureColor) {
  // In script order the texture coordinates (3, 4) come before the colour and alpha (5, 6), but
  // the call wants colour first, so the indexes cross over.
  Primitive3DVertex(Real(a[0]), Real(a[1]), Real(a[2]), 0, 0, 0, VertexColor(Int(a[5]), Real(a[6])), Real(a[3]),
                    Real(a[4]));
}
KV_BUILTIN(F_VertexNormal) {
  // Normal components are script arguments 3 to 5.
  Primitive3DVertex(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), DrawColor(), 0, 0);
}
KV_BUILTIN(F_VertexNormalColor) {
  Primitive3DVertex(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]),
                    VertexColor(Int(a[6]), Real(a[7])), 0, 0);
}
KV_BUILTIN(F_VertexNormalTexture) {
  Primitive3DVertex(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), DrawColor(), Real(a[6]),
                    Real(a[7]));
}
KV_BUILTIN(F_VertexNormalTextureColor) {
  // Full layout: position 0-2, normal 3-5, texture coordinates 6-7, colour 8 and alpha 9.
  Primitive3DVertex(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]),
                    VertexColor(Int(a[8]), Real(a[9])), Real(a[6]), Real(a[7]));
}

// --- Shapes -----------------------------------------------------------------

KV_BUILTIN(F_Block) {
  // Every shape takes two opposite corners in slots 0-5, a texture id in slot 6 and horizontal and
  // vertical texture repeats in slots 7 and 8.
  DrawBlock(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), Int(a[6]), Real(a[7]), Real(a[8]));
}
KV_BUILTIN(F_Cylinder) {
  // Cylinder and cone add a closed flag (9) and a step count (10), which the shape code clamps.
  DrawCylinder(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), Int(a[6]), Real(a[7]),
               Real(a[8]), Flag(a[9]), Int(a[10]));
}
KV_BUILTIN(F_Cone) {
  DrawCone(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), Int(a[6]), Real(a[7]), Real(a[8]),
           Flag(a[9]), Int(a[10]));
}
KV_BUILTIN(F_Ellipsoid) {
  // The ellipsoid has no closed flag, so its step count sits in slot 9.
  DrawEllipsoid(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), Int(a[6]), Real(a[7]),
                Real(a[8]), Int(a[9]));
}
KV_BUILTIN(F_Wall) {
  DrawWall(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), Int(a[6]), Real(a[7]), Real(a[8]));
}
KV_BUILTIN(F_Floor) {
  DrawFloor(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]), Int(a[6]), Real(a[7]), Real(a[8]));
}

// --- Projections ------------------------------------------------------------

KV_BUILTIN(F_Projection) { D3DSetProjection(Point(a), Point(a + 3), Point(a + 6)); }
KV_BUILTIN(F_ProjectionExt) {
  // Beyond the three points, slots 9 to 12 hold the field-of-view angle in degrees, aspect ratio,
  // and near and far clip distances.
  D3DSetProjectionExt(Point(a), Point(a + 3), Point(a + 6), Real(a[9]), Real(a[10]), Real(a[11]), Real(a[12]));
}
// Ortho and perspective both take an area x, y, width, height and an angle.
KV_BUILTIN(F_ProjectionOrtho) { D3DSetProjectionOrtho(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4])); }
KV_BUILTIN(F_ProjectionPerspective) {
  D3DSetProjectionPerspective(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]));
}

// --- Transforms -------------------------------------------------------------

KV_BUILTIN(F_SetIdentity) { TransformSet(MatrixIdentity()); }
// The set_* transforms replace the world matrix outright; the add_* ones further down multiply
// onto the current world instead.
KV_BUILTIN(F_SetTranslation) { TransformSet(MatrixTranslation(Real(a[0]), Real(a[1]), Real(a[2]))); }
KV_BUILTIN(F_SetScaling) { TransformSet(MatrixScaling(Real(a[0]), Real(a[1]), Real(a[2]))); }
// RotationOfDegrees takes 0, 1 and 2 for the x, y and z axes.
KV_BUILTIN(F_SetRotationX) { TransformSet(RotationOfDegrees(0, Real(a[0]))); }
KV_BUILTIN(F_SetRotationY) { TransformSet(RotationOfDegrees(1, Real(a[0]))); }
KV_BUILTIN(F_SetRotationZ) { TransformSet(RotationOfDegrees(2, Real(a[0]))); }
KV_BUILTIN(F_SetRotationAxis) { TransformSet(RotationAxisOfDegrees(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]))); }
KV_BUILTIN(F_AddTranslation) { TransformAdd(MatrixTranslation(Real(a[0]), Real(a[1]), Real(a[2]))); }
KV_BUILTIN(F_AddScaling) { TransformAdd(MatrixScaling(Real(a[0]), Real(a[1]), Real(a[2]))); }
KV_BUILTIN(F_AddRotationX) { TransformAdd(RotationOfDegrees(0, Real(a[0]))); }
KV_BUILTIN(F_AddRotationY) { TransformAdd(RotationOfDegrees(1, Real(a[0]))); }
KV_BUILTIN(F_AddRotationZ) { TransformAdd(RotationOfDegrees(2, Real(a[0]))); }
KV_BUILTIN(F_AddRotationAxis) { TransformAdd(RotationAxisOfDegrees(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]))); }
KV_BUILTIN(F_StackClear) { TransformStackClear(); }
// These report whether the stack call worked: push fails when the stack is full, pop, top and
// discard fail when it is empty.
KV_BUILTIN(F_StackEmpty) { ReturnFlag(result, TransformStackEmpty()); }
KV_BUILTIN(F_StackPush) { ReturnFlag(result, TransformStackPush()); }
KV_BUILTIN(F_StackPop) { ReturnFlag(result, TransformStackPop()); }
KV_BUILTIN(F_StackTop) { ReturnFlag(result, TransformStackTop()); }
KV_BUILTIN(F_StackDiscard) { ReturnFlag(result, TransformStackDiscard()); }

// --- Lights -----------------------------------------------------------------

KV_BUILTIN(F_LightDirection) { LightDefineDirection(Int(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Int(a[4])); }
// Arguments are light index, position x, y, z, range and colour.
KV_BUILTIN(F_LightPoint) {
  LightDefinePoint(Int(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Int(a[5]));
}
// Enabling can still be refused inside LightEnable once the active-light limit is reached, with
// nothing reported back.
KV_BUILTIN(F_LightEnable) { LightEnable(Int(a[0]), Flag(a[1])); }

// --- Models -----------------------------------------------------------------

// Appends a command of `type` with the arguments after the model id.
template <EModelCommand type, int count>
void ModelAdd(CInstance*, CInstance*, int32_t, RValue&, RValue* a) {
  // Slot 0 is the model id; an unknown id makes the call do nothing. The next `count` arguments
  // are all stored as reals, so texture ids, flags and step counts go into the command as doubles.
  // Example: d3d_model_vertex with id 3 and (1, 2, 5) stores type Vertex with reals 1, 2, 5 in
  // model 3.
  C3D_Model* m = GetModel(Int(a[0]));
  if (!m) return;
  RModelCommand c;
  c.type = static_cast<int32_t>(type);
  for (int i = 0; i < count; ++i) c.reals[static_cast<size_t>(i)] = Real(a[i + 1]);
  m->Add(c);
}

// Returns the new model's id for the later model calls.
KV_BUILTIN(F_ModelCreate) { Return(result, ModelCreate()); }
KV_BUILTIN(F_ModelDestroy) { ModelDestroy(Int(a[0])); }
KV_BUILTIN(F_ModelClear) {
  if (C3D_Model* m = GetModel(Int(a[0]))) m->Clear();
}
KV_BUILTIN(F_ModelLoad) {
  C3D_Model* m = GetModel(Int(a[0]));
  // Short-circuit keeps Load from running on a null model; the result is false for an unknown id
  // or a failed load.
  ReturnFlag(result, m && m->Load(Text(a[1])));
}
KV_BUILTIN(F_ModelSave) {
  C3D_Model* m = GetModel(Int(a[0]));
  ReturnFlag(result, m && m->Save(Text(a[1])));
}
KV_BUILTIN(F_ModelDraw) {
  // Draws the model at x, y, z with the texture given in slot 4.
  if (C3D_Model* m = GetModel(Int(a[0]))) m->Draw(Real(a[1]), Real(a[2]), Real(a[3]), Int(a[4]));
}

}  // namespace

// The third column is the number of script arguments; for every ModelAdd row it is the template
// count plus one for the model id, and each handler reads only indexes below it.
void RegisterD3DFunctions() {
  using E = EModelCommand;
  static const struct {
    const char* name;
    BuiltinFunction handler;
    int32_t args;
  } kFunctions[] = {
      {"d3d_start", F_Start, 0},
      {"d3d_end", F_End, 0},
      {"d3d_set_perspective", F_SetPerspective, 1},
      {"d3d_set_hidden", F_SetHidden, 1},
      {"d3d_set_depth", F_SetDepth, 1},
      {"d3d_set_lighting", F_SetLighting, 1},
      {"d3d_set_shading", F_SetShading, 1},
      {"d3d_set_fog", F_SetFog, 4},
      {"d3d_set_culling", F_SetCulling, 1},
      {"d3d_primitive_begin", F_PrimitiveBegin, 1},
      {"d3d_primitive_begin_texture", F_PrimitiveBeginTexture, 2},
      {"d3d_primitive_end", F_PrimitiveEnd, 0},
      {"d3d_vertex", F_Vertex, 3},
      {"d3d_vertex_color", F_VertexColor, 5},
      {"d3d_vertex_texture", F_VertexTexture, 5},
      {"d3d_vertex_texture_color", F_VertexTextureColor, 7},
      {"d3d_vertex_normal", F_VertexNormal, 6},
      {"d3d_vertex_normal_color", F_VertexNormalColor, 8},
      {"d3d_vertex_normal_texture", F_VertexNormalTexture, 8},
      {"d3d_vertex_normal_texture_color", F_VertexNormalTextureColor, 10},
      {"d3d_draw_block", F_Block, 9},
      {"d3d_draw_cylinder", F_Cylinder, 11},
      {"d3d_draw_cone", F_Cone, 11},
      {"d3d_draw_ellipsoid", F_Ellipsoid, 10},
      {"d3d_draw_wall", F_Wall, 9},
      {"d3d_draw_floor", F_Floor, 9},
      {"d3d_set_projection", F_Projection, 9},
      {"d3d_set_projection_ext", F_ProjectionExt, 13},
      {"d3d_set_projection_ortho", F_ProjectionOrtho, 5},
      {"d3d_set_projection_perspective", F_ProjectionPerspective, 5},
      {"d3d_transform_set_identity", F_SetIdentity, 0},
      {"d3d_transform_set_translation", F_SetTranslation, 3},
      {"d3d_transform_set_scaling", F_SetScaling, 3},
      {"d3d_transform_set_rotation_x", F_SetRotationX, 1},
      {"d3d_transform_set_rotation_y", F_SetRotationY, 1},
      {"d3d_transform_set_rotation_z", F_SetRotationZ, 1},
      {"d3d_transform_set_rotation_axis", F_SetRotationAxis, 4},
      {"d3d_transform_add_translation", F_AddTranslation, 3},
      {"d3d_transform_add_scaling", F_AddScaling, 3},
      {"d3d_transform_add_rotation_x", F_AddRotationX, 1},
      {"d3d_transform_add_rotation_y", F_AddRotationY, 1},
      {"d3d_transform_add_rotation_z", F_AddRotationZ, 1},
      {"d3d_transform_add_rotation_axis", F_AddRotationAxis, 4},
      {"d3d_transform_stack_clear", F_StackClear, 0},
      {"d3d_transform_stack_empty", F_StackEmpty, 0},
      {"d3d_transform_stack_push", F_StackPush, 0},
      {"d3d_transform_stack_pop", F_StackPop, 0},
      {"d3d_transform_stack_top", F_StackTop, 0},
      {"d3d_transform_stack_discard", F_StackDiscard, 0},
      {"d3d_light_define_direction", F_LightDirection, 5},
      {"d3d_light_define_point", F_LightPoint, 6},
      {"d3d_light_enable", F_LightEnable, 2},
      {"d3d_model_create", F_ModelCreate, 0},
      {"d3d_model_destroy", F_ModelDestroy, 1},
      {"d3d_model_clear", F_ModelClear, 1},
      {"d3d_model_load", F_ModelLoad, 2},
      {"d3d_model_save", F_ModelSave, 2},
      {"d3d_model_draw", F_ModelDraw, 5},
      {"d3d_model_primitive_begin", ModelAdd<E::PrimitiveBegin, 1>, 2},
      {"d3d_model_primitive_end", ModelAdd<E::PrimitiveEnd, 0>, 1},
      {"d3d_model_vertex", ModelAdd<E::Vertex, 3>, 4},
      {"d3d_model_vertex_color", ModelAdd<E::VertexColor, 5>, 6},
      {"d3d_model_vertex_texture", ModelAdd<E::VertexTexture, 5>, 6},
      {"d3d_model_vertex_texture_color", ModelAdd<E::VertexTextureColor, 7>, 8},
      {"d3d_model_vertex_normal", ModelAdd<E::VertexNormal, 6>, 7},
      {"d3d_model_vertex_normal_color", ModelAdd<E::VertexNormalColor, 8>, 9},
      {"d3d_model_vertex_normal_texture", ModelAdd<E::VertexNormalTexture, 8>, 9},
      {"d3d_model_vertex_normal_texture_color", ModelAdd<E::VertexNormalTextureColor, 10>, 11},
      {"d3d_model_block", ModelAdd<E::Block, 8>, 9},
      {"d3d_model_cylinder", ModelAdd<E::Cylinder, 10>, 11},
      {"d3d_model_cone", ModelAdd<E::Cone, 10>, 11},
      {"d3d_model_ellipsoid", ModelAdd<E::Ellipsoid, 9>, 10},
      {"d3d_model_wall", ModelAdd<E::Wall, 8>, 9},
      {"d3d_model_floor", ModelAdd<E::Floor, 8>, 9},
  };
  // Registration follows table order.
  for (const auto& f : kFunctions) RegisterFunction(f.name, f.handler, f.args);
}
