/*
 * Collects chunk payloads as bytes and joins them into one FORM file. Appending calls write
 * little-endian values at the end of a payload; a string or place reference writes a zero word and
 * notes a fixup, because absolute offsets are unknown until the payloads have their final sizes.
 * Build first rebuilds the string table, then computes where each payload begins, patches the
 * fixups and emits the chunks in the order they were added. The chunks share the writer's string
 * pool, in which equal texts are stored once.
 */
#include "datafile/DataFileWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace datafile {

Chunk& Chunk::U8(uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

Chunk& Chunk::U16(uint16_t value) { return U8(uint8_t(value)).U8(uint8_t(value >> 8)); }

Chunk& Chunk::U32(uint32_t value) { return U16(uint16_t(value)).U16(uint16_t(value >> 16)); }

Chunk& Chunk::F32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(bits);
}

Chunk& Chunk::U64(uint64_t value) { return U32(uint32_t(value)).U32(uint32_t(value >> 32)); }

Chunk& Chunk::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
}

Chunk& Chunk::String(std::string_view text) {
    // The position is taken before the placeholder is appended, so the fixup covers the
    // placeholder itself.
    fixups_.push_back({Size(), writer_->StringIndex(text), {}});
    return U32(0);
}

Chunk& Chunk::RefTo(Ref target) {
    fixups_.push_back({Size(), -1, target});
    return U32(0);
}

uint32_t Chunk::Reserve() {
    const uint32_t position = Size();
    U32(0);
    return position;
}

// Overwrites four bytes already in the payload, so the position must come from Reserve or lie at
// least four bytes before the end.
void Chunk::SetU32(uint32_t position, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[position + i] = uint8_t(value >> (8 * i));
}

void Chunk::SetRef(uint32_t position, Ref target) { fixups_.push_back({position, -1, target}); }

Chunk& DataFileWriter::Add(std::string_view tag) {
    chunks_.push_back(std::make_unique<Chunk>(std::string(tag), int(chunks_.size())));
    chunks_.back()->writer_ = this;
    return *chunks_.back();
}

void DataFileWriter::PlaceStrings() {
    // Only the first call fixes the place of the chunk, which lets Build call this again without
    // moving it.
    if (stringChunk_ < 0) stringChunk_ = Add("STRG").index_;
}

int DataFileWriter::StringIndex(std::string_view text) {
    for (size_t i = 0; i < strings_.size(); ++i) {
        if (strings_[i] == text) return int(i);
    }
    strings_.emplace_back(text);
    return int(strings_.size() - 1);
}

std::vector<uint8_t> DataFileWriter::Build() {
    PlaceStrings();
    Chunk& strg = *chunks_[size_t(stringChunk_)];
    // Starting from an empty payload lets a later Build take in strings pooled since an earlier
    // one.
    strg.bytes_.clear();
    strg.U32(uint32_t(strings_.size()));
    std::vector<uint32_t> tablePositions;
    for (size_t i = 0; i < strings_.size(); ++i) tablePositions.push_back(strg.Reserve());
    std::vector<uint32_t> recordPositions;
    for (size_t i = 0; i < strings_.size(); ++i) {
        recordPositions.push_back(strg.Size());
        strg.U32(uint32_t(strings_[i].size())).Bytes(strings_[i].data(), strings_[i].size()).U8(0);
    }
    // Chunks after the strings start on a 4-byte boundary of the file, as readers that align their
    // records to the file expect.
    while (strg.Size() % 4) strg.U8(0);

    std::vector<uint32_t> payloadOffsets;
    // The FORM header takes 8 bytes and so does each chunk header. Payloads of 12 and 20 bytes
    // begin at 16 and 36, offset ends at 56, and the FORM size is 48.
    uint32_t offset = 8;
    for (const auto& chunk : chunks_) {
        payloadOffsets.push_back(offset + 8);
        offset += 8 + chunk->Size();
    }
    for (size_t i = 0; i < strings_.size(); ++i) {
        strg.SetU32(tablePositions[i], payloadOffsets[size_t(stringChunk_)] + recordPositions[i]);
    }

    std::vector<uint8_t> file;
    auto put32 = [&file](uint32_t value) {
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(value >> (8 * i)));
    };
    file.insert(file.end(), {'F', 'O', 'R', 'M'});
    put32(offset - 8);
    for (const auto& chunk : chunks_) {
        for (const Chunk::Fixup& fixup : chunk->fixups_) {
            // A string reference skips the length word and lands on the text, whereas the offsets
            // in the string table point at the length.
            const uint32_t value = fixup.stringIndex >= 0
                                       ? payloadOffsets[size_t(stringChunk_)] + recordPositions[size_t(fixup.stringIndex)] + 4
                                       : payloadOffsets[size_t(fixup.target.chunk)] + fixup.target.position;
            chunk->SetU32(fixup.position, value);
        }
        file.insert(file.end(), chunk->Tag().begin(), chunk->Tag().begin() + 4);
        put32(chunk->Size());
        file.insert(file.end(), chunk->bytes_.begin(), chunk->bytes_.end());
    }
    return file;
}

bool DataFileWriter::WriteTo(const std::string& path) {
    const std::vector<uint8_t> bytes = Build();
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        // A failure here is not reported by itself; it shows when fopen cannot create the file.
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the test so the file is closed even after a short write, and a failed
    // final flush also yields false.
    return std::fclose(file) == 0 && written;
}

}  // namespace datafile
