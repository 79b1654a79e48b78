// Making, destroying, changing and copying instances in the current room,
// and the language's instance functions.
#pragma once

#include <functional>

#include <cstdint>

#include "run/Instance_Match.h"

// The id counter: instances made at run time take the next id.
int32_t NextInstanceId();

// Creates an instance of `object` at (x, y) in the current room and
// performs its create event, after `prepare` (when given) has set it up;
// null (after the error) when the object does not exist.
CInstance* CreateInstance(int32_t object, double x, double y,
                          const std::function<void(CInstance&)>& prepare = nullptr);
// Performs the destroy event and marks the instance deleted.
void DestroyInstance(CInstance* instance);
// Changes the instance into `object`: a new instance carrying the old one's
// fields and id takes its place and the old one is marked deleted. The
// new instance is returned; null (after the error) when the object does
// not exist.
CInstance* ChangeInstance(CInstance* instance, int32_t object, bool performEvents);
// A new instance of the same object with a new id and every other field
// and variable copied.
CInstance* CopyInstance(CInstance* instance, bool performEvent);

// Registers the instance functions.
void RegisterInstanceFunctions();
