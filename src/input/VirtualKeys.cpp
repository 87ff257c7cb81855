#include "input/VirtualKeys.h"

#include "data/buffers/SaveStream.h"

namespace {

VirtualKey FreeSlot(int32_t index) { return VirtualKey{0, int16_t(index), 0, 0, 0, 0, 0, 0, {0, 0}, 0, 0}; }

struct VirtualKeyTable {
    VirtualKeyTable() {
        for (int32_t i = 0; i < VIRTUAL_KEY_SLOTS; ++i) slots[i] = FreeSlot(i);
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

namespace {
constexpr int32_t kSaveMarker = 852;
constexpr int64_t kSlotBytes = 44;
}  // namespace

void IO_SaveVirtualKeys(IBuffer* buffer) {
    SaveWrite::S32(buffer, kSaveMarker);
    SaveWrite::S32(buffer, VIRTUAL_KEY_SLOTS);
    for (const VirtualKey& slot : s_table.slots) {
        SaveWrite::S16(buffer, slot.flags);
        SaveWrite::S16(buffer, slot.slot);
        for (int32_t word : {slot.x1, slot.y1, slot.x2, slot.y2, slot.width, slot.height, slot.reserved[0],
                             slot.reserved[1], slot.key, slot.button}) {
            SaveWrite::S32(buffer, word);
        }
    }
}

bool IO_ReadVirtualKeys(SaveReader& in, SavedVirtualKeys* out) {
    if (in.S32() != kSaveMarker || in.Failed()) return false;
    const int32_t count = in.Count(kSlotBytes);
    if (in.Failed() || count > VIRTUAL_KEY_SLOTS) return false;
    for (int32_t i = 0; i < VIRTUAL_KEY_SLOTS; ++i) out->slots[i] = FreeSlot(i);
    for (int32_t i = 0; i < count; ++i) {
        VirtualKey& slot = out->slots[i];
        slot.flags = in.S16();
        in.S16();  // the slot's index: each slot keeps its own
        for (int32_t* word : {&slot.x1, &slot.y1, &slot.x2, &slot.y2, &slot.width, &slot.height, &slot.reserved[0],
                              &slot.reserved[1], &slot.key, &slot.button}) {
            *word = in.S32();
        }
    }
    return !in.Failed();
}

void IO_InstallVirtualKeys(const SavedVirtualKeys& saved) {
    for (int32_t i = 0; i < VIRTUAL_KEY_SLOTS; ++i) s_table.slots[i] = saved.slots[i];
}
