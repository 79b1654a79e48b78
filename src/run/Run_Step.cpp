// Motion without paths and no collisions yet: the motion subsystem takes
// these phases over.
#include "run/Run_Step.h"

#include "run/Instance_Class.h"
#include "run/Room_Instances.h"

void MotionPhase() {
  const std::vector<CInstance*>& active = g_Room->active;
  for (size_t k = 0; k < active.size(); ++k) {
    CInstance* i = active[k];
    i->ApplyFrictionAndGravity();
    if (i->hspeed != 0 || i->vspeed != 0) i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
  }
}

void BoundaryPhase() {}
void CollisionPhase() {}
