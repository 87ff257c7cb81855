/*
 * Measures the bounding boxes of instances and tests their shapes against points, rectangles,
 * lines, ellipses and each other. The tests go from cheap to costly: the upright box first, then
 * the rotated box for sprites that use one, and the sprite's mask or skeleton polygons last, if a
 * precise answer is wanted. The boxes are kept on the instance and measured again when the dirty
 * flag is set or a skeleton's pose has changed, so a test refreshes them before it reads an edge.
 * The whole-pixel option decides throughout how edges are rounded and whether the far ones are
 * inclusive.
 */
#include "core/datafile/GameOptions.h"
#include "core/instances/RotatedBox.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/MotionMath.h"
#include "runtime/values/Double.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Destroyed, or destroyed by rollback and not yet gone: collides with nothing.
constexpr uint32_t kGone = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_ROLLBACK_DESTROYED;

// With whole-pixel boxes right and bottom are inclusive, so every test widens by a pixel; exact
// boxes exclude their right and bottom edges, and the point-like tests a hair more.
float PointMargin() { return g_GameOptions.wholePixelCollision ? 1.0f : -0.00001f; }
// A 16 pixel box at 0 is 0 to 15 with whole pixels and 0 to 16 when exact. An area that starts at
// 16 misses both, as 16 < 15 + 1 and 16 < 16 + 0 are false.
float AreaMargin() { return g_GameOptions.wholePixelCollision ? 1.0f : 0.0f; }

// Sends halves upward, 2.5 to 3 and -2.5 to -2, where std::nearbyint in its default mode goes to
// the even neighbour, 2 and -2.
float RoundHalfUp(float value) { return std::floor(value + 0.5f); }

// The sprite that gives the instance its mask.
CSprite* MaskSprite(const CInstance* instance) {
    // The instance's own mask wins; a negative maskIndex means that the sprite it shows is used.
    return Sprite_Get(instance->maskIndex >= 0 ? instance->maskIndex : instance->spriteIndex);
}

// The mask sprite when it has frames to collide with.
CSprite* CollidingSprite(const CInstance* instance) {
    CSprite* sprite = MaskSprite(instance);
    return sprite && sprite->frameCount > 0 ? sprite : nullptr;
}

// The box corners relative to the origin before rotation: the sprite's box scaled, or its
// nine-slice box, one larger on the far edges with whole pixels.
SpriteBox UnrotatedCorners(const CInstance* instance, const CSprite& sprite) {
    const bool whole = g_GameOptions.wholePixelCollision;
    if (sprite.NineSliceEnabled()) {
        SpriteBox box = sprite.GetScaledBBox(instance->imageXScale, instance->imageYScale, whole);
        if (whole) {
            box.right += 1;
            box.bottom += 1;
        }
        return box;
    }
    const float ox = float(sprite.originX), oy = float(sprite.originY);
    const float xs = instance->imageXScale, ys = instance->imageYScale;
    // The + 1 takes in the last pixel: columns 0 to 15 with origin 8 give -8 to 8. A negative
    // scale leaves left greater than right, which ComputeBox settles with min and max after
    // turning the corners.
    return {(std::min(sprite.bboxLeft, sprite.bboxRight) - ox) * xs, (std::min(sprite.bboxTop, sprite.bboxBottom) - oy) * ys,
            (std::max(sprite.bboxLeft, sprite.bboxRight) - ox + 1) * xs,
            (std::max(sprite.bboxTop, sprite.bboxBottom) - oy + 1) * ys};
}

SpriteBox InstanceBox(const CInstance* instance) {
    return {instance->bboxLeft, instance->bboxTop, instance->bboxRight, instance->bboxBottom};
}

// The frame that the mask tests use: the image index truncated toward zero.
int32_t MaskFrame(CInstance* instance) { return Double_TruncToInt32(instance->GetImageIndex()); }

// Rounds before it truncates, so that 3.7 becomes 4; truncation alone would give 3.
int32_t Whole(float value) { return Double_TruncToInt32(std::nearbyint(value)); }

// The common start of the shape tests: an up-to-date box, a live instance and a sprite with frames.
CSprite* ShapeTestSprite(CInstance* instance) {
    // The refresh comes first because it also sets the precise flag that the tests read later. A
    // null result means no collision, whatever the shape.
    instance->UpdateBoundingBox(true);
    if (instance->instanceFlags & kGone) return nullptr;
    return CollidingSprite(instance);
}

