/*
 * Moves values and raw bytes in and out of one memory block through a shared position. Write and
 * Read align the position, wrap it when it has reached the end, transfer the bytes and let
 * AdvanceTo set the next position; the raw byte calls skip the alignment, and Peek and Poke leave
 * the position alone. WrapIndex also updates wrapOffset, which keeps alignment counted along the
 * endless stream of a wrapping buffer. Growth ends in Resize, which replaces the block, so a
 * pointer into data does not survive it.
 */
#include "data/buffers/IBuffer.h"

#include "runtime/memory/MemoryManager.h"
#include "runtime/values/VMString.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Gives a power of two from 1 to 1024, which the bit masks in AlignUp and AlignPosition depend on:
// 0 becomes 1, 3 becomes 4 and 5000 becomes 1024.
int32_t RoundAlignment(int alignment) {
    return int32_t(std::bit_ceil(unsigned(std::clamp(alignment, 1, 1024))));
}

// Moves up by at most alignment - 1 bytes, which is why blocks are allocated with `alignment`
// extra bytes. Address 0x1003 with alignment 16 becomes 0x1010.
uint8_t* AlignUp(uint8_t* block, int32_t alignment) {
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    uintptr_t aligned = (address + uintptr_t(alignment) - 1) & ~uintptr_t(alignment - 1);
    return block + (aligned - address);
}

// Floor division, so that positions before 0 count their passes backwards.
int64_t Passes(int64_t position, int64_t size) {
    // With size 10, position 25 gives 2, and both -1 and -10 give -1. The size must not be 0.
    return position >= 0 ? position / size : -((-position + size - 1) / size);
}

int64_t ByteCount(int elementSize, int count) {
    return elementSize > 0 && count > 0 ? int64_t(elementSize) * count : 0;
}

}  // namespace

IBuffer::IBuffer()
    : rawBlock(nullptr),
      allocatedSize(0),
      data(nullptr),
      size(0),
      alignment(1),
      type(buffer_grow),
      position(0),
      usedSize(0),
      wrapOffset(0),
      ownsMemory(true),
      inUseCount(0) {
    Value_InitReal(&scratch, 0);
}

// On failure data stays null and size 0, which the creator has to test.
IBuffer::IBuffer(int size, int type, int alignment) : IBuffer() {
    this->type = type;
    this->alignment = RoundAlignment(alignment);
    if (size < 0 || size > Buffer_MaxSize) return;
    auto* block = static_cast<uint8_t*>(
        MemoryManager_Alloc(size_t(size) + size_t(this->alignment), __FILE__, __LINE__, true));
    if (!block) return;
    rawBlock = block;
    allocatedSize = size + this->alignment;
    // Only rawBlock may go back to the memory manager, since data can lie some bytes behind it.
    data = AlignUp(block, this->alignment);
    this->size = size;
}

IBuffer::IBuffer(void* memory, int size, int type, int alignment, bool ownsMemory) : IBuffer() {
    this->type = type;
    this->alignment = RoundAlignment(alignment);
    // Memory from outside is used from its first byte, without AlignUp, so both pointers are the
    // same.
    rawBlock = data = static_cast<uint8_t*>(memory);
    // Bytes past the largest buffer stay unused, so that every offset keeps fitting in 32 bits.
    this->size = memory ? std::clamp(size, 0, Buffer_MaxSize) : 0;
    allocatedSize = int32_t(std::min<int64_t>(int64_t(this->size) + this->alignment, INT32_MAX));
    this->ownsMemory = ownsMemory;
}

IBuffer::~IBuffer() {
    if (ownsMemory && rawBlock) MemoryManager_Free(rawBlock);
    rawBlock = data = nullptr;
    size = allocatedSize = usedSize = 0;
    Value_Free(&scratch);
}

// Brings any position into 0..size-1; the size must be above 0. With size 10, alignment 4 and
// wrapOffset 0, position 12 gives index 2 and wrapOffset 2, so that AlignPosition still sees index
// 2 as aligned, just as 12 was. A position already inside changes nothing.
int32_t IBuffer::WrapIndex(int64_t position) {
    int64_t passes = Passes(position, size);
    // Every pass of the end moves the stream by `size` bytes against the alignment grid.
    int64_t shift = (passes % alignment) * (size % alignment);
    // The second remainder brings a negative shift back into 0..alignment-1: with alignment 4, -2
    // becomes 2.
    wrapOffset = int32_t(((wrapOffset + shift) % alignment + alignment) % alignment);
    return int32_t(position - passes * size);
}

