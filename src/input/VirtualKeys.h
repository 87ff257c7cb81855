#pragma once

#include <cstdint>

// The on-screen virtual keys: rectangles in GUI coordinates that act as a key (or a button of
// device 0) while a touch lies inside them. Scripts add and remove them by handle (slot + 1).
// Main thread only.

enum VirtualKeyFlags : int16_t {
    VIRTUAL_KEY_IN_USE = 0x1,
    VIRTUAL_KEY_SHOWN = 0x2,
};

// One slot, laid out as game saves store it (44 bytes).
struct VirtualKey {
    int16_t flags;
    int16_t slot;  // the slot's own index
    int32_t x1, y1, x2, y2;  // x2 = x1 + width, y2 = y1 + height
    int32_t width, height;
    int32_t reserved[2];     // zero when the key is added
    int32_t key;             // virtual-key code pressed; 0 for none
    int32_t button;          // mouse button (1-5) pressed when key is 0
};
static_assert(sizeof(VirtualKey) == 44);

inline constexpr int32_t VIRTUAL_KEY_SLOTS = 128;

// The slot, or null for an index outside the table.
VirtualKey* VirtualKey_Get(int32_t index);
// The first slot whose flags are 0, or null when every slot is taken.
VirtualKey* VirtualKey_FindFree();
// Clears the slot's flags; an index outside the table is ignored.
void VirtualKey_Free(int32_t index);

// Every slot free, as a room end leaves the table.
void VirtualKey_ClearAll();
// Once per frame from the input poll: every key in use that one of the frame's contacts lies in
// reads pressed in the contact's first frame, held while it stays and released when it leaves,
// on top of the live input of the frame. Only slots 0-31 can be hit.
void VirtualKey_Poll();
// The shown keys as white rectangles over the finished frame.
void VirtualKey_Draw();

class IBuffer;
class SaveReader;

// The table as a game save holds it.
struct SavedVirtualKeys {
    VirtualKey slots[VIRTUAL_KEY_SLOTS];
};

// s32 852, s32 slot count, then each slot: s16 flags, s16 slot index, then s32 x1, y1, x2, y2,
// width, height, the two reserved words, key, button.
void IO_SaveVirtualKeys(IBuffer* buffer);
// Reads that section without touching the table: false for another marker, more slots than the
// table holds, or a section cut short. Slots past a smaller saved count come back free.
bool IO_ReadVirtualKeys(SaveReader& in, SavedVirtualKeys* out);
void IO_InstallVirtualKeys(const SavedVirtualKeys& saved);