// The flag is the one ComputeBox last set, so call this only after the box is up to date. It is
// also set for a posed skeleton whose sprite is not of the precise kind.
bool Precise(const CInstance* instance, bool precise) {
    return precise && (instance->instanceFlags & INSTANCE_FLAG_PRECISE);
}

SkeletonPose PoseOf(CInstance* instance) {
    return {instance->GetImageIndex(), instance->x, instance->y, instance->imageXScale, instance->imageYScale,
            instance->imageAngle};
}

}  // namespace

// The collision index keeps its entries under the boxes, so a box that moves takes its entry along.
void CInstance::ComputeBoundingBox(bool updateTree) {
    // Copied before ComputeBox overwrites them, as UpdateTreeEntry needs the edges from before the
    // move.
    const float oldLeft = bboxLeft, oldTop = bboxTop, oldRight = bboxRight, oldBottom = bboxBottom;
    ComputeBox();
    if (updateTree) UpdateTreeEntry(oldLeft, oldTop, oldRight, oldBottom);
}

// Takes one of four routes: a skeleton's pose, a bare point without a sprite, a scaled upright
// box, or the upright box around a rotated one. Each route sets or clears the precise flag to
// match and clears the dirty flag, which would otherwise force a new measurement on every update.
void CInstance::ComputeBox() {
    const CSprite* sprite = MaskSprite(this);
    if (sprite && sprite->bboxMode == SPRITE_BBOX_AUTOMATIC) {
        // An instance that was never drawn has no skeleton yet; its box needs one.
        if (maskIndex < 0 && sprite->collisionKind == SPRITE_COLLISION_SKELETON) GetSkeletonInstance();
        if (CSkeletonInstance* skeleton = SkeletonMask()) {
            float box[4];
            // The pose takes its rate from the sprite of the instance it is measured for.
            CInstance* previous = Skeleton_CurrentInstance;
            Skeleton_CurrentInstance = this;
            const bool posed = skeleton->GetBoundingBox(box, PoseOf(this));
            // Restored whether or not there was a pose, so that measuring one instance in the
            // middle of work on another leaves that one current.
            Skeleton_CurrentInstance = previous;
            if (posed) {
                bboxLeft = box[0], bboxTop = box[1], bboxRight = box[2], bboxBottom = box[3];
                instanceFlags |= INSTANCE_FLAG_PRECISE;
            } else {
                // No pose to measure: the box shrinks to the position, and with the precise flag
                // clear, Precise keeps the tests away from the polygons.
                bboxLeft = bboxRight = x;
                bboxTop = bboxBottom = y;
                instanceFlags &= ~INSTANCE_FLAG_PRECISE;
            }
            instanceFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
            return;
        }
    }
    if (!sprite) {
        bboxLeft = bboxRight = x;
        bboxTop = bboxBottom = y;
        instanceFlags &= ~(INSTANCE_FLAG_PRECISE | INSTANCE_FLAG_BBOX_DIRTY);
        return;
    }
    const bool whole = g_GameOptions.wholePixelCollision;
    if (imageAngle == 0) {
        if (sprite->NineSliceEnabled()) {
            const SpriteBox box = sprite->GetScaledBBox(imageXScale, imageYScale, whole);
            bboxLeft = box.left + x;
            bboxRight = box.right + x;
            bboxTop = box.top + y;
            bboxBottom = box.bottom + y;
        } else {
            // Columns 0 to 15 with origin 8 and scale 2 at x = 100 give left = -8 * 2 + 100 = 84
            // and right = 84 + 2 * 16 = 116; with whole pixels the box ends as 84 to 115.
            float left = (sprite->bboxLeft - float(sprite->originX)) * imageXScale + x;
            float right = left + imageXScale * (sprite->bboxRight - sprite->bboxLeft + 1);
            float top = (sprite->bboxTop - float(sprite->originY)) * imageYScale + y;
            float bottom = top + imageYScale * (sprite->bboxBottom - sprite->bboxTop + 1);
            if (whole) {
                left = std::nearbyint(left);
                right = std::nearbyint(right);
                top = std::nearbyint(top);
                bottom = std::nearbyint(bottom);
            }
            // A negative scale mirrors the box. At scale -1 the same sprite gives left 108 and
            // right 92, swapped to 92 and 108.
            if (right < left) std::swap(left, right);
            if (bottom < top) std::swap(top, bottom);
            // Must follow the swap: taking the pixel off first would turn 108 and 92 into a box
            // from 91 to 108, two pixels too wide.
            if (whole) {
                right -= 1;
                bottom -= 1;
            }
            bboxLeft = left;
            bboxRight = right;
            bboxTop = top;
            bboxBottom = bottom;
        }
    } else {
        const SpriteBox corners = UnrotatedCorners(this, *sprite);
        const float radians = imageAngle * kMotionRadiansPerDegree;
        const float c = std::cos(radians), n = std::sin(radians);
        const float cl = c * corners.left, cr = c * corners.right, ct = c * corners.top, cb = c * corners.bottom;
        const float nl = n * corners.left, nr = n * corners.right, nt = n * corners.top, nb = n * corners.bottom;
        // A corner (u, v) turns to (u * c + v * n, v * c - u * n). The two terms vary
        // independently over the four corners, so the sum of their extremes is the extreme of the
        // sum. At 90 degrees a box of -8 to 8 by -4 to 4 becomes -4 to 4 by -8 to 8.
        bboxLeft = x + std::min(cl, cr) + std::min(nt, nb);
        bboxRight = x + std::max(cl, cr) + std::max(nt, nb);
        bboxTop = y + std::min(ct, cb) - std::max(nl, nr);
        bboxBottom = y + std::max(ct, cb) - std::min(nl, nr);
        if (whole) {
            bboxLeft = std::nearbyint(bboxLeft);
            // The corners were measured one pixel past the far edge, so this makes right inclusive
            // again, as in the upright case.
            bboxRight = std::nearbyint(bboxRight) - 1;
            bboxTop = std::nearbyint(bboxTop);
            bboxBottom = std::nearbyint(bboxBottom) - 1;
        }
    }
    instanceFlags = sprite->collisionKind == SPRITE_COLLISION_PRECISE ? instanceFlags | INSTANCE_FLAG_PRECISE
                                                                      : instanceFlags & ~INSTANCE_FLAG_PRECISE;
    instanceFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
}

