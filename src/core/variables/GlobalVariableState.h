#pragma once

#include "runtime/values/Value.h"

#include <cstdint>
#include <vector>

class IBuffer;

// A global section read but not yet in place: the member values (owned) and the flags.
struct SavedGlobals {
    SavedGlobals() = default;
    SavedGlobals(const SavedGlobals&) = delete;
    SavedGlobals& operator=(const SavedGlobals&) = delete;
    ~SavedGlobals();
    std::vector<RValue> values;
    std::vector<uint8_t> flags;
};

// The global section of the engine's save state: the global count, the global object's members
// 0 .. count-1, and the globalvar flags, every number as an s32.
void Variable_Global_SaveState(IBuffer* buffer);
// Restores a section written by Variable_Global_SaveState. A state written for another global
// count reports "Save game format has changed" and changes nothing.
bool Variable_Global_LoadState(IBuffer* buffer);
// The two halves of Variable_Global_LoadState: reading the section with nothing live changed
// (false, with the same report, where loading fails), and putting what was read in place.
bool Variable_Global_ReadState(IBuffer* buffer, SavedGlobals* out);
void Variable_Global_InstallState(SavedGlobals* saved);
