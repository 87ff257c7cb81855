#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A run of input bytes whose size changes only by Resize, which zero-fills it.
class ByteBuffer {
public:
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    int32_t size() const { return int32_t(bytes_.size()); }
    // A new size is a new, zero-filled buffer; the same size keeps the bytes.
    void Resize(int32_t size) {
        const std::size_t wanted = size > 0 ? std::size_t(size) : 0;
        if (wanted != bytes_.size()) bytes_.assign(wanted, 0);
    }

private:
    std::vector<uint8_t> bytes_;
};