// A skeleton's animation moves its polygons without touching the instance: its box follows the pose.
void CInstance::UpdateBoundingBox(bool updateTree) {
    // A dirty box is measured without asking about the pose; the pose is compared only for a clean
    // box, and only when the instance has no mask of its own.
    if (instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) {
        ComputeBoundingBox(updateTree);
    } else if (skeleton_ && maskIndex < 0) {
        if (CSkeletonInstance* skeleton = SkeletonMask(); skeleton && skeleton->PoseChanged(PoseOf(this)))
            ComputeBoundingBox(updateTree);
    }
}

// Gives the four corners in order around the box, turned the same way as in ComputeBox. Without a
// sprite all four fall on one point.
void CInstance::GetRotatedBox(RotatedBox* out) const {
    const CSprite* sprite = MaskSprite(this);
    const SpriteBox corners = sprite ? UnrotatedCorners(this, *sprite) : SpriteBox{0, 0, 0, 0};
    const float theta = -imageAngle * kMotionRadiansPerDegree;
    const float c = std::cos(theta), s = std::sin(theta);
    const float us[4] = {corners.left, corners.right, corners.right, corners.left};
    const float vs[4] = {corners.top, corners.top, corners.bottom, corners.bottom};
    for (int i = 0; i < 4; ++i) {
        // The corners lie half a pixel left of and above the ones ComputeBox measures. As theta is
        // the negated angle, s is -1 at 90 degrees and a corner at (8, 0) lands 8 toward smaller
        // y.
        out->x[i] = x - 0.5f + us[i] * c - vs[i] * s;
        out->y[i] = y - 0.5f + vs[i] * c + us[i] * s;
    }
}

