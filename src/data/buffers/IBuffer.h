#pragma once

#include "data/buffers/BufferDataType.h"
#include "runtime/values/Value.h"

#include <cstdint>

// Bases of IBuffer::Seek.
enum BufferSeek : int32_t {
    buffer_seek_start = 0,
    buffer_seek_relative = 1,
    buffer_seek_end = 2,
};

// The largest buffer: its size and the largest alignment must still fit the int32 allocated size,
// so that no size, offset or growth step can overflow.
inline constexpr int32_t Buffer_MaxSize = INT32_MAX - 1024;

// The engine's byte buffer: a block with a size, an alignment, a kind (`BufferType`), a
// read/write position and a high-water mark of written bytes. Script buffers, file contents,
// packets and snapshots all live in one. Used from the main thread only.
//
// Invariants: 0 <= usedSize <= size; data lies inside the raw block; 0 <= position, which may
// stand past the size (a seek from the start has no upper bound).
class IBuffer {
public:
    // No memory, size 0, alignment 1, buffer_grow.
    IBuffer();
    // A cleared block of `size` bytes aligned to `alignment`, rounded up to a power of two of at
    // most 1024. A size outside 0..Buffer_MaxSize, or a block the memory manager cannot give,
    // leaves the buffer without memory and of size 0.
    IBuffer(int size, int type, int alignment);
    // A buffer over given memory, used from its first byte (at most Buffer_MaxSize bytes of it);
    // freed with the memory manager when `ownsMemory` is set.
    IBuffer(void* memory, int size, int type, int alignment, bool ownsMemory);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Writes one value at the aligned position: 0 stored; -1 type outside 1..13 or no text; -2 no
    // room (a full fixed buffer, or growth beyond Buffer_MaxSize).
    virtual int Write(int dataType, const RValue* value);
    // Copies bytes in at the position without alignment: 0, -2 no room, -4 a type other than
    // buffer_u8. Only grow buffers make room; wrap buffers refuse like fixed ones.
    virtual int WriteArray(int dataType, const uint8_t* bytes, int count);
    // Reads one value at the aligned position into the result: 0; -1 with the number -3 when the
    // read lies outside the buffer; -1 with the number 0 for a type outside 1..13.
    virtual int Read(int dataType, RValue* result);
    // Moves the position by a `BufferSeek` base and returns it.
    virtual int Seek(int base, int offset);
    // Reads a value at an offset without aligning or moving the position; out-of-range requests
    // leave the result as it was.
    virtual void Peek(int offset, int dataType, RValue* result);
    // Writes a value at an offset without aligning or moving the position; out-of-range requests
    // do nothing.
    virtual void Poke(int offset, int dataType, const RValue* value);

    // The bulk operations. Ranges of used bytes (Save, Base64Encode, Compress): the offset is
    // clamped to [0, usedSize - 1], a negative size means the used size, and the size is clipped
    // to the bytes after the offset.

    // Writes the range of used bytes as the whole file, in the save area.
    virtual bool Save(const char* fileName, int offset, int size);
    // Pours `size` bytes of the file from `sourceOffset` (a negative size: all) into the buffer at
    // `destinationOffset`: grow buffers grow to fit, wrap buffers wrap, others clip. The save area
    // is read first, then the game's folder. False for URLs and files found in neither place.
    virtual bool Load(const char* fileName, int sourceOffset, int size, int destinationOffset);
    // The Base64 text of the range of used bytes.
    virtual void Base64Encode(RValue* result, int offset, int size);
    // Decodes the text and pours the bytes in as Load does; false when it decodes to nothing.
    virtual bool Base64Decode(const char* text, int destinationOffset, int count);
    // Digests over the whole size: a negative size means the buffer's size, wrap buffers wrap
    // around the end (more than once when asked), others clip. MD5 of an empty range leaves the
    // result alone; SHA-1 and CRC-32 give the digest of no bytes.
    virtual void MD5(RValue* result, int offset, int size);
    virtual void SHA1(RValue* result, int offset, int size);
    virtual void CRC32(RValue* result, int offset, int size);

    // Moves the bytes into a new block of the new size, zero-filling the rest, and returns the
    // used size. A position at or past the new size restarts at 0. A negative size or one above
    // Buffer_MaxSize is refused and changes nothing.
    virtual int Resize(int newSize);

