/*
 * Reads and writes little-endian values in a file image, checking each range first. Failure is
 * sticky: a bad access sets failed_, which later good reads do not reset and which ends the chunk
 * walk.
 */
#include "runtime/containers/GameDataView.h"

#include "runtime/containers/LittleEndian.h"

#include <cstring>

bool GameDataView::Require(uint64_t offset, uint64_t length) {
    if (Contains(offset, length)) return true;
    failed_ = true;
    return false;
}

uint8_t GameDataView::U8(uint64_t offset) { return Require(offset, 1) ? image_[offset] : 0; }

uint16_t GameDataView::U16(uint64_t offset) {
    if (!Require(offset, 2)) return 0;
    return LittleEndian_U16(image_ + offset);
}

uint32_t GameDataView::U32(uint64_t offset) {
    if (!Require(offset, 4)) return 0;
    return LittleEndian_U32(image_ + offset);
}

float GameDataView::F32(uint64_t offset) {
    const uint32_t bits = U32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A write that does not fit changes no byte.
void GameDataView::WriteU32(uint64_t offset, uint32_t value) {
    if (!Require(offset, 4)) return;
    for (int i = 0; i < 4; ++i) image_[offset + i] = uint8_t(value >> (8 * i));
}

void GameDataView::WriteI16(uint64_t offset, int16_t value) {
    if (!Require(offset, 2)) return;
    image_[offset] = uint8_t(uint16_t(value));
    image_[offset + 1] = uint8_t(uint16_t(value) >> 8);
}

const char* GameDataView::String(uint32_t offset) {
    if (offset == 0) return nullptr;
    if (!Require(offset, 1)) return nullptr;
    // Require has shown offset to be below size_, so the subtraction cannot wrap.
    if (!std::memchr(image_ + offset, 0, size_ - offset)) {
        failed_ = true;
        return nullptr;
    }
    return reinterpret_cast<const char*>(image_ + offset);
}

uint32_t GameDataChunk::TableCount(uint64_t at) {
    const uint32_t count = U32(at);
    // This is the chunk's own Require, relative to the payload. Without the 64-bit widening, a
    // count of 0x40000000 would wrap to 0 bytes and pass.
    return Require(at + 4, uint64_t(count) * 4) ? count : 0;
}

bool GameDataView::NextChunk(uint64_t* at, GameDataChunk* chunk) {
    if (failed_ || *at >= size_) return false;
    // Ending exactly at size_ is a normal end, but one to seven leftover bytes are a failure.
    if (!Require(*at, 8)) return false;
    *chunk = GameDataChunk{this, U32(*at), uint32_t(*at + 8), U32(*at + 4)};
    // On failure *at stays put, though *chunk is already overwritten.
    if (!Require(chunk->offset, chunk->length)) return false;
    *at = uint64_t(chunk->offset) + chunk->length;
    return true;
}