bool CInstance::CollidePoint(float px, float py, bool precise) {
    CSprite* sprite = ShapeTestSprite(this);
    if (!sprite) return false;
    const float m = PointMargin();
    // Left and top are inclusive. With whole pixels and a right edge of 15, px = 15.9 still hits
    // and 16 does not. For exact boxes at large coordinates the tiny margin vanishes in float
    // rounding, and the strict < alone keeps the edge out.
    if (!(px < bboxRight + m && px >= bboxLeft && py < bboxBottom + m && py >= bboxTop)) return false;
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED) {
        RotatedBox box;
        GetRotatedBox(&box);
        if (!box.ContainsPoint(px, py)) return false;
    }
    // Goes by the sprite's kind and not the instance's precise flag, so a skeleton whose sprite is
    // of another kind is settled by its box here.
    if (precise && sprite->collisionKind == SPRITE_COLLISION_PRECISE) {
        if (skeleton_ && maskIndex < 0) return skeleton_->CollidePoint(PoseOf(this), px, py);
        return sprite->CollidePoint(MaskFrame(this), InstanceBox(this), Whole(x), Whole(y), imageXScale, imageYScale,
                                    imageAngle, Whole(px), Whole(py));
    }
    return true;
}

bool CInstance::CollideRectangle(float x1, float y1, float x2, float y2, bool precise) {
    CSprite* sprite = ShapeTestSprite(this);
    if (!sprite) return false;
    // Areas use the plain margin: an exact rectangle that only touches the right or bottom edge
    // does not overlap.
    const float m = AreaMargin();
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (!(minX < bboxRight + m && bboxLeft <= maxX && minY < bboxBottom + m && bboxTop <= maxY)) return false;
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED) {
        // The rectangle's corners in this order make its second axis the normal of its diagonal;
        // that axis can only prove a real separation, and the box test covered the edge it omits.
        const RotatedBox rectangle{{x1, x2, x1, x2}, {y1, y1, y2, y2}};
        RotatedBox box;
        GetRotatedBox(&box);
        if (!box.OverlapsBox(rectangle)) return false;
    }
    const bool whole = g_GameOptions.wholePixelCollision;
    if (Precise(this, precise)) {
        if (CSkeletonInstance* skeleton = SkeletonMask())
            return skeleton->CollideRectangle(PoseOf(this), minX, minY, maxX, maxY);
        // The mask test gets the ordered corners, rounded to whole pixels only under that option.
        const SpriteBox clipped = whole ? SpriteBox{std::nearbyint(minX), std::nearbyint(minY), std::nearbyint(maxX),
                                                    std::nearbyint(maxY)}
                                        : SpriteBox{minX, minY, maxX, maxY};
        return sprite->CollideRectangle(MaskFrame(this), InstanceBox(this), Whole(x), Whole(y), imageXScale,
                                        imageYScale, imageAngle, clipped);
    }
    // Whole-pixel boxes that passed the test above share at least a pixel. Exact ones may share
    // less: a box ending at 16 and a rectangle starting at 15.7 both round to 16 and miss, while a
    // start of 15.4 rounds to 15 and hits.
    if (whole) return true;
    // Exact boxes must share whole pixels in both directions.
    return RoundHalfUp(std::max(minX, bboxLeft)) != RoundHalfUp(std::min(maxX, bboxRight)) &&
           RoundHalfUp(std::max(minY, bboxTop)) != RoundHalfUp(std::min(maxY, bboxBottom));
}

bool CInstance::CollideLine(float x1, float y1, float x2, float y2, bool precise) {
    CSprite* sprite = ShapeTestSprite(this);
    if (!sprite) return false;
    const float m = PointMargin();
    if (!(std::min(x1, x2) < bboxRight + m && bboxLeft <= std::max(x1, x2) && std::min(y1, y2) < bboxBottom + m &&
          bboxTop <= std::max(y1, y2))) {
        return false;
    }
    // Both coordinates swap together, which keeps the same segment but makes x1 the left end, as
    // the clipping below expects.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Clip to the box across: the box test keeps x1 < x2 wherever a clip divides by their distance.
    if (bboxLeft > x1) {
        // Moves the end along the line's slope: from (0, 0) to (20, 10) with bboxLeft 5, y1
        // becomes 5 * 10 / 20 = 2.5. y1 must change before x1, which the slope still needs.
        y1 += (bboxLeft - x1) * (y2 - y1) / (x2 - x1);
        x1 = bboxLeft;
    }
    const float r = bboxRight + m;
    if (r < x2) {
        // Works from the end already clipped, as the slope is unchanged: with r = 15 the same line
        // gets y2 = 10 - 5 * 7.5 / 15 = 7.5.
        y2 += (r - x2) * (y2 - y1) / (x2 - x1);
        x2 = r;
    }
    // What is left of the segment lies within the box's width, so with both ends above or both
    // below it cannot cross the box. This drops slanted lines that pass a corner.
    if ((y1 < bboxTop && y2 < bboxTop) || (y1 >= bboxBottom + m && y2 >= bboxBottom + m)) return false;
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED) {
        RotatedBox box;
        GetRotatedBox(&box);
        if (!box.OverlapsSegment(x1, y1, x2, y2)) return false;
    }
    if (Precise(this, precise)) {
        if (CSkeletonInstance* skeleton = SkeletonMask()) return skeleton->CollideLine(PoseOf(this), x1, y1, x2, y2);
        return sprite->CollideLine(MaskFrame(this), InstanceBox(this), Whole(x), Whole(y), imageXScale, imageYScale,
                                   imageAngle, Whole(x1), Whole(y1), Whole(x2), Whole(y2));
    }
    return true;
}

