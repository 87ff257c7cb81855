/*
 * Owns a header-plus-pixels block and keeps the size, kind, stride and pixel pointer that describe
 * it. A block arrives through Attach or Assign, which both pass it to TakeBlock for checking, or
 * is made by the first LockPixels. Set the size and kind before that first lock, since it
 * allocates from them once.
 */
#include "graphics/bitmaps/TBitmap.h"

#include "runtime/containers/LittleEndian.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>
#include <limits>

namespace {

void WriteU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void WriteU16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Rows are not padded to 4 bytes: five 24-bit pixels take 15 bytes. A kind outside the enum counts
// as 32-bit.
int64_t StrideFor(int32_t kind, int64_t width) {
    switch (kind) {
        case BITMAP_1BIT: return width / 8;
        case BITMAP_4BIT: return width / 2;
        case BITMAP_8BIT: return width;
        case BITMAP_15BIT:
        case BITMAP_16BIT: return 2 * width;
        case BITMAP_24BIT: return 3 * width;
        default: return 4 * width;
    }
}

int32_t KindForBitsPerPixel(uint16_t bits) {
    switch (bits) {
        case 1: return BITMAP_1BIT;
        case 4: return BITMAP_4BIT;
        case 8: return BITMAP_8BIT;
        case 15: return BITMAP_15BIT;
        case 16: return BITMAP_16BIT;
        case 24: return BITMAP_24BIT;
        default: return BITMAP_32BIT;
    }
}

}  // namespace

void Bitmap_WriteHeader(uint8_t* block, int32_t width, int32_t height) {
    std::memset(block, 0, BITMAP_HEADER_BYTES);
    WriteU32(block + 8, BITMAP_HEADER_BYTES);
    WriteU32(block + 12, 40);
    WriteU32(block + 16, uint32_t(width));
    WriteU32(block + 20, uint32_t(height));
    WriteU16(block + 24, 1);
    WriteU16(block + 26, 32);
}

TBitmap* TBitmap::Create() { return new TBitmap; }

TBitmap::~TBitmap() { FreeData(); }

void TBitmap::UpdateStride() {
    const int64_t stride = StrideFor(pixelKind_, width_);
    // A stride of 0 or less, or past 31 bits, becomes 0.
    stride_ = stride > 0 && stride <= std::numeric_limits<int32_t>::max() ? int32_t(stride) : 0;
}

int32_t TBitmap::SetWidth(int32_t width) {
    width_ = width;
    ++changeCount_;
    UpdateStride();
    return pixelKind_ == BITMAP_24BIT ? width_ : stride_;
}

int32_t TBitmap::SetHeight(int32_t height) {
    height_ = height;
    ++changeCount_;
    UpdateStride();
    return pixelKind_ == BITMAP_24BIT ? width_ : stride_;
}

int32_t TBitmap::SetPixelKind(int32_t kind) {
    pixelKind_ = kind;
    ++changeCount_;
    UpdateStride();
    return pixelKind_ == BITMAP_24BIT ? width_ : stride_;
}

void* TBitmap::LockPixels(int32_t row, uint8_t** rowPointer, int32_t* stride) {
    *stride = stride_;
    *rowPointer = nullptr;
    if (!block_) {
        // For 100 x 50 pixels of 32 bits this is 400 * 50 + 52 = 20052 bytes.
        const int64_t size = int64_t(stride_) * (height_ > 0 ? height_ : 0) + BITMAP_HEADER_BYTES;
        if (size > std::numeric_limits<int32_t>::max()) return nullptr;
        block_ = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size), __FILE__, __LINE__, true));
        if (!block_) return nullptr;
        WriteU32(block_ + 8, BITMAP_HEADER_BYTES);
        dataSize_ = int32_t(size);
        pixels_ = block_ + BITMAP_HEADER_BYTES;
    }
    // Tested after the allocation, so a row out of range still leaves the bitmap with a block.
    if (row < 0 || row >= height_) return nullptr;
    *rowPointer = pixels_ + int64_t(row) * stride_;
    return *rowPointer;
}

// The block belongs to this method from the call on, kept or freed. It does not free a block
// already held, so callers run FreeData first.
void TBitmap::TakeBlock(uint8_t* block, int32_t size, int32_t kind) {
    if (!block || size < BITMAP_HEADER_BYTES) {
        MemoryManager_Free(block);
        return;
    }
    const uint32_t offset = LittleEndian_U32(block + 8);
    const int32_t width = int32_t(LittleEndian_U32(block + 16)), height = int32_t(LittleEndian_U32(block + 20));
    const int64_t stride = StrideFor(kind, width);
    // The offset is limited to the block size before the subtraction, which therefore cannot go
    // negative. A 10 x 10 image of 32 bits at offset 52 needs 400 bytes of rows, so a size of at
    // least 452.
    if (width < 0 || height < 0 || offset < BITMAP_HEADER_BYTES || offset > uint32_t(size) ||
        stride * height > int64_t(size) - int64_t(offset)) {
        MemoryManager_Free(block);
        return;
    }
    block_ = block;
    dataSize_ = size;
    pixels_ = block + offset;
    width_ = width;
    height_ = height;
    pixelKind_ = kind;
    UpdateStride();
}

void TBitmap::Assign(IBitmap* other) {
    FreeData();
    // Copied before the block is looked at, so a source without a block still passes on its size.
    width_ = other->GetWidth();
    height_ = other->GetHeight();
    auto* source = dynamic_cast<TBitmap*>(other);
    if (source && source->block_) {
        auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(source->dataSize_), __FILE__, __LINE__, false));
        if (copy) {
            std::memcpy(copy, source->block_, size_t(source->dataSize_));
            const int32_t kind = source->dataSize_ >= BITMAP_HEADER_BYTES ? KindForBitsPerPixel(LittleEndian_U16(copy + 26)) : BITMAP_32BIT;
            TakeBlock(copy, source->dataSize_, kind);
        }
    }
    UpdateStride();
    ++changeCount_;
}

// Size, kind and stride stay, so the next LockPixels can allocate a fresh block of the same shape.
void TBitmap::FreeData() {
    MemoryManager_Free(block_);
    block_ = pixels_ = nullptr;
    dataSize_ = 0;
    ++changeCount_;
}

void TBitmap::Attach(uint8_t* block, int32_t size) {
    FreeData();
    width_ = height_ = 0;
    TakeBlock(block, size, BITMAP_32BIT);
    // TakeBlock sets the kind only when it keeps the block, so it is set again here for a refused
    // one.
    pixelKind_ = BITMAP_32BIT;
    UpdateStride();
}
