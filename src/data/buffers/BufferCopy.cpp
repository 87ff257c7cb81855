/*
 * Moves bytes into a buffer or a plain memory block under one set of wrap, clip and growth rules.
 * Both entry points first settle the source range, then the place in the destination, and then
 * hand both to one loop that does the moving. That loop relies on the earlier steps: offsets
 * already lie inside their blocks, and counts are clipped on a side that does not wrap. The buffer
 * version also resizes where allowed and reports each piece's end to the buffer's used size.
 */
#include "data/buffers/BufferCopy.h"

#include "data/buffers/IBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// C++ keeps the sign of the dividend, so -3 % 10 is -3 and becomes 7 here. The length must be at
// least 1.
int64_t Modulo(int64_t value, int64_t length) {
    int64_t rest = value % length;
    return rest < 0 ? rest + length : rest;
}

struct SourceRange {
    int64_t offset;
    int64_t count;
};

// The source side of a copy; false when there is no source.
bool TakeSource(const void* source, int sourceLength, int sourceOffset, int count, bool sourceWrap,
                SourceRange* range) {
    // Rejecting an empty source also protects the modulo and the clamp below, which need a length
    // of at least 1.
    if (!source || sourceLength < 1) return false;
    // With 10 source bytes, offset 4 and count -1, the count starts as 10: without wrap it is
    // clipped to 6, with wrap it stays 10 and bytes 4 to 9 are followed by 0 to 3. A count of 0 is
    // no failure; nothing is copied.
    range->count = count < 0 ? sourceLength : count;
    if (sourceWrap) {
        range->offset = Modulo(sourceOffset, sourceLength);
    } else {
        // An offset past the end still copies the last byte: offset 12 in 10 bytes becomes 9, with
        // one byte left.
        range->offset = std::clamp<int64_t>(sourceOffset, 0, sourceLength - 1);
        range->count = std::min<int64_t>(range->count, sourceLength - range->offset);
    }
    return true;
}

struct Destination {
    uint8_t* bytes;
    int64_t length;
    int64_t offset;
    bool wraps;
};

// Where a copy lands in a destination that does not grow; false when it lands nowhere. A
// wrapping destination takes its offset modulo the length; any other clips the count.
bool PlaceInFixed(Destination* destination, int destinationOffset, SourceRange* range) {
    if (destination->length < 1) return false;
    // The count is not clipped here, so a long copy may go round several times, later bytes
    // replacing earlier ones.
    if (destination->wraps) {
        destination->offset = Modulo(destinationOffset, destination->length);
        return true;
    }
    // A negative offset moves to 0 without shortening the count.
    destination->offset = std::max(destinationOffset, 0);
    if (destination->offset >= destination->length) return false;
    range->count = std::min(range->count, destination->length - destination->offset);
    return true;
}

// Copies in pieces bounded by the room left on either side, restarting a wrapping side at 0 at
// its end; `covered` receives the end of each piece. Returns the offset after the last byte.
template <typename Covered>
int64_t CopyPieces(Destination destination, const uint8_t* source, int64_t sourceLength, SourceRange range,
                   bool sourceWrap, Covered covered) {
    // Each piece is at least one byte, so the loop ends: a side that does not wrap reaches its end
    // only when nothing is left. Copying 6 bytes from offset 3 of a wrapping 5-byte source to
    // offset 2 of a wrapping 4-byte destination takes pieces of 2 and 4 and returns 0.
    int64_t left = range.count;
    int64_t from = range.offset;
    while (left > 0) {
        int64_t piece = std::min({left, destination.length - destination.offset, sourceLength - from});
        // A piece may overlap its own source, as when a buffer is copied within itself, which
        // memcpy would not allow.
        std::memmove(destination.bytes + destination.offset, source + from, size_t(piece));
        destination.offset += piece;
        from += piece;
        left -= piece;
        // Reported before the offset restarts at 0, or the end of the block would never count as
        // covered.
        covered(destination.offset);
        if (destination.wraps && destination.offset == destination.length) destination.offset = 0;
        if (sourceWrap && from == sourceLength) from = 0;
    }
    return destination.offset;
}

}  // namespace

int Buffer_CopyMemory(IBuffer* destination, const void* source, int sourceLength, int sourceOffset, int count,
                      int destinationOffset, bool grow, bool destinationWrap, bool sourceWrap) {
    SourceRange range;
    if (!destination || !TakeSource(source, sourceLength, sourceOffset, count, sourceWrap, &range)) return -1;
    Destination place = {nullptr, 0, 0, false};
    // Growth takes precedence over wrapping: the destination wrap flag is ignored on this path.
    if (grow && destination->type == buffer_grow) {
        place.offset = std::max(destinationOffset, 0);
        // With size 8, offset 6 and count 5 the end is 11 and the buffer grows to 11; a buffer
        // already large enough keeps its size.
        int64_t end = place.offset + range.count;
        if (end > destination->size && !destination->ResizeExactly(end)) return -1;
    } else {
        place.length = destination->size;
        place.wraps = destinationWrap;
        if (!PlaceInFixed(&place, destinationOffset, &range)) return -1;
    }
    // Taken only after the resize, which may have changed both.
    place.bytes = destination->data;
    place.length = destination->size;
    return int(CopyPieces(place, static_cast<const uint8_t*>(source), sourceLength, range, sourceWrap,
                          [destination](int64_t end) { destination->CoverUsed(end); }));
}

int Buffer_CopyMemoryToMemory(void* destination, int destinationLength, const void* source, int sourceLength,
                              int sourceOffset, int count, int destinationOffset, bool destinationWrap,
                              bool sourceWrap) {
    SourceRange range;
    if (!destination || !TakeSource(source, sourceLength, sourceOffset, count, sourceWrap, &range)) return -1;
    // Plain memory has no used size, so the callback given to the copy loop does nothing.
    Destination place = {static_cast<uint8_t*>(destination), destinationLength, 0, destinationWrap};
    if (!PlaceInFixed(&place, destinationOffset, &range)) return -1;
    return int(CopyPieces(place, static_cast<const uint8_t*>(source), sourceLength, range, sourceWrap,
                          [](int64_t) {}));
}
