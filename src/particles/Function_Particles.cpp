/*
 * Exposes the particle engine to scripts. Each part_ builtin looks up a type, system or system
 * element by the ids in its first arguments and writes the remaining arguments into that object's
 * fields. It does nothing when an id does not resolve. The create, destroy, destroy_all, exists
 * and clear functions of emitters, attractors, destroyers, deflectors and changers all come from
 * one set of templates. These are parameterised by a pointer to the element table in
 * RParticleSystem, and RegisterElement registers them under a prefix. RegisterParticleFunctions
 * builds the whole name table, including aliases.
 */
#include "particles/Function_Particles.h"

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "particles/Particle_Effect.h"
#include "particles/Particle_Main.h"

namespace {

using namespace particles;
using args::Flag;
using args::Int;
using args::Int64;
using args::Real;
using args::Return;
using args::ReturnFlag;

// Reads four consecutive arguments as the four reals of an RRange. Callers pass a + 1, so the
// range starts right after the type id.
RRange Range(const RValue* a) { return {Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3])}; }

// --- Types ---------------------------------------------------------------

KV_BUILTIN(F_TypeCreate) { Return(result, TypeCreate()); }
KV_BUILTIN(F_TypeDestroy) { TypeDestroy(Int64(a[0])); }
KV_BUILTIN(F_TypeExists) { ReturnFlag(result, TypeExists(Int64(a[0]))); }
KV_BUILTIN(F_TypeClear) {
  // The setters below follow this pattern: Type returns null for an unknown id, and the call is
  // then ignored without an error.
  if (RParticleType* t = Type(Int64(a[0]))) t->Clear();
}
KV_BUILTIN(F_TypeShape) {
  if (RParticleType* t = Type(Int64(a[0]))) {
    t->shape = Int(a[1]);
    // Resetting sprite to -1 undoes any sprite id set earlier by part_type_sprite.
    t->sprite = -1;
  }
}
KV_BUILTIN(F_TypeSprite) {
  if (RParticleType* t = Type(Int64(a[0]))) {
    // a[2] to a[4] are read as flags, so registration counts five arguments with the type id.
    t->sprite = Int(a[1]);
    t->animate = Flag(a[2]);
    t->stretch = Flag(a[3]);
    t->randomStart = Flag(a[4]);
  }
}
KV_BUILTIN(F_TypeSize) {
  // The range takes a[1] to a[4], which makes the five arguments registered for part_type_size.
  if (RParticleType* t = Type(Int64(a[0]))) t->size = Range(a + 1);
}
KV_BUILTIN(F_TypeScale) {
  if (RParticleType* t = Type(Int64(a[0]))) {
    t->xscale = Real(a[1]);
    t->yscale = Real(a[2]);
  }
}
KV_BUILTIN(F_TypeLife) {
  if (RParticleType* t = Type(Int64(a[0]))) {
    // Both bounds are stored as given; nothing here makes lifeMin at most lifeMax.
    t->lifeMin = Int(a[1]);
    t->lifeMax = Int(a[2]);
  }
}
KV_BUILTIN(F_TypeStep) {
  if (RParticleType* t = Type(Int64(a[0]))) {
    t->stepNumber = Int(a[1]);
    t->stepType = Int(a[2]);
  }
}
KV_BUILTIN(F_TypeDeath) {
  if (RParticleType* t = Type(Int64(a[0]))) {
    t->deathNumber = Int(a[1]);
    t->deathType = Int(a[2]);
  }
}
KV_BUILTIN(F_TypeSpeed) {
  if (RParticleType* t = Type(Int64(a[0]))) t->speed = Range(a + 1);
}
KV_BUILTIN(F_TypeDirection) {
  if (RParticleType* t = Type(Int64(a[0]))) t->direction = Range(a + 1);
}
KV_BUILTIN(F_TypeOrientation) {
  if (RParticleType* t = Type(Int64(a[0]))) {
    t->orientation = Range(a + 1);
    // The flag is the sixth argument, a[5], after the id and the four range values.
    t->orientationRelative = Flag(a[5]);
  }
}
KV_BUILTIN(F_TypeGravity) {
  if (RParticleType* t = Type(Int64(a[0]))) {
    t->gravityAmount = Real(a[1]);
    t->gravityDirection = Real(a[2]);
  }
}