// The result can lie at or past the end, so callers test the bounds afterwards. With alignment 4
// and no wrapOffset, position 5 becomes 8.
void IBuffer::AlignPosition() {
    if (alignment == 1) return;
    int64_t aligned = ((int64_t(position) + wrapOffset + alignment - 1) & ~int64_t(alignment - 1)) - wrapOffset;
    position = int32_t(std::min<int64_t>(aligned, INT32_MAX));
}

// An end equal to the size is not wrapped yet: the position rests at the end until the next access
// wraps it.
int32_t IBuffer::AdvanceTo(int64_t end) {
    if (end > size && type == buffer_wrap && size > 0) return WrapIndex(end);
    return int32_t(std::min<int64_t>(end, INT32_MAX));
}

// The size must be above 0 when there are bytes to store, or the loop would not finish. With size
// 8, four bytes at offset 6 go to 6, 7, 0 and 1; a length above the size overwrites its own first
// bytes.
void IBuffer::StoreWrapped(int64_t offset, const uint8_t* bytes, int64_t length) {
    while (length > 0) {
        int64_t piece = std::min(length, size - offset);
        std::memcpy(data + offset, bytes, size_t(piece));
        bytes += piece;
        length -= piece;
        offset = 0;
    }
}

void IBuffer::LoadWrapped(int64_t offset, uint8_t* bytes, int64_t length) const {
    while (length > 0) {
        int64_t piece = std::min(length, size - offset);
        std::memcpy(bytes, data + offset, size_t(piece));
        bytes += piece;
        length -= piece;
        offset = 0;
    }
}

bool IBuffer::StoreAtPosition(const uint8_t* bytes, int64_t length) {
    int64_t end = int64_t(position) + length;
    // Tested before anything is copied, so a value that does not fit leaves the data unchanged.
    if (end > size && type != buffer_wrap) {
        if (type != buffer_grow || !GrowTo(end)) return false;
    }
    StoreWrapped(position, bytes, length);
    CoverUsed(end);
    position = AdvanceTo(end);
    return true;
}

// Returns the text's length without the terminator and never looks past the end of the buffer.
int64_t IBuffer::ReadTextAt(int64_t offset, RValue* result) const {
    const char* start = reinterpret_cast<const char*>(data) + offset;
    size_t available = size_t(size - offset);
    if (const void* zero = available ? std::memchr(start, 0, available) : nullptr) {
        Value_SetString(result, start);
        return static_cast<const char*>(zero) - start;
    }
    // No terminator was found, so the rest is copied into a string that supplies one.
    Value_SetString(result, std::string(start, available).c_str());
    return int64_t(available);
}

// Doubles so that many small writes cause few copies: size 10 with end 35 goes to 20, then 40. An
// empty buffer starts from 4.
bool IBuffer::GrowTo(int64_t end) {
    if (end > Buffer_MaxSize) return false;
    int64_t grown = size > 0 ? size : 4;
    while (grown < end) grown *= 2;
    return ResizeExactly(std::min<int64_t>(grown, Buffer_MaxSize));
}

bool IBuffer::ResizeExactly(int64_t newSize) {
    if (newSize < 0 || newSize > Buffer_MaxSize) return false;
    Resize(int(newSize));
    // Resize returns the used size even when it fails, so only the size shows whether it worked.
    return size == newSize;
}

void IBuffer::ReleaseScratch() {
    Value_Free(&scratch);
    scratch.v64 = 0;
    scratch.flags = 0;
    scratch.kind = VALUE_UNDEFINED;
}

