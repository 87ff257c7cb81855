#include "input/VirtualKeys.h"

namespace {

struct VirtualKeyTable {
    VirtualKeyTable() {
        for (int32_t i = 0; i < VIRTUAL_KEY_SLOTS; ++i) slots[i] = VirtualKey{0, int16_t(i), 0, 0, 0, 0, 0, 0, {0, 0}, 0, 0};
    }
    VirtualKey slots[VIRTUAL_KEY_SLOTS];
};
VirtualKeyTable s_table;

}  // namespace

VirtualKey* VirtualKey_Get(int32_t index) {
    return index >= 0 && index < VIRTUAL_KEY_SLOTS ? &s_table.slots[index] : nullptr;
}

VirtualKey* VirtualKey_FindFree() {
    for (VirtualKey& slot : s_table.slots)
        if (slot.flags == 0) return &slot;
    return nullptr;
}

void VirtualKey_Free(int32_t index) {
    if (VirtualKey* slot = VirtualKey_Get(index)) slot->flags = 0;
}
