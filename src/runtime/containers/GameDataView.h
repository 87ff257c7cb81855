#pragma once

#include <cstdint>

struct GameDataChunk;

// A bounds-checked view of a data file held in memory (little-endian throughout). Every read
// names an absolute offset and is checked against the file before it touches a byte: a read that
// would leave the file marks the view as failed and gives 0 or null, so that a reader may go on
// and look at Failed() once. Nothing read from the file is trusted to be in range.
class GameDataView {
public:
    GameDataView(uint8_t* image, uint32_t size) : image_(image), size_(size) {}

    uint8_t* Image() const { return image_; }
    uint32_t Size() const { return size_; }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }

    // The range lies inside the file; never marks a failure.
    bool Contains(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    // As Contains, marking a failure when it does not.
    bool Require(uint64_t offset, uint64_t length);

    uint8_t U8(uint64_t offset);
    uint16_t U16(uint64_t offset);
    int16_t I16(uint64_t offset) { return int16_t(U16(offset)); }
    uint32_t U32(uint64_t offset);
    int32_t I32(uint64_t offset) { return int32_t(U32(offset)); }
    float F32(uint64_t offset);
    void WriteU32(uint64_t offset, uint32_t value);
    void WriteI16(uint64_t offset, int16_t value);

    // The zero-terminated text at a string reference; null for the reference 0, and null (with a
    // failure) when the text does not end inside the file.
    const char* String(uint32_t offset);

    // Reads the chunk header at *at and moves *at past the chunk; false at the end of the file and
    // for a chunk that does not fit in it (a failure).
    bool NextChunk(uint64_t* at, GameDataChunk* chunk);

    // The bytes of a checked range, or null (with a failure).
    uint8_t* Bytes(uint64_t offset, uint64_t length) { return Require(offset, length) ? image_ + offset : nullptr; }

private:
    uint8_t* image_;
    uint32_t size_;
    bool failed_ = false;
};

// One chunk of the file: its tag and where its payload lies. Payload-relative reads are checked
// against the payload, so a short chunk cannot lend a reader the bytes of the chunk after it.
struct GameDataChunk {
    GameDataView* file;
    uint32_t tag;
    uint32_t offset;  // of the payload, from the start of the file
    uint32_t length;

    bool Has(uint64_t at, uint64_t bytes) const { return at <= length && bytes <= length - at; }
    bool Require(uint64_t at, uint64_t bytes) {
        if (Has(at, bytes)) return true;
        file->Fail();
        return false;
    }
    uint32_t U32(uint64_t at) { return Require(at, 4) ? file->U32(offset + at) : 0; }
    int32_t I32(uint64_t at) { return int32_t(U32(at)); }
    uint8_t U8(uint64_t at) { return Require(at, 1) ? file->U8(offset + at) : 0; }

    // A u32 count at `at` followed by count u32 words that must fit in the payload; 0 (with a
    // failure) when they do not.
    uint32_t TableCount(uint64_t at);
};

// A chunk tag as the file stores it: four ASCII letters read as a little-endian u32.
constexpr uint32_t ChunkTag(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 | uint32_t(uint8_t(name[2])) << 16 |
           uint32_t(uint8_t(name[3])) << 24;
}

// The four letters of a tag, for log lines.
struct ChunkTagName {
    char text[5];
};
constexpr ChunkTagName ChunkTagText(uint32_t tag) {
    return {{char(tag & 0xff), char(tag >> 8 & 0xff), char(tag >> 16 & 0xff), char(tag >> 24), '\0'}};
}
