/*
 * Holds a 32-bit image in one block with no gaps between rows, filled from a plain colour, a
 * TBitmap, another bitmap or a region of one. Each fill first drops the old pixels, then goes
 * through Allocate, which alone marks the bitmap valid; a refused fill leaves it invalid with no
 * pixels. The two TBitmap paths end in Finish, which can key out the background and then soften
 * the edges that leaves. The remaining methods resize the pixels, measure them, lower their alpha
 * or export them, working on what the last fill left.
 */
#include "graphics/bitmaps/Bitmap32.h"

#include "graphics/bitmaps/TBitmap.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A pixel is one word: alpha in the top byte, then red, green, and blue in the lowest.
constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;
// Each transparent neighbour takes this much alpha from a pixel beside it.
constexpr uint32_t kSmoothStep = 32;

uint32_t Alpha(uint32_t word) { return word >> 24; }

}  // namespace

// Sizes below 1 become 1. The colour argument has red in its low byte while pixels have blue
// there, so the two are swapped: 0x0000FF becomes 0xFFFF0000. The argument's top byte is ignored
// and every pixel starts opaque.
CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour) {
    if (!Allocate(width > 0 ? width : 1, height > 0 ? height : 1)) return;
    const uint32_t red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
    std::fill_n(pixels_, size_t(width_) * size_t(height_), blue | green << 8 | red << 16 | kAlphaMask);
}

CBitmap32::~CBitmap32() { Clear(); }

// The pointer must become null here, since each refill and the destructor come through again and
// would otherwise free the same block twice.
void CBitmap32::Clear() {
    MemoryManager_Free(pixels_);
    pixels_ = nullptr;
    valid_ = false;
    width_ = height_ = byteSize_ = 0;
}

// Gives a valid bitmap even when a side is 0, with pixels_ left null, so valid_ alone does not
// prove there are pixels. The size is limited because byteSize_ is an int32_t: 30000 by 20000
// needs 2,400,000,000 bytes and is refused. The fields are set only after the allocation succeeds,
// so a failure leaves the cleared state.
bool CBitmap32::Allocate(int32_t width, int32_t height) {
    Clear();
    if (width < 0 || height < 0 || int64_t(width) * height * 4 > std::numeric_limits<int32_t>::max()) return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (bytes > 0) {
        pixels_ = static_cast<uint32_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
        if (!pixels_) return false;
    }
    valid_ = true;
    width_ = width;
    height_ = height;
    byteSize_ = int32_t(bytes);
    return true;
}

// Builds each word from the source's first three bytes and forces alpha to 255, so any alpha in a
// 32-bit source is lost; InitFromTBitmap keeps it.
void CBitmap32::ConvertTBitmap(TBitmap* source, bool removeBackground, bool smooth) {
    Clear();
    const int32_t kind = source ? source->GetPixelKind() : 0;
    if ((kind != BITMAP_24BIT && kind != BITMAP_32BIT) || !Allocate(source->GetWidth(), source->GetHeight())) return;
    const size_t bytesPerPixel = kind == BITMAP_24BIT ? 3 : 4;
    uint8_t* row = nullptr;
    int32_t stride = 0;
    source->LockPixels(0, &row, &stride);
    // A positive stride shorter than a row of pixels would make the reads run beyond that row, so
    // nothing is copied then.
    if (row && size_t(stride) >= bytesPerPixel * size_t(width_)) {
        for (int32_t y = 0; y < height_; ++y, row += stride) {
            for (int32_t x = 0; x < width_; ++x) {
                const uint8_t* p = row + size_t(x) * bytesPerPixel;
                pixels_[size_t(y) * size_t(width_) + size_t(x)] = p[0] | p[1] << 8 | uint32_t(p[2]) << 16 | kAlphaMask;
            }
        }
    }
    source->UnlockPixels(row);
    Finish(removeBackground, smooth);
}

