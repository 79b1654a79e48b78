// The room position of a window position. Until the game window maps its
// region and views, the window's pixels are the room's.
#include "run/Input_State.h"

bool WindowToRoom(int windowX, int windowY, double& roomX, double& roomY) {
  roomX = windowX;
  roomY = windowY;
  return true;
}
