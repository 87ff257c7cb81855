#pragma once

#include <cstdint>
#include <cstring>

// The game data file as read into memory, with every access checked against its size: the
// offsets that lead through it come from the file itself, and a corrupt file must end in a load
// error, not in a read or write outside the image. Words are little-endian.
struct DataImage {
    uint8_t* bytes;
    uint32_t size;

    // Whether [offset, offset + length) lies inside the image.
    bool Holds(int64_t offset, int64_t length) const {
        return offset >= 0 && length >= 0 && offset <= int64_t(size) && length <= int64_t(size) - offset;
    }

    // The word at offset; 0 when it is not inside the image, so readers check the bounds of a
    // whole record with Holds and then read its fields.
    uint32_t U32(int64_t offset) const {
        uint32_t word = 0;
        if (Holds(offset, 4)) std::memcpy(&word, bytes + offset, 4);
        return word;
    }

    int32_t S32(int64_t offset) const { return static_cast<int32_t>(U32(offset)); }

    bool WriteU32(int64_t offset, uint32_t word) {
        if (!Holds(offset, 4)) return false;
        std::memcpy(bytes + offset, &word, 4);
        return true;
    }

    // The zero-terminated text at offset; null when it does not end inside the image.
    const char* Text(int64_t offset) const {
        if (!Holds(offset, 1)) return nullptr;
        const void* end = std::memchr(bytes + offset, 0, size_t(size - offset));
        return end ? reinterpret_cast<const char*>(bytes + offset) : nullptr;
    }
};
