/*
 * Computes a table-driven CRC-32, one byte per step. The whole-range and string forms both end in
 * CRC32_Continue, which makes sure of the table first; simultaneous first callers wait until it is
 * complete.
 */
#include "runtime/containers/CRC32.h"

#include <cstring>
#include <mutex>

namespace {

uint32_t s_table[256];
std::once_flag s_tableBuilt;

void BuildTable() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t entry = i;
        // Entry 0x80 shifts down to 1 in seven steps, and the eighth leaves 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit) entry = (entry >> 1) ^ ((entry & 1) ? 0xEDB88320u : 0u);
        s_table[i] = entry;
    }
}

}  // namespace

void CRC32_InitTable() { std::call_once(s_tableBuilt, BuildTable); }

uint32_t CRC32_Continue(uint32_t crc, const void* bytes, int64_t length) {
    // A checksum taken before start-up built the table must not come out of an empty one.
    CRC32_InitTable();
    const auto* p = static_cast<const uint8_t*>(bytes);
    // A length of 0 or less returns crc unchanged.
    for (int64_t i = 0; i < length; ++i) crc = (crc >> 8) ^ s_table[(crc ^ p[i]) & 0xFF];
    return crc;
}

uint32_t CRC32_Calculate(const void* bytes, int64_t length) { return CRC32_Continue(0xFFFFFFFFu, bytes, length); }

uint32_t CRC32_CalculateString(const char* text) {
    if (text == nullptr) return 0xFFFFFFFFu;
    return CRC32_Calculate(text, static_cast<int64_t>(std::strlen(text)));
}
