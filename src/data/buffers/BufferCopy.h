#pragma once

class IBuffer;

// The copy engine through which bytes are poured into buffers and between memory blocks. All
// arithmetic is done in 64 bits, so no offset or count can overflow.

// Copies `count` bytes (a negative count: the source length) of the source from `sourceOffset`
// into the buffer at `destinationOffset`, and returns the destination offset after the last byte
// copied (taken modulo the size when the destination wraps), or -1 when nothing could be copied.
// - Source wrap: the offset is brought into the source and the copy wraps at its end; otherwise
//   the offset is clamped into the source and the count clipped to the bytes after it.
// - A grow buffer with `grow` set is resized to exactly what the copy needs; otherwise a wrapping
//   destination wraps from its offset taken modulo the size, and any other clips at its end.
// The used size grows to cover the bytes copied.
int Buffer_CopyMemory(IBuffer* destination, const void* source, int sourceLength, int sourceOffset, int count,
                      int destinationOffset, bool grow, bool destinationWrap, bool sourceWrap);

// The same rules between two memory blocks, without growth; both lengths must be at least 1.
int Buffer_CopyMemoryToMemory(void* destination, int destinationLength, const void* source, int sourceLength,
                              int sourceOffset, int count, int destinationOffset, bool destinationWrap,
                              bool sourceWrap);