bool CInstance::CollideEllipse(float x1, float y1, float x2, float y2, bool precise) {
    CSprite* sprite = ShapeTestSprite(this);
    if (!sprite) return false;
    const float m = PointMargin();
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (!(minX < bboxRight + m && bboxLeft <= maxX && minY < bboxBottom + m && bboxTop <= maxY)) return false;
    // A flat ellipse is its rectangle.
    if (std::nearbyint(x1) == std::nearbyint(x2) || std::nearbyint(y1) == std::nearbyint(y2))
        return CollideRectangle(x1, y1, x2, y2, precise);
    // The flat case has returned, so the rounded edges differ in both directions and the half axes
    // below are not zero when they divide.
    const float lr = std::nearbyint(minX), tr = std::nearbyint(minY), rr = std::nearbyint(maxX), br = std::nearbyint(maxY);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // Beside both spans of the box, the ellipse must hold one of the box's corners.
    if (!(cx >= bboxLeft && cx <= bboxRight) && !(cy >= bboxTop && cy <= bboxBottom)) {
        const double ex = (double(rr) + lr) / 2, ax = (double(rr) - lr) / 2;
        const double ey = (double(tr) + br) / 2, ay = (double(br) - tr) / 2;
        const float xs[2] = {bboxLeft, bboxRight}, ys[2] = {bboxTop, bboxBottom};
        bool inside = false;
        for (float px : xs) {
            for (float py : ys) {
                // Scales the ellipse to a unit circle. For one of 0 to 20 by 0 to 10, a box corner
                // at (18, 9) gives 0.8 * 0.8 + 0.8 * 0.8 = 1.28, outside, although the upright
                // boxes overlap.
                const double dx = (px - ex) / ax, dy = (py - ey) / ay;
                inside = inside || dx * dx + dy * dy <= 1;
            }
        }
        if (!inside) return false;
    }
    if (sprite->collisionKind == SPRITE_COLLISION_ROTATED) {
        RotatedBox box;
        GetRotatedBox(&box);
        // The centre and radii come from the unrounded coordinates here, while the mask test below
        // takes the rounded edges.
        if (!box.OverlapsEllipse(cx, cy, std::fabs(x2 - x1) / 2, std::fabs(y2 - y1) / 2)) return false;
    }
    if (Precise(this, precise)) {
        if (CSkeletonInstance* skeleton = SkeletonMask())
            return skeleton->CollideEllipse(PoseOf(this), lr, tr, rr, br);
        return sprite->CollideEllipse(MaskFrame(this), InstanceBox(this), Whole(x), Whole(y), imageXScale, imageYScale,
                                      imageAngle, SpriteBox{lr, tr, rr, br});
    }
    return true;
}

