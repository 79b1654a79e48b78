// Resource names as the language sees them: names in code resolve to
// resource indices, and messages name objects and time lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The index of the first resource of that name, looking through objects,
// sprites, sounds, backgrounds, paths, fonts, time lines, scripts and rooms
// in this order.
std::optional<int32_t> FindResourceName(std::string_view name);

// "<undefined>" for an index that names no resource.
const std::string& ObjectName(int64_t index);
const std::string& TimeLineName(int64_t index);
