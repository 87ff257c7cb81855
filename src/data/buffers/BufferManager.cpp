/*
 * Creation builds the buffer first and takes a slot only when the buffer came out complete, so a
 * failed creation leaves the table as it was. Buffer_Adopt then works in two separately locked
 * steps: Buffer_AllocSlot marks a slot as reserved, and Store puts the buffer in with a fresh
 * serial. Lookups go through Buffer_Get, and holds compare the serial on top of that. Freeing
 * resets the serial to 0, which turns older holds stale.
 */
#include "data/buffers/BufferManager.h"

#include "data/buffers/Buffer_Fast.h"
#include "data/buffers/Buffer_Standard.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Mutex.h"

#include <climits>
#include <vector>

namespace {

struct BufferSlot {
    IBuffer* buffer;
    uint64_t serial;  // which buffer the slot holds; 0 for an empty slot
    bool reserved;    // taken by an allocation whose buffer is not stored yet
};

// Growing moves the slots, so a reference to a BufferSlot must not be kept across
// Buffer_AllocSlot; the buffers themselves stay where they are.
std::vector<BufferSlot> s_slots;
uint64_t s_lastSerial = 0;
Mutex s_allocLock;
Mutex s_gameLock;

constexpr int32_t kFirstCapacity = 32;
// Doubling past this would leave the int32 handles.
constexpr int32_t kMaxCapacity = 1 << 30;

bool IsValidType(int type) { return type >= buffer_fixed && type <= buffer_vbuffer; }

// The slot lock once Buffer_CreateLocks has made it; tests use the table without it.
Mutex* AllocLock() { return s_allocLock.section ? &s_allocLock : nullptr; }

void Store(int32_t slot, IBuffer* buffer) {
    MutexLock lock(AllocLock());
    s_slots[size_t(slot)] = {buffer, ++s_lastSerial, false};
}

// Stores a buffer that got its memory in a new slot; deletes it otherwise.
int32_t Adopt(IBuffer* buffer, bool complete) {
    if (complete) return Buffer_Adopt(buffer);
    delete buffer;
    return -1;
}

}  // namespace

void Buffer_CreateLocks() {
    if (!s_allocLock.section) Mutex_Init(&s_allocLock, "Buffer_Alloc");
    if (!s_gameLock.section) Mutex_Init(&s_gameLock, "g_pBufferMutex");
}

Mutex* Buffer_GameLock() { return s_gameLock.section ? &s_gameLock : nullptr; }

int32_t Buffer_AllocSlot() {
    MutexLock lock(AllocLock());
    for (size_t i = 0; i < s_slots.size(); ++i) {
        // A reserved slot has a null buffer until Store fills it, so testing the pointer alone
        // could hand the same slot out twice.
        if (!s_slots[i].buffer && !s_slots[i].reserved) {
            s_slots[i].reserved = true;
            return int32_t(i);
        }
    }
    const auto first = int32_t(s_slots.size());
    if (first >= kMaxCapacity) return -1;
    // With all 32 slots taken, `first` is 32: the table grows to 64 and slot 32 is the one handed
    // out.
    s_slots.resize(first == 0 ? kFirstCapacity : size_t(first) * 2, BufferSlot{nullptr, 0, false});
    s_slots[size_t(first)].reserved = true;
    return first;
}

int32_t Buffer_Create(int size, int type, int alignment) {
    if (!IsValidType(type)) {
        Error_ReportText(
            "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
        return -1;
    }
    IBuffer* buffer = type == buffer_fast ? static_cast<IBuffer*>(new Buffer_Fast(size, type, alignment))
                                          : new Buffer_Standard(size, type, alignment);
    // The constructors cannot return a failure; they leave data null and size 0 instead. A size of
    // 0 still counts as complete, since its block holds the alignment bytes.
    return Adopt(buffer, buffer->data != nullptr && buffer->size == size);
}

int32_t Buffer_CreateFromMemory(void* memory, int size, bool owns, int type, int alignment) {
    if (type != buffer_fast) {
        auto* buffer = new Buffer_Standard(memory, size, type, alignment, owns);
        buffer->usedSize = buffer->size;
        // The constructor clamps the size, so a difference means that the memory cannot be used in
        // full; deleting the buffer then frees the memory if it was handed over.
        return Adopt(buffer, buffer->size == size);
    }
    auto* buffer = new Buffer_Fast(size, type, alignment);
    bool complete = buffer->data != nullptr && buffer->size == size &&
                    buffer->WriteArray(buffer_u8, static_cast<const uint8_t*>(memory), size) == 0;
    // Freed only after WriteArray has copied the bytes, and also when the copy failed, because the
    // caller has given the memory up.
    if (owns) MemoryManager_Free(memory);
    return Adopt(buffer, complete);
}

int32_t Buffer_Adopt(IBuffer* buffer) {
    int32_t slot = Buffer_AllocSlot();
    if (slot < 0) {
        delete buffer;
        return -1;
    }
    Store(slot, buffer);
    return slot;
}

IBuffer* Buffer_Get(int32_t index) {
    if (index < 0 || size_t(index) >= s_slots.size()) return nullptr;
    return s_slots[size_t(index)].buffer;
}

void Buffer_Free(int32_t index) {
    MutexLock lock(AllocLock());
    if (index < 0 || size_t(index) >= s_slots.size()) return;
    delete s_slots[size_t(index)].buffer;
    s_slots[size_t(index)] = {nullptr, 0, false};
}

int32_t Buffer_DeleteUnlessInUse(int32_t index) {
    MutexLock lock(AllocLock());
    // Buffer_Get takes no lock, so calling it with the slot lock held cannot lock twice.
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return 0;
    if (buffer->inUseCount > 0) return buffer->inUseCount;
    delete buffer;
    s_slots[size_t(index)] = {nullptr, 0, false};
    return 0;
}

void Buffer_FreeAll() {
    MutexLock lock(AllocLock());
    for (BufferSlot& slot : s_slots) {
        delete slot.buffer;
        slot = {nullptr, 0, false};
    }
}

int32_t Buffer_Count(int32_t* highest, int32_t* capacity) {
    int32_t count = 0;
    *highest = -1;
    for (size_t i = 0; i < s_slots.size(); ++i) {
        if (!s_slots[i].buffer) continue;
        ++count;
        *highest = int32_t(i);
    }
    *capacity = int32_t(s_slots.size());
    return count;
}

int Buffer_WriteArray(int32_t index, const uint8_t* bytes, int count) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Report("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteArray(buffer_u8, bytes, count);
}

int Buffer_Write(int32_t index, int type, const RValue* value) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Report("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(type, value);
}

BufferHold Buffer_Hold(int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return {-1, 0};
    ++buffer->inUseCount;
    return {index, s_slots[size_t(index)].serial};
}

// A hold of slot 3 with serial 7 gives null once that slot is refilled under serial 9.
IBuffer* Buffer_GetHeld(const BufferHold& hold) {
    if (hold.serial == 0 || !Buffer_Get(hold.index)) return nullptr;
    return s_slots[size_t(hold.index)].serial == hold.serial ? s_slots[size_t(hold.index)].buffer : nullptr;
}

// The hold itself is not changed, so it must be released once only: a second call could take away
// another user's count.
void Buffer_Release(const BufferHold& hold) {
    if (IBuffer* buffer = Buffer_GetHeld(hold); buffer && buffer->inUseCount > 0) --buffer->inUseCount;
}