int IBuffer::Write(int dataType, const RValue* value) {
    // Alignment comes before the bounds test because it can itself reach the end: in a fixed
    // buffer of size 10 with alignment 4, position 9 becomes 12 and the write gives -2. The
    // position stays moved after such a failure.
    AlignPosition();
    if (position >= size) {
        if (type == buffer_wrap && size > 0) {
            position = WrapIndex(position);
        } else if (type != buffer_grow) {
            return -2;
        }
    }
    BufferEncodedValue encoded;
    if (!BufferDataType_Encode(dataType, value, &encoded)) return -1;
    return StoreAtPosition(encoded.bytes, encoded.length) ? 0 : -2;
}

int IBuffer::WriteArray(int dataType, const uint8_t* bytes, int count) {
    if (dataType != buffer_u8) return -4;
    int64_t length = bytes ? std::max(count, 0) : 0;
    int64_t end = int64_t(position) + length;
    if (end > size) {
        if (type != buffer_grow || end > Buffer_MaxSize) return -2;
        // Takes the larger of twice the size and the needed end: from size 100, end 130 gives 200
        // and end 500 gives 500.
        if (!ResizeExactly(std::min<int64_t>(std::max<int64_t>(2 * int64_t(size), end), Buffer_MaxSize))) return -2;
    }
    if (length > 0) std::memcpy(data + position, bytes, size_t(length));
    position = int32_t(end);
    CoverUsed(end);
    return 0;
}

int IBuffer::Read(int dataType, RValue* result) {
    // Set first, so that an unknown type leaves the number 0; running out of data replaces it with
    // -3.
    Value_SetReal(result, 0);
    AlignPosition();
    if (position >= size) {
        if (type != buffer_wrap || size == 0) {
            Value_SetReal(result, -3);
            return -1;
        }
        position = WrapIndex(position);
    }
    if (BufferDataType_IsText(dataType)) {
        // The text does not wrap; the position passes its terminator even when there was none.
        position = int32_t(position + ReadTextAt(position, result) + 1);
        return 0;
    }
    int length = BufferDataType_Size(dataType);
    // Texts were handled above, so a length of 0 here means an unknown type.
    if (length == 0) return -1;
    int64_t end = int64_t(position) + length;
    if (end > size && type != buffer_wrap) {
        Value_SetReal(result, -3);
        return -1;
    }
    uint8_t bytes[8];
    LoadWrapped(position, bytes, length);
    position = AdvanceTo(end);
    BufferDataType_Decode(dataType, bytes, result);
    return 0;
}

int IBuffer::Seek(int base, int offset) {
    switch (base) {
    case buffer_seek_start:
        // Not limited to the size: a later write in a growing buffer enlarges it to reach the
        // position. Alignment counts from byte 0 again, so wrapOffset is cleared.
        position = std::max(offset, 0);
        wrapOffset = 0;
        break;
    case buffer_seek_relative: {
        int64_t moved = int64_t(position) + offset;
        if (type == buffer_wrap && size > 0) {
            // Moving backwards wraps too: with size 10, position 2 and offset -5 give -3, which
            // becomes 7.
            position = WrapIndex(moved);
        } else {
            position = int32_t(std::clamp<int64_t>(moved, 0, INT32_MAX));
        }
        break;
    }
    case buffer_seek_end:
        // The offset counts back from the end: with size 10, 3 gives 7, 20 gives 0 and a negative
        // offset gives 10.
        position = size - std::min(std::max(offset, 0), size);
        wrapOffset = 0;
        break;
    default:
        break;
    }
    return position;
}

// An offset out of range leaves the result as it was.
void IBuffer::Peek(int offset, int dataType, RValue* result) {
    if (offset < 0) return;
    bool wraps = type == buffer_wrap && size > 0;
    int64_t at = wraps ? offset % size : offset;
    int length = BufferDataType_Size(dataType);
    // Texts have length 0 here, so an offset equal to the size passes and reads as an empty text.
    if (!wraps && at > int64_t(size) - length) return;
    if (BufferDataType_IsText(dataType)) {
        ReadTextAt(at, result);
    } else if (length == 0) {
        Value_SetReal(result, 0);
    } else {
        uint8_t bytes[8];
        LoadWrapped(at, bytes, length);
        BufferDataType_Decode(dataType, bytes, result);
    }
}

