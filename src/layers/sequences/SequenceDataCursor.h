#pragma once

#include "runtime/containers/GameDataView.h"

#include <cstdint>

// Reads the records of sequences and curves from a region of the data file (a chunk, or the part
// of one that a record may use), front to back. Every read is checked against the region: one
// that would leave it fails the file and gives 0, so that a reader may go on and look at Failed()
// once it has an answer to give.
struct SequenceDataCursor {
    GameDataView* file;
    uint64_t at;   // absolute offset of the next read
    uint64_t end;  // absolute end of the region

    // The region of a chunk, from one of its absolute offsets on; a cursor at the end (failed) when
    // the offset lies outside the chunk.
    static SequenceDataCursor InChunk(const GameDataChunk& chunk, uint64_t offset) {
        const uint64_t end = uint64_t(chunk.offset) + chunk.length;
        SequenceDataCursor cursor{chunk.file, offset, end};
        if (offset < chunk.offset || offset > end) {
            chunk.file->Fail();
            cursor.at = end;
        }
        return cursor;
    }

    bool Failed() const { return file->Failed(); }
    uint64_t Left() const { return at <= end ? end - at : 0; }

    bool Require(uint64_t bytes) {
        if (bytes <= Left()) return true;
        file->Fail();
        at = end;
        return false;
    }
    uint32_t U32() {
        if (!Require(4)) return 0;
        const uint32_t value = file->U32(at);
        at += 4;
        return value;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32() {
        if (!Require(4)) return 0.0f;
        const float value = file->F32(at);
        at += 4;
        return value;
    }
    // A count of records of at least `minimum` bytes each that must fit in what is left: bounds
    // both the loop and the memory a small file can claim. 0 (failed) for one that cannot.
    int32_t Count(uint64_t minimum) {
        const int32_t count = I32();
        if (count >= 0 && uint64_t(count) * minimum <= Left()) return count;
        file->Fail();
        at = end;
        return 0;
    }
    // The text at a string reference of the file (anywhere in it, ending inside it); null for the
    // reference 0 and, failed, for a text that does not end inside the file.
    const char* String() { return file->String(U32()); }
    // Raised to the next multiple of 4 from the start of the file.
    void Align() { at = (at + 3) & ~uint64_t(3); }
};