// The colour setters: a kind and up to six values, rounded when they are
// colours.
template <int32_t Kind, int Count, bool Colors>
KV_BUILTIN(F_TypeColor) {
  // Kind records which colour scheme the values belong to. Count values follow the id, so
  // part_type_color_rgb reads a[1] to a[6], while part_type_color1 reads only a[1].
  RParticleType* t = Type(Int64(a[0]));
  if (!t) return;
  t->colorKind = Kind;
  // With Colors true each value goes through Int; with false the real is kept, as for the rgb and
  // hsv ranges. Slots past Count keep whatever an earlier call stored.
  for (int i = 0; i < Count; ++i) t->colors[i] = Colors ? Int(a[i + 1]) : Real(a[i + 1]);
}

KV_BUILTIN(F_TypeAlpha1) {
  // A single alpha fills all three slots.
  if (RParticleType* t = Type(Int64(a[0]))) t->alpha[0] = t->alpha[1] = t->alpha[2] = Real(a[1]);
}
KV_BUILTIN(F_TypeAlpha2) {
  if (RParticleType* t = Type(Int64(a[0]))) {
    t->alpha[0] = Real(a[1]);
    // The middle slot is the mean of the two: alpha2(1, 0) stores 1, 0.5 and 0.
    t->alpha[1] = (Real(a[1]) + Real(a[2])) / 2;
    t->alpha[2] = Real(a[2]);
  }
}
KV_BUILTIN(F_TypeAlpha3) {
  if (RParticleType* t = Type(Int64(a[0])))
    for (int i = 0; i < 3; ++i) t->alpha[i] = Real(a[i + 1]);
}
KV_BUILTIN(F_TypeBlend) {
  if (RParticleType* t = Type(Int64(a[0]))) t->additive = Flag(a[1]);
}

// --- Systems -------------------------------------------------------------

KV_BUILTIN(F_SystemCreate) { Return(result, SystemCreate()); }
// These pass the raw system id to free functions that do their own lookup.
KV_BUILTIN(F_SystemDestroy) { SystemDestroy(Int64(a[0])); }
KV_BUILTIN(F_SystemExists) { ReturnFlag(result, SystemExists(Int64(a[0]))); }
KV_BUILTIN(F_SystemClear) { SystemClear(Int64(a[0])); }
KV_BUILTIN(F_SystemDrawOrder) {
  // Flag stores the draw-order choice in oldToNew.
  if (RParticleSystem* s = System(Int64(a[0]))) s->oldToNew = Flag(a[1]);
}
KV_BUILTIN(F_SystemDepth) {
  if (RParticleSystem* s = System(Int64(a[0]))) s->depth = Real(a[1]);
}
KV_BUILTIN(F_SystemPosition) {
  if (RParticleSystem* s = System(Int64(a[0]))) {
    s->x = Real(a[1]);
    s->y = Real(a[2]);
  }
}
// Both automatic flags are plain field writes; the explicit update and draw calls below run
// regardless of them.
KV_BUILTIN(F_SystemAutomaticUpdate) {
  if (RParticleSystem* s = System(Int64(a[0]))) s->automaticUpdate = Flag(a[1]);
}
KV_BUILTIN(F_SystemAutomaticDraw) {
  if (RParticleSystem* s = System(Int64(a[0]))) s->automaticDraw = Flag(a[1]);
}
KV_BUILTIN(F_SystemUpdate) { SystemUpdate(Int64(a[0])); }
KV_BUILTIN(F_SystemDrawIt) { SystemDraw(Int64(a[0])); }

// --- Particles -----------------------------------------------------------

