// The particle functions of the language: types, systems, particles,
// emitters, attractors, destroyers, deflectors, changers and the
// ready-made effects.
#pragma once

void RegisterParticleFunctions();
