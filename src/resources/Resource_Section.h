// The common framing of every resource section in the game data: a section
// version, a slot count, and per slot a presence flag followed, for present
// slots, by the name and the kind's own record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CStream;

// Reads one present slot's record; false fails the section.
using SlotReader = std::function<bool(CStream& s, int32_t index, const std::string& name)>;
// Called before the slots with their count, so that a table can size itself.
using SlotCountHook = std::function<void(int32_t count)>;

// Reads the framing and hands each present slot to `readSlot`. False when
// the section version is not `version` or a record fails.
bool ReadResourceSection(CStream& s, int32_t version, const SlotReader& readSlot,
                         const SlotCountHook& onCount = {});