KV_BUILTIN(F_ParticlesCreate) { ParticlesCreate(Int64(a[0]), Real(a[1]), Real(a[2]), Int64(a[3]), Int64(a[4])); }
// The colour sits between the type and the count here: a[3] is the type, a[4] the colour and a[5]
// the count. In part_particles_create, a[4] is the count.
KV_BUILTIN(F_ParticlesCreateColor) {
  const int32_t color = Int(a[4]);
  // The colour is a local, and its address is passed only for the length of this call.
  ParticlesCreate(Int64(a[0]), Real(a[1]), Real(a[2]), Int64(a[3]), Int64(a[5]), &color);
}
KV_BUILTIN(F_ParticlesClear) { ParticlesClear(Int64(a[0])); }
// The count is converted to a double before Return.
KV_BUILTIN(F_ParticlesCount) { Return(result, static_cast<double>(ParticlesCount(Int64(a[0])))); }

// --- Elements: the same five functions for every kind ---------------------

template <class T>
using Table = CElementTable<T> RParticleSystem::*;

// The element (system a[0], id a[1]) of a kind; none when either is
// missing.
template <class T>
T* Element(Table<T> table, const RValue* a) {
  // Resolves two levels: first the system from a[0], then the element with id a[1] in the table
  // that the pointer to member selects. A missing system and a missing element both give null.
  RParticleSystem* s = System(Int64(a[0]));
  return s ? (s->*table).Get(Int64(a[1])) : nullptr;
}

// Kind is a pointer to one CElementTable member of RParticleSystem, such as
// &RParticleSystem::emitters. Each instantiation is the builtin for one element kind.
template <auto Kind>
KV_BUILTIN(F_ElementCreate) {
  RParticleSystem* s = System(Int64(a[0]));
  // Returns -1 when the system id does not resolve; otherwise it returns the id that the table's
  // Create gives.
  Return(result, s ? (s->*Kind).Create() : -1);
}
template <auto Kind>
KV_BUILTIN(F_ElementDestroy) {
  if (RParticleSystem* s = System(Int64(a[0]))) (s->*Kind).Destroy(Int64(a[1]));
}
template <auto Kind>
KV_BUILTIN(F_ElementDestroyAll) {
  if (RParticleSystem* s = System(Int64(a[0]))) (s->*Kind).Clear();
}
template <auto Kind>
KV_BUILTIN(F_ElementExists) {
  RParticleSystem* s = System(Int64(a[0]));
  // False for a missing system and for an id that the table's Get does not find.
  ReturnFlag(result, s && (s->*Kind).Get(Int64(a[1])) != nullptr);
}
template <auto Kind>
KV_BUILTIN(F_ElementClear) {
  // Passes one element id to the table's Reset. destroy_all instead empties the whole table with
  // Clear.
  if (RParticleSystem* s = System(Int64(a[0]))) (s->*Kind).Reset(Int64(a[1]));
}
// Same layout as Range: four consecutive reals. Every region setter reads them from a + 2, after
// the system and element ids.
RRegion Region(const RValue* a) { return {Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3])}; }

KV_BUILTIN(F_EmitterRegion) {
  // Arguments: system, emitter, four region reals in a[2] to a[5], then shape in a[6] and
  // distribution in a[7], eight in all.
  if (REmitter* e = Element(&RParticleSystem::emitters, a)) {
    e->region = Region(a + 2);
    e->shape = Int(a[6]);
    e->distribution = Int(a[7]);
  }
}
KV_BUILTIN(F_EmitterBurst) {
  // Looks the emitter up directly instead of through Element, because EmitterBurst needs the
  // system as well. a[2] and a[3] pass through to EmitterBurst unchanged.
  RParticleSystem* s = System(Int64(a[0]));
  if (!s) return;
  if (const REmitter* e = s->emitters.Get(Int64(a[1]))) EmitterBurst(*s, *e, Int64(a[2]), Int64(a[3]));
}
KV_BUILTIN(F_EmitterStream) {
  if (REmitter* e = Element(&RParticleSystem::emitters, a)) {
    e->streamType = Int(a[2]);
    e->streamNumber = Int(a[3]);
  }
}

KV_BUILTIN(F_AttractorPosition) {
  if (RAttractor* at = Element(&RParticleSystem::attractors, a)) {
    at->x = Real(a[2]);
    at->y = Real(a[3]);
  }
}
KV_BUILTIN(F_AttractorForce) {
  if (RAttractor* at = Element(&RParticleSystem::attractors, a)) {
    // Four values follow the two ids: force, distance, kind and an additive flag, six arguments in
    // all.
    at->force = Real(a[2]);
    at->distance = Real(a[3]);
    at->kind = Int(a[4]);
    at->additive = Flag(a[5]);
  }
}

