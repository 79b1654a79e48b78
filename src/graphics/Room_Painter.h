// The room drawing on the graphics device, and fitting the region to a
// room.
#pragma once

// Makes the room drawing use the device (once the device exists).
void InstallDevicePainter();
// Fits the region and the window to the current room: the ports of its
// visible views, or the room itself, within the screen.
void AdaptRegionToRoom();