    // Copies `count` bytes (a negative count: the whole size) into another buffer with
    // Buffer_CopyMemory. Nothing happens for a count of 0, or a source offset at or past the used
    // size unless the count is negative.
    virtual void CopyTo(int sourceOffset, int count, IBuffer* destination, int destinationOffset);
    // Repeats a value over a range: with a stride above 0 one value every `stride` bytes from the
    // offset, otherwise one at every multiple of the alignment; the bytes between are gaps,
    // zeroed when `zeroGaps` is set. A negative size means the buffer's size.
    virtual void Fill(int offset, int size, int dataType, const RValue* value, int stride, bool zeroGaps);
    // Appends the surface's pixels, row after row, at the position.
    virtual void GetSurface(int surface);
    // Uploads the bytes from the offset as the surface's whole picture, when enough are there.
    virtual void SetSurface(int surface, int offset);
    // The range of used bytes as a zlib stream in a new memory-manager block that the caller
    // frees; null for an empty range, a zlib error, or a result above Buffer_MaxSize.
    virtual uint8_t* Compress(int offset, int size, int* compressedSize);
    // The used bytes inflated into a new memory-manager block that the caller frees; null (with a
    // console line for zlib errors) when there is nothing to inflate, the stream is broken, or the
    // result would pass Buffer_MaxSize.
    virtual uint8_t* Decompress(int* decompressedSize);

    // Copies elementSize x count bytes from the position and advances it; returns the bytes read.
    // Wrap buffers read across the end, other kinds stop there.
    int ReadBytes(void* destination, int elementSize, int count);
    // Copies elementSize x count bytes in at the position and advances it; returns the bytes
    // written. Grow buffers grow to exactly what is needed, wrap buffers write across the end,
    // fixed ones clip.
    int WriteBytes(const void* source, int elementSize, int count);
    // Reads a buffer_string; the copy is the caller's (VM_Free), null when no string came back.
    char* ReadString();
    // Writes a buffer_string; a null text writes the one-byte text 0x04.
    int WriteString(const char* text);
    // Resizes to exactly the new size; false when that size cannot be had (beyond Buffer_MaxSize
    // or without memory), the buffer then unchanged.
    bool ResizeExactly(int64_t newSize);

    uint8_t* rawBlock;      // as allocated or handed in
    int32_t allocatedSize;  // size + alignment
    uint8_t* data;          // rawBlock rounded up to the alignment
    int32_t size;
    int32_t alignment;      // power of two, 1 to 1024
    int32_t type;           // BufferType
    int32_t position;
    int32_t usedSize;       // highest position ever written, never above the size
    // For wrap buffers: the bytes passed since the last seek from the start or end, modulo the
    // alignment, so that alignment follows the stream rather than the index in the block.
    int32_t wrapOffset;
    RValue scratch;  // working value of ReadString and WriteString
    bool ownsMemory;
    int32_t inUseCount;  // pending asynchronous users; deleting waits for 0

    // Raises the used size to cover the bytes up to `end`, never past the size.
    void CoverUsed(int64_t end) {
        if (end > usedSize) usedSize = int32_t(end < size ? end : size);
    }

protected:
    // Brings a position of a wrap buffer (size above 0) into [0, size), counting each pass of the
    // end into the wrap offset.
    int32_t WrapIndex(int64_t position);

private:
    void AlignPosition();
    // The position after bytes that end at `end`: wrap buffers restart at 0 once they pass the
    // end; a value that ends exactly at the end leaves the position there.
    int32_t AdvanceTo(int64_t end);
    // Copies bytes to or from `offset`, continuing at 0 when they reach the size.
    void StoreWrapped(int64_t offset, const uint8_t* bytes, int64_t length);
    void LoadWrapped(int64_t offset, uint8_t* bytes, int64_t length) const;
    // Stores bytes at the position and advances past them: grows, wraps or refuses by type.
    bool StoreAtPosition(const uint8_t* bytes, int64_t length);
    // Sets the result to the text at `offset`, up to the first zero byte or the end of the block,
    // and returns its length.
    int64_t ReadTextAt(int64_t offset, RValue* result) const;
    // Doubles the size (from 4) until `end` fits; false beyond Buffer_MaxSize or without memory.
    bool GrowTo(int64_t end);
    void ReleaseScratch();
    // The range of used bytes that Save, Base64Encode and Compress work on.
    void UsedRange(int offset, int size, int64_t* from, int64_t* count) const;
    // Calls `visit` with the pieces of the digest range, in order.
    template <typename Visit>
    void ForEachDigestPiece(int offset, int size, Visit visit) const;
};