KV_BUILTIN(F_DestroyerRegion) {
  if (RDestroyer* d = Element(&RParticleSystem::destroyers, a)) {
    // Unlike the emitter region, no distribution follows the shape, so seven arguments are
    // registered.
    d->region = Region(a + 2);
    d->shape = Int(a[6]);
  }
}

KV_BUILTIN(F_DeflectorRegion) {
  if (RDeflector* d = Element(&RParticleSystem::deflectors, a)) d->region = Region(a + 2);
}
KV_BUILTIN(F_DeflectorKind) {
  if (RDeflector* d = Element(&RParticleSystem::deflectors, a)) d->kind = Int(a[2]);
}
KV_BUILTIN(F_DeflectorFriction) {
  if (RDeflector* d = Element(&RParticleSystem::deflectors, a)) d->friction = Real(a[2]);
}

KV_BUILTIN(F_ChangerRegion) {
  if (RChanger* c = Element(&RParticleSystem::changers, a)) {
    // Same layout as the destroyer region: four region reals, then the shape in a[6].
    c->region = Region(a + 2);
    c->shape = Int(a[6]);
  }
}
KV_BUILTIN(F_ChangerKind) {
  if (RChanger* c = Element(&RParticleSystem::changers, a)) c->kind = Int(a[2]);
}
KV_BUILTIN(F_ChangerTypes) {
  if (RChanger* c = Element(&RParticleSystem::changers, a)) {
    c->type1 = Int(a[2]);
    c->type2 = Int(a[3]);
  }
}

// --- Effects -------------------------------------------------------------

template <bool Above>
KV_BUILTIN(F_EffectCreate) {
  // Above is fixed per registration: effect_create_above passes true and effect_create_below
  // passes false. The five script arguments follow in order.
  EffectCreate(Above, Int(a[0]), Real(a[1]), Real(a[2]), Int(a[3]), Int(a[4]));
}
// Clears the effect particles only; the ready-made systems and their types stay in place.
KV_BUILTIN(F_EffectClear) { EffectClear(); }

template <auto Kind>
void RegisterElement(const std::string& prefix) {
  // Registers the five shared element functions as the prefix plus a suffix. For example,
  // part_emitter_create takes 1 argument and part_emitter_exists takes 2.
  RegisterFunction(prefix + "_create", F_ElementCreate<Kind>, 1);
  RegisterFunction(prefix + "_destroy", F_ElementDestroy<Kind>, 2);
  RegisterFunction(prefix + "_destroy_all", F_ElementDestroyAll<Kind>, 1);
  RegisterFunction(prefix + "_exists", F_ElementExists<Kind>, 2);
  RegisterFunction(prefix + "_clear", F_ElementClear<Kind>, 2);
}

}  // namespace

