#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace datafile {

class DataFileWriter;

// A place in the file being written: a chunk and a position in its payload. Its absolute offset is
// known only when the file is laid out.
struct Ref {
    int chunk = -1;
    uint32_t position = 0;
};

// The payload of one chunk, little-endian, with references to strings and to places in any chunk
// that are filled in when the file is laid out.
class Chunk {
public:
    Chunk(std::string tag, int index) : tag_(std::move(tag)), index_(index) {}

    const std::string& Tag() const { return tag_; }
    uint32_t Size() const { return uint32_t(bytes_.size()); }
    Ref Here() const { return {index_, Size()}; }

    Chunk& U8(uint8_t value);
    Chunk& U16(uint16_t value);
    Chunk& U32(uint32_t value);
    Chunk& I32(int32_t value) { return U32(uint32_t(value)); }
    Chunk& F32(float value);
    Chunk& U64(uint64_t value);
    Chunk& Bytes(const void* data, size_t size);
    // A u32 reference to the text of a string of the string table.
    Chunk& String(std::string_view text);
    // A u32 absolute offset of the place.
    Chunk& RefTo(Ref target);
    // Room for a u32 to be set later with SetU32 or SetRef; returns its position.
    uint32_t Reserve();
    void SetU32(uint32_t position, uint32_t value);
    void SetRef(uint32_t position, Ref target);

private:
    friend class DataFileWriter;
    struct Fixup {
        uint32_t position;
        int stringIndex;  // -1 for a place
        Ref target;
    };

    std::string tag_;
    int index_;
    std::vector<uint8_t> bytes_;
    std::vector<Fixup> fixups_;
    DataFileWriter* writer_ = nullptr;
};

// Builds a FORM container of chunks in the order they are added. Strings are pooled and written
// as the "STRG" chunk where PlaceStrings is called (at the end when it never is): a u32 count, the
// offsets of the string records, then the records (u32 length, text, zero byte), padded with zero
// bytes to a multiple of 4.
class DataFileWriter {
public:
    DataFileWriter() = default;
    DataFileWriter(const DataFileWriter&) = delete;
    DataFileWriter& operator=(const DataFileWriter&) = delete;

    Chunk& Add(std::string_view tag);
    Chunk& Get(int index) { return *chunks_[size_t(index)]; }
    void PlaceStrings();
    int StringIndex(std::string_view text);

    std::vector<uint8_t> Build();
    bool WriteTo(const std::string& path);

private:
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<std::string> strings_;
    int stringChunk_ = -1;
};

}  // namespace datafile
