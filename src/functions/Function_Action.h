// The functions behind the drag-and-drop actions of objects: one action_
// function per action. Most are thin layers over the language's own
// functions that add the relative choice of the running action
// (argument_relative): positions then count from self's x and y, and
// values are added to the current ones. Questions return 1 or 0. They are
// ordinary built-in functions, so code can call them too.
#pragma once

// Enters every action_ function into the function table. Called after the
// functions they build on are registered.
void RegisterActionFunctions();

// Forgets the particle system and the type and emitter slots that the
// particle actions share (a new game starts without them).
void ResetActionParticles();