// Each count here equals the number of arguments its builtin reads. For example,
// part_emitter_region reads up to a[7] and is registered with 8.
void RegisterParticleFunctions() {
  RegisterFunction("part_type_create", F_TypeCreate, 0);
  RegisterFunction("part_type_destroy", F_TypeDestroy, 1);
  RegisterFunction("part_type_exists", F_TypeExists, 1);
  RegisterFunction("part_type_clear", F_TypeClear, 1);
  RegisterFunction("part_type_shape", F_TypeShape, 2);
  RegisterFunction("part_type_sprite", F_TypeSprite, 5);
  RegisterFunction("part_type_size", F_TypeSize, 5);
  RegisterFunction("part_type_scale", F_TypeScale, 3);
  RegisterFunction("part_type_life", F_TypeLife, 3);
  RegisterFunction("part_type_step", F_TypeStep, 3);
  RegisterFunction("part_type_death", F_TypeDeath, 3);
  RegisterFunction("part_type_speed", F_TypeSpeed, 5);
  RegisterFunction("part_type_direction", F_TypeDirection, 5);
  RegisterFunction("part_type_orientation", F_TypeOrientation, 6);
  RegisterFunction("part_type_gravity", F_TypeGravity, 3);
  RegisterFunction("part_type_color_mix", F_TypeColor<kColorMix, 2, true>, 3);
  RegisterFunction("part_type_color_rgb", F_TypeColor<kColorRgb, 6, false>, 7);
  RegisterFunction("part_type_color_hsv", F_TypeColor<kColorHsv, 6, false>, 7);
  RegisterFunction("part_type_color1", F_TypeColor<kColorOne, 1, true>, 2);
  RegisterFunction("part_type_color2", F_TypeColor<kColorTwo, 2, true>, 3);
  RegisterFunction("part_type_color3", F_TypeColor<kColorThree, 3, true>, 4);
  // An alias: part_type_color uses the same three-colour builtin as part_type_color3.
  RegisterFunction("part_type_color", F_TypeColor<kColorThree, 3, true>, 4);
  RegisterFunction("part_type_alpha1", F_TypeAlpha1, 2);
  RegisterFunction("part_type_alpha2", F_TypeAlpha2, 3);
  RegisterFunction("part_type_alpha3", F_TypeAlpha3, 4);
  // An alias: part_type_alpha uses the same builtin as part_type_alpha3.
  RegisterFunction("part_type_alpha", F_TypeAlpha3, 4);
  RegisterFunction("part_type_blend", F_TypeBlend, 2);

  RegisterFunction("part_system_create", F_SystemCreate, 0);
  RegisterFunction("part_system_destroy", F_SystemDestroy, 1);
  RegisterFunction("part_system_exists", F_SystemExists, 1);
  RegisterFunction("part_system_clear", F_SystemClear, 1);
  RegisterFunction("part_system_draw_order", F_SystemDrawOrder, 2);
  RegisterFunction("part_system_depth", F_SystemDepth, 2);
  RegisterFunction("part_system_position", F_SystemPosition, 3);
  RegisterFunction("part_system_automatic_update", F_SystemAutomaticUpdate, 2);
  RegisterFunction("part_system_automatic_draw", F_SystemAutomaticDraw, 2);
  RegisterFunction("part_system_update", F_SystemUpdate, 1);
  RegisterFunction("part_system_drawit", F_SystemDrawIt, 1);

  RegisterFunction("part_particles_create", F_ParticlesCreate, 5);
  RegisterFunction("part_particles_create_color", F_ParticlesCreateColor, 6);
  RegisterFunction("part_particles_clear", F_ParticlesClear, 1);
  RegisterFunction("part_particles_count", F_ParticlesCount, 1);

  // RegisterElement adds the five common emitter functions; the emitter-specific ones follow it.
  RegisterElement<&RParticleSystem::emitters>("part_emitter");
  RegisterFunction("part_emitter_region", F_EmitterRegion, 8);
  RegisterFunction("part_emitter_burst", F_EmitterBurst, 4);
  RegisterFunction("part_emitter_stream", F_EmitterStream, 4);
  RegisterElement<&RParticleSystem::attractors>("part_attractor");
  RegisterFunction("part_attractor_position", F_AttractorPosition, 4);
  RegisterFunction("part_attractor_force", F_AttractorForce, 6);
  RegisterElement<&RParticleSystem::destroyers>("part_destroyer");
  RegisterFunction("part_destroyer_region", F_DestroyerRegion, 7);
  RegisterElement<&RParticleSystem::deflectors>("part_deflector");
  RegisterFunction("part_deflector_region", F_DeflectorRegion, 6);
  RegisterFunction("part_deflector_kind", F_DeflectorKind, 3);
  RegisterFunction("part_deflector_friction", F_DeflectorFriction, 3);
  RegisterElement<&RParticleSystem::changers>("part_changer");
  RegisterFunction("part_changer_region", F_ChangerRegion, 7);
  RegisterFunction("part_changer_kind", F_ChangerKind, 3);
  RegisterFunction("part_changer_types", F_ChangerTypes, 4);

  RegisterFunction("effect_create_below", F_EffectCreate<false>, 5);
  RegisterFunction("effect_create_above", F_EffectCreate<true>, 5);
  RegisterFunction("effect_clear", F_EffectClear, 0);
}
