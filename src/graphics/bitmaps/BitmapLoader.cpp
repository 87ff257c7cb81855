/*
 * Packs decoded RGBA pixels into one header-plus-pixels block and hands out copies of it, so the
 * loader and each frame own separate memory. A constructor that stops early leaves the frame count
 * at 0, and that count is what makes GetFrame answer null.
 */
#include "graphics/bitmaps/BitmapLoader.h"

#include "graphics/bitmaps/TBitmap.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>
#include <limits>

BitmapLoader::BitmapLoader(const uint8_t* rgba, int32_t width, int32_t height) {
    if (!rgba || width < 0 || height < 0) return;
    const int64_t size = int64_t(width) * height * 4 + BITMAP_HEADER_BYTES;
    // The size has to fit int32_t: 20000 x 30000 pixels need 2.4 billion bytes, so there is no
    // frame.
    if (size > std::numeric_limits<int32_t>::max()) return;
    block_ = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size), __FILE__, __LINE__, false));
    if (!block_) return;
    Bitmap_WriteHeader(block_, width, height);
    std::memcpy(block_ + BITMAP_HEADER_BYTES, rgba, size_t(size) - BITMAP_HEADER_BYTES);
    size_ = int32_t(size);
    frameCount_ = 1;
}

BitmapLoader::~BitmapLoader() { MemoryManager_Free(block_); }

TBitmap* BitmapLoader::GetFrame(int32_t n) {
    if (n < 0 || n >= frameCount_) return nullptr;
    auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size_), __FILE__, __LINE__, false));
    if (!copy) return nullptr;
    std::memcpy(copy, block_, size_t(size_));
    TBitmap* frame = TBitmap::Create();
    frame->Attach(copy, size_);
    return frame;
}
