/*
 * Derives a sprite's collision box and its masks, which hold one bit per pixel, from frame
 * bitmaps, from a shape fitted to the box, or from run-length streams. The builders drop the owned
 * masks first, size the new ones by MaskBytes and set masksOwned at the end, which is what lets
 * FreeMasks discard them later. The box has to be settled before an ellipse or diamond mask is
 * built, as those shapes are drawn from it. Box edges name the last pixel inside, so a full frame
 * 32 wide runs from 0 to 31.
 */
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/textures/TexturePages.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// No single mask may claim more than this; a sprite whose size asks for more gets none.
constexpr uint64_t kMaxMaskBytes = uint64_t(INT32_MAX);

enum MaskShape : int32_t { SHAPE_PRECISE = 0, SHAPE_RECTANGLE = 1, SHAPE_ELLIPSE = 2, SHAPE_DIAMOND = 3 };

uint8_t AlphaOf(uint32_t pixel) { return uint8_t(pixel >> 24); }

// Gives null for a frame that has no bitmap; Pixels turns that into an empty size, so callers can
// loop without a check.
const CBitmap32* FrameBitmap(const std::vector<CBitmap32*>& bitmaps, int32_t frame) {
    return frame >= 0 && size_t(frame) < bitmaps.size() ? bitmaps[size_t(frame)] : nullptr;
}

// The pixels of a bitmap with its size, or none for a missing or invalid one.
struct Pixels {
    // Borrowed from the bitmap, which must outlive this object. Width and height stay 0 whenever
    // bits is null, which keeps loops away from the null pointer.
    const uint32_t* bits = nullptr;
    int32_t width = 0, height = 0;

    explicit Pixels(const CBitmap32* bitmap) {
        if (!bitmap || !bitmap->IsValid()) return;
        int32_t bytes = 0;
        bits = bitmap->GetBits(&bytes);
        if (!bits) return;
        width = bitmap->GetWidth();
        height = bitmap->GetHeight();
    }
    // Does no range check; x and y must lie within width and height.
    uint32_t At(int32_t x, int32_t y) const { return bits[size_t(y) * size_t(width) + size_t(x)]; }
};