// Copies whole rows unchanged, alpha included, which is why only a 32-bit source is accepted.
void CBitmap32::InitFromTBitmap(TBitmap* source, bool removeBackground, bool smooth) {
    Clear();
    if (!source || source->GetPixelKind() != BITMAP_32BIT || !Allocate(source->GetWidth(), source->GetHeight())) return;
    uint8_t* row = nullptr;
    int32_t stride = 0;
    source->LockPixels(0, &row, &stride);
    if (row) {
        for (int32_t y = 0; y < height_; ++y, row += stride) std::memcpy(pixels_ + size_t(y) * size_t(width_), row, size_t(width_) * 4);
    }
    source->UnlockPixels(row);
    Finish(removeBackground, smooth);
}

// Only 24- and 32-bit pixels can be converted: any other kind leaves the bitmap invalid and empty.
void CBitmap32::InitFromTBitmapConverted(TBitmap* source, bool removeBackground, bool smooth) {
    ConvertTBitmap(source, removeBackground, smooth);
}

// `direct` trades range for fidelity: it keeps the source's alpha but refuses 24-bit sources,
// which the other path takes.
void CBitmap32::FromTBitmap(TBitmap* source, bool removeBackground, bool smooth, bool direct) {
    if (direct)
        InitFromTBitmap(source, removeBackground, smooth);
    else
        InitFromTBitmapConverted(source, removeBackground, smooth);
}

void CBitmap32::InitCopy(const CBitmap32* source) {
    Clear();
    if (!source) return;
    // An invalid source passes on its dimensions only; this bitmap stays invalid, without pixels.
    if (!source->valid_) {
        width_ = source->width_;
        height_ = source->height_;
        return;
    }
    if (Allocate(source->width_, source->height_) && byteSize_ > 0) std::memcpy(pixels_, source->pixels_, size_t(byteSize_));
}

// The region must lie wholly inside the source; it is not clipped, and a bad one leaves this
// bitmap cleared. The sums are made in 64 bits so that a large x plus width cannot wrap round and
// pass the test.
void CBitmap32::InitFromRegion(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height) {
    Clear();
    if (!source || !source->valid_ || x < 0 || y < 0 || width < 0 || height < 0 ||
        int64_t(x) + width > source->width_ || int64_t(y) + height > source->height_ || !Allocate(width, height))
        return;
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(pixels_ + size_t(row) * size_t(width), source->pixels_ + size_t(y + row) * size_t(source->width_) + size_t(x),
                    size_t(width) * 4);
}

void CBitmap32::CopyFrom(const CBitmap32* source) { InitCopy(source); }

// Takes the nearest source pixel at or before each position, without blending: going from 4 to 6
// wide reads columns 0, 0, 1, 2, 2, 3. The old pixels are freed only once the new block is full,
// so a refused size or failed allocation changes nothing.
void CBitmap32::Stretch(int32_t width, int32_t height) {
    if (!valid_ || (width == width_ && height == height_) || width <= 0 || height <= 0 ||
        int64_t(width) * height * 4 > std::numeric_limits<int32_t>::max())
        return;
    auto* stretched = static_cast<uint32_t*>(MemoryManager_Alloc(size_t(width) * size_t(height) * 4, __FILE__, __LINE__, true));
    if (!stretched) return;
    for (int32_t y = 0; y < height; ++y) {
        const int64_t sy = int64_t(y) * height_ / height;
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = int64_t(x) * width_ / width;
            stretched[size_t(y) * size_t(width) + size_t(x)] = pixels_[size_t(sy) * size_t(width_) + size_t(sx)];
        }
    }
    MemoryManager_Free(pixels_);
    pixels_ = stretched;
    width_ = width;
    height_ = height;
    byteSize_ = width * height * 4;
}