// Tests two instances against each other. With refresh false the boxes are read as they stand, so
// the caller must have brought them up to date, except on the skeleton route, which refreshes both
// itself.
bool CInstance::CollideInstance(CInstance* other, bool refresh) {
    if (other == this || !other || (instanceFlags & kGone) || (other->instanceFlags & kGone)) return false;
    if (skeleton_ && maskIndex < 0) return CollideSkeleton(other, true);
    // The instance with the skeleton has to be the one called, so the two trade places when only
    // the other has one.
    if (other->skeleton_ && other->maskIndex < 0) return other->CollideSkeleton(this, true);
    if (refresh) {
        other->UpdateBoundingBox(true);
        UpdateBoundingBox(true);
    }
    const float m = AreaMargin();
    if (other->bboxLeft >= bboxRight + m || bboxLeft >= other->bboxRight + m || other->bboxTop >= bboxBottom + m ||
        bboxTop >= other->bboxBottom + m) {
        return false;
    }
    const CSprite* mine = CollidingSprite(this);
    const CSprite* theirs = CollidingSprite(other);
    // Overlapping boxes are not enough: both sides need a mask sprite with frames.
    if (!mine || !theirs) return false;
    const bool precise = mine->collisionKind == SPRITE_COLLISION_PRECISE || theirs->collisionKind == SPRITE_COLLISION_PRECISE;
    const bool rotated = mine->collisionKind == SPRITE_COLLISION_ROTATED || theirs->collisionKind == SPRITE_COLLISION_ROTATED;
    // One rotated sprite is enough to compare both as rotated boxes. Turned precise sprites go
    // through it too, since their upright boxes can overlap where the turned ones do not, and that
    // spares the mask comparison.
    if (rotated || (precise && (imageAngle != 0 || other->imageAngle != 0))) {
        RotatedBox a, b;
        GetRotatedBox(&a);
        other->GetRotatedBox(&b);
        if (!a.OverlapsBox(b)) return false;
    }
    // One precise sprite is enough for this: both masks are then compared, the other's included.
    if (precise) {
        const SpriteInstance a{mine, MaskFrame(this), InstanceBox(this), x, y, imageXScale, imageYScale, imageAngle};
        const SpriteInstance b{theirs, MaskFrame(other), InstanceBox(other), other->x, other->y,
                               other->imageXScale, other->imageYScale, other->imageAngle};
        return g_GameOptions.wholePixelCollision ? CSprite::CollideSpriteInteger(a, b) : CSprite::CollideSprite(a, b);
    }
    if (g_GameOptions.wholePixelCollision) return true;
    // The same rule as for rectangles: the overlap must still have width and height after
    // rounding.
    return RoundHalfUp(std::max(bboxLeft, other->bboxLeft)) != RoundHalfUp(std::min(bboxRight, other->bboxRight)) &&
           RoundHalfUp(std::max(bboxTop, other->bboxTop)) != RoundHalfUp(std::min(bboxBottom, other->bboxBottom));
}

// Expects this instance to be the one that collides by its skeleton; the other may have a skeleton
// or a plain sprite mask.
bool CInstance::CollideSkeleton(CInstance* other, bool precise) {
    other->UpdateBoundingBox(true);
    UpdateBoundingBox(true);
    const float m = PointMargin();
    if (other->bboxLeft >= bboxRight + m || bboxLeft >= other->bboxRight + 1 || other->bboxTop >= bboxBottom + m ||
        bboxTop >= other->bboxBottom + 1) {
        return false;
    }
    const CSprite* theirs = CollidingSprite(other);
    if (!theirs) return false;
    // Only the other side must have frames. This side's sprite is asked for its kind alone and may
    // be null.
    const CSprite* mine = MaskSprite(this);
    const bool eitherPrecise = (mine && mine->collisionKind == SPRITE_COLLISION_PRECISE) ||
                               theirs->collisionKind == SPRITE_COLLISION_PRECISE;
    // Two instances that both collide through their polygons meet where the polygons do, not
    // wherever their boxes overlap.
    const bool bothPolygons = HasSkeletonMask() && other->HasSkeletonMask();
    // The boxes overlap by now, and that settles it unless a precise answer was asked for and
    // either a sprite is of the precise kind or both sides have polygons.
    if (!precise || (!eitherPrecise && !bothPolygons)) return true;
    // skeleton_ is used below only after ReleaseSkeletonIfUnused has returned true; otherwise
    // there are no polygons to test and the answer is no collision.
    if (maskIndex >= 0 || !ReleaseSkeletonIfUnused()) return false;
    // An instance with its own mask fails the first condition, so its skeleton is not consulted
    // and its sprite's mask is tested against the polygons below.
    if (other->maskIndex < 0 && other->ReleaseSkeletonIfUnused())
        return skeleton_->CollideSkeleton(PoseOf(this), other->skeleton_, PoseOf(other));
    const float box[4] = {other->bboxLeft, other->bboxTop, other->bboxRight, other->bboxBottom};
    return skeleton_->CollideMask(PoseOf(this), theirs, MaskFrame(other), box, PoseOf(other));
}
