// Resources that game code deletes or empties while they may still be in
// use further up the stack: an object whose event is running deletes
// itself, a moment clears its own time line, an event clears its own
// actions. Such resources leave their table at once but stay alive until
// the next step begins, when no code of the game is running any more.
#pragma once

#include <memory>

// Keeps `resource` alive until FreeRetiredResources.
void RetireLater(std::shared_ptr<void> resource);
template <class T>
void RetireLater(std::unique_ptr<T> resource) {
  if (resource) RetireLater(std::shared_ptr<void>(std::move(resource)));
}
// Frees everything retired so far; called where no game code runs.
void FreeRetiredResources();