// Returns left, top, right and bottom, the last two inclusive, around pixels whose alpha is not 0.
// The block is not kept here, so the caller must free it.
float* CBitmap32::GetOpaqueBounds() const {
    auto* bounds = static_cast<float*>(MemoryManager_Alloc(4 * sizeof(float), __FILE__, __LINE__, true));
    if (!valid_ || width_ == 0 || height_ == 0) return bounds;
    // Starting from the opposite edges lets the first hit set all four. With no hit they stay
    // inverted: a fully transparent 8 by 8 bitmap gives 7, 7, 0, 0.
    int32_t left = width_ - 1, top = height_ - 1, right = 0, bottom = 0;
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            if (Alpha(pixels_[size_t(y) * size_t(width_) + size_t(x)]) == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    bounds[0] = float(left), bounds[1] = float(top), bounds[2] = float(right), bounds[3] = float(bottom);
    return bounds;
}

// The new bitmap belongs to the caller. Rows are copied one by one because its stride may differ
// from the packed rows here.
TBitmap* CBitmap32::CreateTBitmap() const {
    if (!valid_) return nullptr;
    TBitmap* bitmap = TBitmap::Create();
    bitmap->SetPixelKind(BITMAP_32BIT);
    bitmap->SetWidth(width_);
    bitmap->SetHeight(height_);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    bitmap->LockPixels(0, &row, &stride);
    if (row) {
        for (int32_t y = 0; y < height_; ++y, row += stride) std::memcpy(row, pixels_ + size_t(y) * size_t(width_), size_t(width_) * 4);
    }
    bitmap->UnlockPixels(row);
    return bitmap;
}

// Uses the other bitmap's brightness as a mask, ignoring its alpha. Alpha can only fall: colour
// bytes 30, 60 and 90 average 60, so alpha 200 becomes 60 and alpha 40 stays. Pixels outside the
// shared top-left area are untouched.
void CBitmap32::SetAlphaFrom(const CBitmap32* other) {
    if (!valid_ || !other || !other->pixels_) return;
    const int32_t width = std::min(width_, other->width_), height = std::min(height_, other->height_);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t theirs = other->pixels_[size_t(y) * size_t(other->width_) + size_t(x)];
            uint32_t& mine = pixels_[size_t(y) * size_t(width_) + size_t(x)];
            const uint32_t mean = ((theirs & 0xFF) + (theirs >> 8 & 0xFF) + (theirs >> 16 & 0xFF)) / 3;
            mine = (mine & kColourMask) | std::min(Alpha(mine), mean) << 24;
        }
    }
}

// The background goes first because Smooth fades pixels beside transparent ones. Empty bitmaps
// stop here, as the key pixel would not exist.
void CBitmap32::Finish(bool removeBackground, bool smooth) {
    if (!valid_ || width_ == 0 || height_ == 0) return;
    if (removeBackground) RemoveBackground();
    if (smooth) Smooth();
}

// The key colour is the bottom-left pixel's; keyed pixels then borrow an opaque neighbour's colour
// so that filtering at the new edge does not pull in the key.
void CBitmap32::RemoveBackground() {
    const uint32_t key = pixels_[size_t(height_ - 1) * size_t(width_)] & kColourMask;
    const size_t count = size_t(width_) * size_t(height_);
    for (size_t i = 0; i < count; ++i)
        if ((pixels_[i] & kColourMask) == key) pixels_[i] &= kColourMask;
    static constexpr int kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            uint32_t& pixel = pixels_[size_t(y) * size_t(width_) + size_t(x)];
            if (Alpha(pixel) != 0) continue;
            for (const auto& [dx, dy] : kNeighbours) {
                const int32_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                const uint32_t near = pixels_[size_t(ny) * size_t(width_) + size_t(nx)];
                if (Alpha(near) == 0) continue;
                // Alpha stays 0, so a filled pixel never serves as a source for the next one and
                // colour spreads by one pixel only.
                pixel = near & kColourMask;
                break;
            }
        }
    }
}

// Transparency is judged before the pass, so a pixel faded to 0 here does not fade its neighbours.
void CBitmap32::Smooth() {
    const size_t count = size_t(width_) * size_t(height_);
    std::vector<bool> transparent(count);
    for (size_t i = 0; i < count; ++i) transparent[i] = Alpha(pixels_[i]) == 0;
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            if (!transparent[size_t(y) * size_t(width_) + size_t(x)]) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, height_ - 1); ++ny) {
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width_ - 1); ++nx) {
                    uint32_t& near = pixels_[size_t(ny) * size_t(width_) + size_t(nx)];
                    // The test keeps the subtraction from borrowing below 0, and leaves the
                    // transparent centre pixel alone. Alpha 255 beside three transparent pixels
                    // ends at 159; beside eight it stops at 31, the last step being skipped.
                    if (Alpha(near) >= kSmoothStep) near -= kSmoothStep << 24;
                }
            }
        }
    }
}
