/*
 * Keeps a pointer to a packed image table and the number of leading entries that passed the bounds
 * checks. EmbeddedImages_Set has to run first, because the other functions rely on the state it
 * leaves. The table is not copied, so it must outlive the lookups.
 */
#include "graphics/bitmaps/EmbeddedImages.h"

#include "runtime/containers/LittleEndian.h"

#include <cstddef>

namespace {

struct EmbeddedImageTable {
    const uint8_t* table = nullptr;
    uint32_t size = 0;
    int32_t count = 0;     // entries that lie inside the table
    uint64_t total = 0;    // their sizes added up
};
EmbeddedImageTable s_images;

}  // namespace

void EmbeddedImages_Set(const uint8_t* table, uint32_t tableSize) {
    s_images = {table, tableSize, 0, 0};
    if (!table || tableSize < 4) return;
    const uint32_t count = LittleEndian_U32(table);
    for (uint32_t n = 0; n < count; ++n) {
        // Worked out in 64 bits so that a large count cannot wrap: entry 3 starts at 4 + 3 * 8 =
        // 28 and needs bytes 28 to 35.
        const uint64_t entry = 4 + uint64_t(n) * 8;
        if (entry + 8 > tableSize) break;
        const uint32_t size = LittleEndian_U32(table + entry), offset = LittleEndian_U32(table + entry + 4);
        if (uint64_t(offset) + size > tableSize) break;
        ++s_images.count;
        s_images.total += size;
    }
}

int32_t EmbeddedImages_Count() { return s_images.count; }

const uint8_t* EmbeddedImages_Get(int32_t n, uint32_t* size) {
    if (n < 0 || n >= s_images.count) return nullptr;
    const uint8_t* entry = s_images.table + 4 + size_t(n) * 8;
    *size = LittleEndian_U32(entry);
    return s_images.table + LittleEndian_U32(entry + 4);
}

bool EmbeddedImages_Contains(const void* pointer) {
    const auto* p = static_cast<const uint8_t*>(pointer);
    return s_images.table && p >= s_images.table && uint64_t(p - s_images.table) < s_images.total;
}