void IBuffer::Poke(int offset, int dataType, const RValue* value) {
    BufferEncodedValue encoded;
    if (offset < 0 || !BufferDataType_Encode(dataType, value, &encoded)) return;
    bool wraps = type == buffer_wrap && size > 0;
    int64_t at = wraps ? offset % size : offset;
    // Even a growing buffer is not enlarged here; a value that does not fit is dropped without a
    // report.
    if (!wraps && at + encoded.length > size) return;
    CoverUsed(at + encoded.length);
    StoreWrapped(at, encoded.bytes, encoded.length);
}

// A refused size or a failed allocation leaves the buffer unchanged, because the new block is
// obtained before the old one is touched.
int IBuffer::Resize(int newSize) {
    if (newSize < 0 || newSize > Buffer_MaxSize) return usedSize;
    auto* block = static_cast<uint8_t*>(
        MemoryManager_Alloc(size_t(newSize) + size_t(alignment), __FILE__, __LINE__, false));
    if (!block) return usedSize;
    uint8_t* aligned = AlignUp(block, alignment);
    int32_t kept = data ? std::min(size, newSize) : 0;
    if (kept > 0) std::memcpy(aligned, data, size_t(kept));
    std::memset(aligned + kept, 0, size_t(newSize - kept));
    if (ownsMemory && rawBlock) MemoryManager_Free(rawBlock);
    rawBlock = block;
    allocatedSize = newSize + alignment;
    data = aligned;
    size = newSize;
    // The new block belongs to the buffer, even if the old memory was only lent to it.
    ownsMemory = true;
    if (position >= newSize) {
        position = 0;
        wrapOffset = 0;
    }
    // Shrinking from 100 to 50 with 80 bytes used and position 60 sets the position to 0 and the
    // used size to 50.
    usedSize = std::min(std::max(usedSize, position), newSize);
    return usedSize;
}

// Returns bytes, not elements. With 3 bytes left, a request for 8 gives 3, except in a wrapping
// buffer, which goes round and delivers all 8.
int IBuffer::ReadBytes(void* destination, int elementSize, int count) {
    int64_t total = ByteCount(elementSize, count);
    if (total == 0 || size == 0) return 0;
    if (type == buffer_wrap) {
        if (total > INT32_MAX) return 0;
        position = WrapIndex(position);
        LoadWrapped(position, static_cast<uint8_t*>(destination), total);
        position = AdvanceTo(int64_t(position) + total);
        return int(total);
    }
    if (position >= size) return 0;
    int64_t length = std::min(total, int64_t(size) - position);
    std::memcpy(destination, data + position, size_t(length));
    position += int32_t(length);
    return int(length);
}

int IBuffer::WriteBytes(const void* source, int elementSize, int count) {
    int64_t total = ByteCount(elementSize, count);
    auto* bytes = static_cast<const uint8_t*>(source);
    int64_t end = int64_t(position) + total;
    // Grows to exactly the needed end, without doubling. The result is not needed: if growing
    // fails, the limit below stores only what fits.
    if (total > 0 && type == buffer_grow && end > size) ResizeExactly(end);
    if (total > 0 && type == buffer_wrap && size > 0) {
        if (total > INT32_MAX) return 0;
        position = WrapIndex(position);
        // Computed again, because WrapIndex may have moved the position.
        end = int64_t(position) + total;
        StoreWrapped(position, bytes, total);
        CoverUsed(end);
        position = AdvanceTo(end);
        return int(total);
    }
    int64_t length = position < size ? std::min(total, int64_t(size) - position) : 0;
    if (length > 0) std::memcpy(data + position, bytes, size_t(length));
    position += int32_t(length);
    CoverUsed(position);
    return int(length);
}

// Null when the read gave no text, as at the end of the data. The copy is made before
// ReleaseScratch lets the original go.
char* IBuffer::ReadString() {
    Read(buffer_string, &scratch);
    char* copy = nullptr;
    if (Value_Kind(&scratch) == VALUE_STRING) {
        copy = VM_StrDup(scratch.str && scratch.str->text ? scratch.str->text : "");
    }
    ReleaseScratch();
    return copy;
}

int IBuffer::WriteString(const char* text) {
    Value_SetString(&scratch, text ? text : "\x04");
    // The encoded bytes point into scratch, so it is released only after the write.
    int result = Write(buffer_string, &scratch);
    ReleaseScratch();
    return result;
}
