#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// The "AUDO" entries of a data file: each a byte count and that many bytes.
inline std::vector<std::vector<uint8_t>> AudioEntries(const std::vector<uint8_t>& file) {
    auto u32 = [&](size_t at) { return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 3]) << 24; };
    std::vector<std::vector<uint8_t>> entries;
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + u32(at + 4)) {
        if (std::memcmp(&file[at], "AUDO", 4) != 0) continue;
        for (uint32_t i = 0; i < u32(at + 8); ++i) {
            const uint32_t entry = u32(at + 12 + 4 * i);
            entries.emplace_back(file.begin() + entry + 4, file.begin() + entry + 4 + u32(entry));
        }
    }
    return entries;
}
