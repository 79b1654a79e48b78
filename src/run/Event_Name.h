// The display names of events, as error messages and the debug window show
// them.
#pragma once

#include <cstdint>
#include <string>

std::string EventName(int32_t type, int32_t number);
