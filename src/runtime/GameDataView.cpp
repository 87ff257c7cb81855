/*
 * Reads and patches little-endian fields of a data image with bounds checks. A failed check sets
 * failed_, which nothing here clears, and the read yields zero or null, so a caller can read a run
 * of fields and test for failure once at the end. The chunk walk stops as soon as failed_ is set.
 */
#include "runtime/GameDataView.h"

#include <cstring>

bool GameDataView::Require(uint64_t offset, uint64_t length) {
    if (Contains(offset, length)) return true;
    failed_ = true;
    return false;
}

uint8_t GameDataView::U8(uint64_t offset) { return Require(offset, 1) ? image_.bytes[offset] : 0; }

uint16_t GameDataView::U16(uint64_t offset) {
    if (!Require(offset, 2)) return 0;
    return uint16_t(image_.bytes[offset] | image_.bytes[offset + 1] << 8);
}

uint32_t GameDataView::U32(uint64_t offset) { return Require(offset, 4) ? image_.U32(int64_t(offset)) : 0; }

float GameDataView::F32(uint64_t offset) {
    const uint32_t bits = U32(offset);
    float value;
    // Copies the bit pattern; a numeric conversion would change the value.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void GameDataView::WriteU32(uint64_t offset, uint32_t value) {
    if (Require(offset, 4)) image_.WriteU32(int64_t(offset), value);
}

void GameDataView::WriteI16(uint64_t offset, int16_t value) {
    if (!Require(offset, 2)) return;
    // Low byte first: -2 is 0xFFFE and is stored as FE FF.
    image_.bytes[offset] = uint8_t(uint16_t(value));
    image_.bytes[offset + 1] = uint8_t(uint16_t(value) >> 8);
}

const char* GameDataView::String(uint32_t offset) {
    // Offset zero means no string and is not a failure, unlike an offset that yields no text.
    if (offset == 0) return nullptr;
    const char* text = image_.Text(offset);
    if (!text) failed_ = true;
    return text;
}

uint32_t GameDataChunk::TableCount(uint64_t at) {
    const uint32_t count = U32(at);
    // The count is widened before multiplying, so a huge one cannot wrap round and pass the check.
    return Require(at + 4, uint64_t(count) * 4) ? count : 0;
}

bool GameDataView::NextChunk(uint64_t* at, GameDataChunk* chunk) {
    // Reaching the end returns false without setting failed_, which tells a finished walk from a
    // broken one.
    if (failed_ || *at >= image_.size) return false;
    if (!Require(*at, 8)) return false;
    *chunk = GameDataChunk{this, U32(*at), uint32_t(*at + 8), U32(*at + 4)};
    // With *at = 100 and a length of 20, the contents start at 108 and the next chunk at 128. If
    // the contents do not fit, *at stays on this chunk.
    if (!Require(chunk->offset, chunk->length)) return false;
    *at = uint64_t(chunk->offset) + chunk->length;
    return true;
}
