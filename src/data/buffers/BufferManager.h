#pragma once

#include <cstdint>

class IBuffer;
struct Mutex;
struct RValue;

// The process-wide table that gives buffers their integer handles: a handle is the index of the
// buffer's slot. The table owns its buffers. Slots are handed out lowest index first, so a freed
// handle comes back with the next buffer; the capacity starts at 32 with the first buffer and
// doubles whenever every slot is taken, and never shrinks.
//
// Slot allocation and freeing take the slot lock; reading a slot takes none. Everything runs on
// the main thread, except extension threads, which reach buffers only under the game lock.

// Makes the slot lock ("Buffer_Alloc") and the game lock ("g_pBufferMutex"), once.
void Buffer_CreateLocks();

// The lock that the frame loop holds while it runs a frame's game work, so that extension threads
// reach buffers only between frames. Null before Buffer_CreateLocks.
Mutex* Buffer_GameLock();

// Reserves the lowest empty slot, growing the table when every slot is taken; -1 when the table
// cannot grow further.
int32_t Buffer_AllocSlot();

// A new buffer of the type in a new slot: its index, or -1. A type outside 0..4 is reported
// ("Unknown buffer type, ...") and takes no slot. A size outside 0..Buffer_MaxSize, or a block
// the memory manager cannot give, makes no buffer either.
int32_t Buffer_Create(int size, int type, int alignment);

// A new buffer holding `size` bytes of memory, all of them used, in a new slot: its index, or -1.
// buffer_fast buffers copy the bytes into a block of their own; every other type takes the memory
// as it is. With `owns` set the buffer takes the memory over either way: it frees it, now or when
// it goes. The type is not tested.
int32_t Buffer_CreateFromMemory(void* memory, int size, bool owns, int type, int alignment);

// Stores a buffer that the caller made in a new slot: its index. Deletes the buffer and gives -1
// when the table cannot grow.
int32_t Buffer_Adopt(IBuffer* buffer);

// The buffer in the slot; null for an index outside the table or an empty slot, without a report.
IBuffer* Buffer_Get(int32_t index);

// Deletes the buffer in the slot (if any), whatever its in-use count, and empties the slot.
void Buffer_Free(int32_t index);

// buffer_delete: deletes the buffer and empties the slot unless asynchronous users still hold it.
// Returns their number (0 when the buffer went, or there was none); the caller reports it.
int32_t Buffer_DeleteUnlessInUse(int32_t index);

// Deletes every buffer and empties every slot (shutdown); the capacity stays.
void Buffer_FreeAll();

// The number of buffers; `highest` receives the highest index that holds one (-1 for none),
// `capacity` the table's capacity.
int32_t Buffer_Count(int32_t* highest, int32_t* capacity);

// IBuffer::WriteArray with buffer_u8, and IBuffer::Write, by index; a missing buffer reports
// "Illegal Buffer Index %d" and gives -1.
int Buffer_WriteArray(int32_t index, const uint8_t* bytes, int count);
int Buffer_Write(int32_t index, int type, const RValue* value);

// A buffer held by an asynchronous user (a load, a request) across frames. Holding raises the
// buffer's in-use count, so that buffer_delete refuses it; but Buffer_Free and Buffer_FreeAll
// still delete it, and a later buffer may take its slot. The serial tells that buffer from a later
// one, so that data arriving late never lands in a buffer that the user did not hold.
struct BufferHold {
    int32_t index;
    uint64_t serial;  // 0: nothing is held
};

// Raises the buffer's in-use count; a hold of nothing when the index names no buffer.
BufferHold Buffer_Hold(int32_t index);
// The held buffer while it is still in its slot; null once it was freed.
IBuffer* Buffer_GetHeld(const BufferHold& hold);
// Lowers the held buffer's in-use count, when it is still there.
void Buffer_Release(const BufferHold& hold);
