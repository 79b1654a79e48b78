// The room position of a window position: through the region, its scaling
// and the views of the room as they were drawn last.
#include "graphics/Graphics_Window.h"
#include "run/Input_State.h"

bool WindowToRoom(int windowX, int windowY, double& roomX, double& roomY) {
  return MapWindowToRoom(windowX, windowY, roomX, roomY);
}
