/*
 * Answers collision queries on a finished sprite: which mask a frame uses, whether a pixel is
 * solid in it, and where the box lies once scaled. GetMaskBits picks the mask and its result can
 * go straight to TestMaskBit, where null stands for a solid frame. Nothing here changes the
 * sprite.
 */
#include "sprites/Sprite.h"

#include <algorithm>
#include <cmath>

// Masks are one per frame, or the first for every frame; a frame beyond them wraps round.
const uint8_t* CSprite::GetMaskBits(int32_t frame) const {
    // Masks held by the sprite take precedence over those in fileMasks.
    if (!masks.empty()) return masks[masksPerFrame ? size_t(Sprite_WrapFrame(frame, int32_t(masks.size()))) : 0].data();
    if (!fileMasks || fileMaskCount <= 0) return nullptr;
    int32_t mask = 0;
    if (masksPerFrame) {
        mask = frame % fileMaskCount;
        // The remainder keeps the sign of frame: with 4 masks, frame -1 gives -1 and becomes 3.
        if (mask < 0) mask += fileMaskCount;
    }
    return fileMasks + uint64_t(mask) * uint64_t(height) * uint64_t(MaskRowBytes());
}

bool CSprite::TestMaskBit(int64_t u, int64_t v, const uint8_t* mask) const {
    // Comes before the null test, so a point outside the frame misses even when there is no mask.
    if (u < 0 || v < 0 || u >= width || v >= height) return false;
    if (!mask) return true;
    const int64_t byte = v * MaskRowBytes() + u / 8;
    return (mask[byte] & (0x80 >> (u % 8))) != 0;
}

namespace {

// Nine-slice stretching along one axis: the border slices keep their size and the middle takes
// what the target size leaves.
struct SliceAxis {
    float size;         // of the frame
    float target;       // scaled size
    float low, high;    // slice widths at either end
    float lowPart, middle;

    SliceAxis(float frameSize, float scaledSize, float lowSlice, float highSlice)
        : size(frameSize), target(scaledSize), low(lowSlice), high(highSlice) {
        if (low > target) {
            lowPart = target;
            middle = 0;
        } else {
            lowPart = low;
            // A size of 32 with slices of 8, stretched to 64, leaves a middle of 48. At a target
            // of 12 the slices overlap and the middle is 0.
            middle = low + high > target ? 0 : target - low - high;
        }
    }

    float Map(float v) const {
        float mapped;
        if (v <= low) {
            mapped = v;
        } else if (v >= size - high) {
            mapped = v - (size - high) + lowPart + middle;
        } else {
            // Reached only when v lies strictly between the slices, so the divisor is above 0. In
            // the 64 example, v = 16 maps to 8 / 16 * 48 + 8 = 32.
            mapped = (v - low) / (size - high - low) * middle + lowPart;
        }
        return std::min(mapped, target);
    }
};

}  // namespace

SpriteBox CSprite::GetScaledBBox(float xscale, float yscale, bool wholePixel) const {
    const float e = wholePixel ? 1.0f : 0.0f;
    const float sx = std::fabs(xscale), sy = std::fabs(yscale);
    // Work is done with edges one past the last pixel, so that scaling covers whole pixels;
    // wholePixel takes the one off again at the end.
    const float right1 = bboxRight + 1, bottom1 = bboxBottom + 1;
    SpriteBox box;
    if (!NineSliceEnabled()) {
        box = {(bboxLeft - float(originX)) * sx, (bboxTop - float(originY)) * sy, (right1 - float(originX)) * sx,
               (bottom1 - float(originY)) * sy};
    } else {
        // A box that covers the whole frame stretches with it; any other maps through the slices.
        if (bboxLeft == 0 && bboxTop == 0 && std::trunc(right1) == std::trunc(float(width) - 1 + e) &&
            std::trunc(bottom1) == std::trunc(float(height) - 1 + e)) {
            box = {0, 0, right1 * sx, bottom1 * sy};
        } else {
            const SliceAxis across{float(width), float(width) * sx, float(nineSlice->left), float(nineSlice->right)};
            const SliceAxis down{float(height), float(height) * sy, float(nineSlice->top), float(nineSlice->bottom)};
            box = {across.Map(bboxLeft), down.Map(bboxTop), across.Map(right1), down.Map(bottom1)};
        }
        // The slices map from the frame's corner, so the origin, scaled plainly, is subtracted
        // afterwards.
        box.left -= float(originX) * sx;
        box.right -= float(originX) * sx;
        box.top -= float(originY) * sy;
        box.bottom -= float(originY) * sy;
    }
    if (xscale < 0) {
        box.left = -box.left;
        box.right = -box.right;
    }
    if (yscale < 0) {
        box.top = -box.top;
        box.bottom = -box.bottom;
    }
    // Mirroring reverses the edges. A box of 0 to 15 with origin 4 and xscale -2 gives 8 and -24,
    // swapped to -24 and 8.
    if (box.left > box.right) std::swap(box.left, box.right);
    if (box.top > box.bottom) std::swap(box.top, box.bottom);
    // Must follow the swap, so that it shortens the far edge: the 8 above becomes 7.
    box.right -= e;
    box.bottom -= e;
    return box;
}