void SetBit(uint8_t* mask, int32_t rowBytes, int32_t x, int32_t y) {
    // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1 of its row. TestMaskBit reads
    // the same layout.
    mask[size_t(y) * size_t(rowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
}

// Crops an owned page entry to the frame's pixels with alpha.
void CropEntry(uint8_t* record, const Pixels& pixels) {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int32_t y = 0; y < pixels.height; ++y) {
        for (int32_t x = 0; x < pixels.width; ++x) {
            if (AlphaOf(pixels.At(x, y)) == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // The record is raw bytes, so it is edited as a copy and written back whole.
    TexturePageEntry entry = TexturePageEntry_Read(record);
    // right is still -1 when no pixel had alpha; the crop then becomes a single pixel, not a size
    // of zero.
    if (right < 0) {
        entry.xOffset = entry.yOffset = 0;
        entry.cropWidth = entry.cropHeight = 1;
    } else {
        entry.x = int16_t(entry.x + left);
        entry.y = int16_t(entry.y + top);
        entry.xOffset = int16_t(left);
        entry.yOffset = int16_t(top);
        // Both edges are inclusive, hence the + 1: columns 3 to 10 make a width of 8.
        entry.width = entry.cropWidth = int16_t(right - left + 1);
        entry.height = entry.cropHeight = int16_t(bottom - top + 1);
    }
    std::memcpy(record, &entry, sizeof entry);
}

}  // namespace

// Size of one frame's mask, worked out in 64 bits so that large sizes do not wrap before the limit
// is tested. Zero means that no mask can be made, and callers stop on it.
uint64_t CSprite::MaskBytes() const {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t bytes = uint64_t(height) * uint64_t(MaskRowBytes());
    return bytes <= kMaxMaskBytes ? bytes : 0;
}

void CSprite::FreeMasks() {
    // Masks that are not marked as owned are left in place.
    if (!masksOwned) return;
    masks.clear();
    masksOwned = false;
}

void CSprite::BuildMasks() {
    FreeMasks();
    // Only transparent bitmap sprites with precise collision get masks here. Old ones are already
    // gone by now, so a sprite that no longer qualifies ends up without owned masks.
    if (collisionKind != SPRITE_COLLISION_PRECISE || !transparent || frameCount <= 0 || type != SPRITE_TYPE_BITMAP ||
        bitmaps.empty() || (HasPageEntries() && !pageEntriesOwned))
        return;
    const uint64_t bytes = MaskBytes();
    if (bytes == 0) return;
    masks.assign(size_t(frameCount), std::vector<uint8_t>(size_t(bytes)));
    // The null accumulator keeps each frame's mask independent of the others.
    for (int32_t i = 0; i < frameCount; ++i)
        BuildMaskFromBitmap(nullptr, masks[size_t(i)].data(), FrameBitmap(bitmaps, i), SHAPE_PRECISE);
    masksOwned = true;
}

// Sets the box by mode, then builds masks for any shape but a rectangle. The box comes first
// because BuildMaskFromBitmap fits ellipses and diamonds to it.
void CSprite::SetCollisionMask(bool separate, int32_t mode, const SpriteBox& box, int32_t shape, uint32_t tolerance) {
    if (type == SPRITE_TYPE_VECTOR || type == SPRITE_TYPE_SKELETON) return;
    FreeMasks();
    // Sprites read from the data file keep the masks it gave them.
    if (HasPageEntries() && !pageEntriesOwned) return;
    bboxMode = mode;
    const float right = float(width - 1), bottom = float(height - 1);
    if (mode == SPRITE_BBOX_FULL) {
        bboxLeft = bboxTop = 0;
        bboxRight = right;
        bboxBottom = bottom;
    } else if (mode == SPRITE_BBOX_MANUAL) {
        // The inner std::max keeps the upper limit from falling below 0 when the sprite has no
        // width, as std::clamp requires ordered limits.
        bboxLeft = std::clamp(box.left, 0.0f, std::max(right, 0.0f));
        bboxRight = std::clamp(box.right, 0.0f, std::max(right, 0.0f));
        bboxTop = std::clamp(box.top, 0.0f, std::max(bottom, 0.0f));
        bboxBottom = std::clamp(box.bottom, 0.0f, std::max(bottom, 0.0f));
    } else if (mode == SPRITE_BBOX_AUTOMATIC) {
        float left = FLT_MAX, top = FLT_MAX, far = -FLT_MAX, low = -FLT_MAX;
        for (int32_t i = 0; i < frameCount; ++i) {
            const Pixels pixels(FrameBitmap(bitmaps, i));
            for (int32_t y = 0; y < pixels.height; ++y) {
                for (int32_t x = 0; x < pixels.width; ++x) {
                    // Alpha is compared in the top byte, so tolerance uses that scale: 0x10000000
                    // skips alpha up to 16 and counts 17. A tolerance of 0 skips only fully clear
                    // pixels.
                    if ((uint32_t(AlphaOf(pixels.At(x, y))) << 24) <= tolerance) continue;
                    left = std::min(left, float(x)), far = std::max(far, float(x));
                    top = std::min(top, float(y)), low = std::max(low, float(y));
                }
            }
            // The crop goes by alpha above 0 and ignores tolerance, so it can be wider than the
            // box.
            if (pageEntriesOwned && size_t(i) < pageEntries.size() && pageEntries[size_t(i)])
                CropEntry(pageEntries[size_t(i)], pixels);
        }
        // left still at FLT_MAX means no pixel passed the tolerance; the box then collapses to the
        // pixel at 0, 0.
        if (left == FLT_MAX || frameCount <= 0) left = top = far = low = 0;
        bboxLeft = left, bboxTop = top, bboxRight = far, bboxBottom = low;
    }
    // A rectangle needs no bits: the box alone describes it.
    if (shape == SHAPE_RECTANGLE) return;
    const uint64_t bytes = MaskBytes();
    if (bytes == 0 || frameCount <= 0) return;
    masks.assign(size_t(frameCount), std::vector<uint8_t>(size_t(bytes)));
    for (int32_t i = 0; i < frameCount; ++i) {
        const uint8_t* accumulator = separate || i == 0 ? nullptr : masks[0].data();
        BuildMaskFromBitmap(accumulator, masks[size_t(i)].data(), FrameBitmap(bitmaps, i), shape);
    }
    masksOwned = true;
}

// Writes one mask of MaskBytes() bytes into target, which must be that large. The bitmap is read
// only for the precise shape; ellipse and diamond use the current box. A shape outside these
// leaves the mask clear before the accumulator is added.
void CSprite::BuildMaskFromBitmap(const uint8_t* accumulator, uint8_t* target, const CBitmap32* bitmap,
                                  int32_t shape) const {
    const uint64_t bytes = MaskBytes();
    const int32_t rowBytes = MaskRowBytes();
    std::memset(target, 0, size_t(bytes));
    if (shape == SHAPE_PRECISE) {
        // A bitmap smaller than the sprite leaves the rest of the mask clear.
        const Pixels pixels(bitmap);
        // Clips to the sprite's width, so that a wider bitmap cannot write beyond its mask row.
        const int32_t columns = std::min(pixels.width, width);
        for (int32_t y = 0; y < std::min(pixels.height, height); ++y) {
            const uint32_t* row = pixels.bits + size_t(y) * size_t(pixels.width);
            uint8_t* out = target + size_t(y) * size_t(rowBytes);
            // A byte of eight pixels at a time, leftmost in the high bit.
            for (int32_t x = 0; x < columns; x += 8) {
                uint32_t byte = 0;
                for (int32_t k = 0; k < 8 && x + k < columns; ++k) byte |= uint32_t(AlphaOf(row[x + k]) != 0) << (7 - k);
                out[x / 8] = uint8_t(byte);
            }
        }
    } else if (shape == SHAPE_ELLIPSE || shape == SHAPE_DIAMOND) {
        // The extra half pixel takes the radius to the outer edge of the border pixels. For a box
        // from 0 to 7, cx is 3.5 and rx is 4, so x = 0 gives dx = -0.875; without it dx would be
        // -1 and fail the strict test.
        const float cx = (bboxLeft + bboxRight) / 2, rx = cx - bboxLeft + 0.5f;
        const float cy = (bboxTop + bboxBottom) / 2, ry = cy - bboxTop + 0.5f;
        // A box whose right edge lies one or more below its left gives rx of 0 or less; skipping
        // it avoids the division and leaves the shape empty.
        if (rx > 0 && ry > 0) {
            // The box lies in the frame; its edges are held to it all the same.
            const int32_t x0 = std::max(int32_t(std::trunc(bboxLeft)), 0), x1 = std::min(int32_t(std::trunc(bboxRight)), width - 1);
            const int32_t y0 = std::max(int32_t(std::trunc(bboxTop)), 0), y1 = std::min(int32_t(std::trunc(bboxBottom)), height - 1);
            for (int32_t y = y0; y <= y1; ++y) {
                for (int32_t x = x0; x <= x1; ++x) {
                    const float dx = (float(x) - cx) / rx, dy = (float(y) - cy) / ry;
                    // With a box of 0 to 7 both ways, pixel (0, 3) gives about 0.78 for the
                    // ellipse and is in, but exactly 1 for the diamond and is out.
                    const bool inside = shape == SHAPE_ELLIPSE ? dx * dx + dy * dy < 1 : std::fabs(dx) + std::fabs(dy) < 1;
                    if (inside) SetBit(target, rowBytes, x, y);
                }
            }
        }
    }
    // Merges the accumulator's pixels into the new mask. It must be a different buffer from
    // target, which was cleared at the start.
    if (accumulator)
        for (uint64_t i = 0; i < bytes; ++i) target[i] |= accumulator[i];
}

// Each stream byte is one run: the high bit says set or clear, the low seven bits hold the length
// less one. 0x83 sets four pixels and 0x03 skips four. Null arrays leave the current masks alone,
// while a count of 0 still drops the owned ones.
void CSprite::DecodeVectorMasks(const uint8_t* const* streams, const int32_t* sizes, int32_t count) {
    if (!streams || !sizes) return;
    FreeMasks();
    if (collisionKind != SPRITE_COLLISION_PRECISE || count <= 0) return;
    const uint64_t bytes = MaskBytes();
    if (bytes == 0) return;
    const int32_t rowBytes = MaskRowBytes();
    const uint64_t pixelCount = uint64_t(width) * uint64_t(height);
    masks.assign(size_t(count), std::vector<uint8_t>(size_t(bytes)));
    for (int32_t m = 0; m < count; ++m) {
        const uint8_t* stream = streams[m];
        uint64_t pixel = 0;
        // Runs cross row ends; a run past the last pixel is cut there, and a stream that ends early
        // leaves the rest clear.
        for (int32_t i = 0; stream && i < sizes[m] && pixel < pixelCount; ++i) {
            const uint64_t end = std::min(pixel + (stream[i] & 0x7F) + 1, pixelCount);
            if (stream[i] & 0x80) {
                // At width 3, a first run of four fills row 0 and the first pixel of row 1.
                for (uint64_t p = pixel; p < end; ++p)
                    SetBit(masks[size_t(m)].data(), rowBytes, int32_t(p % uint64_t(width)), int32_t(p / uint64_t(width)));
            }
            pixel = end;
        }
    }
    masksOwned = true;
}

// Recomputes the radius in every mode, then the box by mode and sprite type. A manual box is kept
// as it is.
void CSprite::ComputeBBox() {
    ComputeMaxRadius();
    if (bboxMode == SPRITE_BBOX_MANUAL) return;
    // This whole-frame box may be only a start: vector bounds, or the scan of a bitmap sprite in
    // automatic mode, replace it below.
    if (!transparent || bboxMode == SPRITE_BBOX_FULL) {
        bboxLeft = bboxTop = 0;
        bboxRight = float(width - 1);
        bboxBottom = float(height - 1);
    }
    if (frameCount <= 0) bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    if (type == SPRITE_TYPE_VECTOR && vectorFrames) {
        const float* bounds = vectorFrames->bounds;  // left, right, top, bottom
        bboxLeft = bounds[0], bboxRight = bounds[1], bboxTop = bounds[2], bboxBottom = bounds[3];
        return;
    }
    if (bboxMode != SPRITE_BBOX_AUTOMATIC || type != SPRITE_TYPE_BITMAP) return;
    // A sprite that keeps no bitmaps (the data file's) reads its frames back for the box, up to the
    // first that cannot be read, and lets them go again.
    std::vector<std::unique_ptr<CBitmap32>> readBack;
    if (bitmaps.empty()) {
        for (int32_t frame = 0; frame < frameCount; ++frame) {
            CBitmap32* bitmap = GenerateBitmapDataForFrame(frame);
            if (!bitmap) break;
            readBack.emplace_back(bitmap);
        }
        // With no frame readable, the box keeps the values it had.
        if (readBack.empty()) return;
    }
    // Starts inside out, as left, top, right, bottom, so that the first frame's bounds take over.
    // For frames 32 wide with columns 4 to 20 and 10 to 25, the union is 4 to 25.
    float box[4] = {float(width - 1), float(height - 1), 0, 0};
    const auto widen = [&box](const CBitmap32* bitmap) {
        if (!bitmap) return;
        float* bounds = bitmap->GetOpaqueBounds();
        box[0] = std::min(box[0], bounds[0]), box[1] = std::min(box[1], bounds[1]);
        box[2] = std::max(box[2], bounds[2]), box[3] = std::max(box[3], bounds[3]);
        // The bounds array belongs to the caller and is released for each frame.
        MemoryManager_Free(bounds);
    };
    for (const CBitmap32* bitmap : bitmaps) widen(bitmap);
    for (const auto& bitmap : readBack) widen(bitmap.get());
    bboxLeft = box[0], bboxTop = box[1], bboxRight = box[2], bboxBottom = box[3];
}

// Ignores modes out of range and the mode already set. Switching to manual keeps the present box
// until SetManualBBox changes it.
void CSprite::SetBBoxMode(int32_t mode) {
    if (mode < SPRITE_BBOX_AUTOMATIC || mode > SPRITE_BBOX_MANUAL || mode == bboxMode) return;
    bboxMode = mode;
    ComputeBBox();
}

void CSprite::SetManualBBox(float left, float top, float right, float bottom) {
    // Takes effect only once the mode is manual, so SetBBoxMode has to come first. The edges are
    // stored as given, without the clamping SetCollisionMask does.
    if (bboxMode != SPRITE_BBOX_MANUAL) return;
    bboxLeft = left, bboxTop = top, bboxRight = right, bboxBottom = bottom;
}
