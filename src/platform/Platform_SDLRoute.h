// Inside the windowed back-end: which window an event is meant for, and
// handing the events of the runner's own border-less windows to those
// windows, so that the game's input pump leaves them alone.
#pragma once

#include <SDL.h>

#include <functional>

namespace platform {

// The id of the window an event is meant for; 0 for events of no window.
Uint32 EventWindowId(const SDL_Event& e);
// True, after queueing it for the window, when the event belongs to one of
// the runner's own windows.
bool RouteToOwnWindow(const SDL_Event& e);
// Whether the window with this id is one of them.
bool IsOwnWindow(Uint32 windowId);
// Other windows of the runner that stay open beside the game and handle
// their events themselves (the debug window): `take` gets each event of
// the window.
void AddRoutedWindow(Uint32 windowId, std::function<void(const SDL_Event&)> take);
void RemoveRoutedWindow(Uint32 windowId);

}  // namespace platform
