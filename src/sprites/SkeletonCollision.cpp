/*
 * Answers collision questions about a posed skeleton: its bounding box, and whether its bounding
 * polygons meet a point, a line, a shape, another skeleton or a sprite's mask. The tests first
 * pose the instance itself, not a copy, and then ask the resulting room-space polygons.
 * GetBoundingBox also records the pose it measured, and PoseChanged compares a pose with that
 * record to tell whether the box has to be measured again.
 */
#include "runtime/instances/Instance.h"
#include "runtime/values/Double.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Poses without an instance or sprite, so that no event is raised; true when there are polygons
// to test.
bool PoseForTest(CSkeletonInstance& skeleton, const SkeletonPose& pose) {
    if (!skeleton.skeleton || !skeleton.bounds) return false;
    skeleton.Update(pose.frame, pose.x, pose.y, pose.xscale, pose.yscale, pose.angle, nullptr, nullptr);
    return skeleton.bounds && !skeleton.bounds->polygons.empty();
}

// The comparison is exact, so the smallest difference counts as a new pose. A NaN never equals
// itself, so a pose that holds one never counts as the same.
bool SamePose(const SkeletonPose& a, const SkeletonPose& b) {
    return a.frame == b.frame && a.x == b.x && a.y == b.y && a.xscale == b.xscale && a.yscale == b.yscale &&
           a.angle == b.angle;
}

// The whole pixels from the truncated overlap of two spans, first .. last; empty when the spans
// miss each other or an edge is not a number.
struct Span {
    // The default has first above last, so a loop from first to last runs zero times. The bounds
    // are doubles because a float counter would stop advancing at 16777216.
    double first = 1, last = 0;
};
Span Overlap(float lowA, float highA, float lowB, float highB) {
    // Spans 2.7 to 9.5 and 4.2 to 6.9 overlap from 4.2 to 6.9 and give the pixels 4, 5 and 6.
    // Spans 0 to 3 and 5 to 8 give first 5 and last 3, which is empty.
    const double first = std::trunc(double(std::max(lowA, lowB))), last = std::trunc(double(std::min(highA, highB)));
    return first <= last ? Span{first, last} : Span{};
}

}  // namespace

bool CSkeletonInstance::GetBoundingBox(float box[4], const SkeletonPose& pose) {
    if (!skeleton || !bounds) return false;
    const CSprite* sprite = Skeleton_CurrentInstance ? Sprite_Get(Skeleton_CurrentInstance->spriteIndex) : nullptr;
    Update(pose.frame, pose.x, pose.y, pose.xscale, pose.yscale, pose.angle, nullptr, sprite);
    // The record is made before the polygon check, so a pose without polygons counts as measured
    // too. poses_ is read after Update, so a change that Update itself makes to it does not look
    // like a later one.
    measured_ = true;
    measuredPoses_ = poses_;
    measuredPose_ = pose;
    if (!bounds || bounds->polygons.empty()) return false;
    // The order is left, top, right, bottom. When the result is false the caller's box keeps its
    // old contents.
    box[0] = bounds->minX, box[1] = bounds->minY, box[2] = bounds->maxX, box[3] = bounds->maxY;
    return true;
}

bool CSkeletonInstance::PoseChanged(const SkeletonPose& pose) const {
    return !measured_ || forceUpdate || measuredPoses_ != poses_ || !SamePose(pose, measuredPose_);
}

bool CSkeletonInstance::CollidePoint(const SkeletonPose& pose, float px, float py) {
    // PoseForTest has to stand on the left: it poses the skeleton and establishes that bounds is
    // not null before the right side uses it.
    return PoseForTest(*this, pose) && bounds->ContainsPoint(px, py);
}

bool CSkeletonInstance::CollideLine(const SkeletonPose& pose, float x1, float y1, float x2, float y2) {
    return PoseForTest(*this, pose) && bounds->IntersectsSegment(x1, y1, x2, y2);
}

bool CSkeletonInstance::CollideRectangle(const SkeletonPose& pose, float left, float top, float right, float bottom) {
    if (!PoseForTest(*this, pose)) return false;
    // The diagonal comes first, then the four edges in turn. The diagonal finds a polygon that
    // lies across the middle without touching an edge.
    const float segments[][4] = {
        {left, top, right, bottom}, {left, top, right, top},     {right, top, right, bottom},
        {right, bottom, left, bottom}, {left, bottom, left, top},
    };
    for (const auto& s : segments) {
        if (bounds->IntersectsSegment(s[0], s[1], s[2], s[3])) return true;
    }
    return false;
}

bool CSkeletonInstance::CollideSkeleton(const SkeletonPose& pose, CSkeletonInstance* other,
                                        const SkeletonPose& otherPose) {
    if (!other || !PoseForTest(*this, pose) || !PoseForTest(*other, otherPose)) return false;
    for (const auto& polygon : other->bounds->polygons) {
        const std::vector<float>& v = polygon.vertices;
        const size_t points = v.size() / 2;
        for (size_t i = 0; i < points; ++i) {
            // Vertices are x, y pairs, so point i is at i * 2 and i * 2 + 1. The remainder closes
            // the outline: with 4 points, i = 3 gives next = 0.
            const size_t next = (i + 1) % points;
            if (bounds->IntersectsSegment(v[i * 2], v[i * 2 + 1], v[next * 2], v[next * 2 + 1])) return true;
        }
    }
    return false;
}

// The polygons are already in room coordinates, turned and scaled: the pixel test asks them
// directly, without mapping pixels back into the pose.
bool CSkeletonInstance::CollideEllipse(const SkeletonPose& pose, float left, float top, float right, float bottom) {
    if (!PoseForTest(*this, pose)) return false;
    const double cx = (double(left) + right) / 2, cy = (double(top) + bottom) / 2;
    const double rx = (double(right) - left) / 2, ry = (double(bottom) - top) / 2;
    const Span columns = Overlap(bounds->minX, bounds->maxX, left, right);
    const Span rows = Overlap(bounds->minY, bounds->maxY, top, bottom);
    for (double j = rows.first; j <= rows.last; ++j) {
        for (double i = columns.first; i <= columns.last; ++i) {
            // For left 10 and right 20, cx is 15 and rx is 5, so pixel 18 gives ex = 0.6; with ey
            // = 0.4 the sum is 0.52, inside. A zero radius gives infinity or NaN here, so a flat
            // ellipse hits nothing.
            const double ex = (i - cx) / rx, ey = (j - cy) / ry;
            if (ex * ex + ey * ey <= 1 && bounds->ContainsPoint(float(i), float(j))) return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideMask(const SkeletonPose& pose, const CSprite* sprite, int32_t frame,
                                    const float otherBox[4], const SkeletonPose& otherPose) {
    if (!sprite || sprite->frameCount <= 0 || !bounds || !PoseForTest(*this, pose)) return false;
    const uint8_t* mask = sprite->GetMaskBits(frame);
    const float a = -otherPose.angle * 0.017453292f;
    const double s = std::sin(a), c = std::cos(a);
    const Span columns = Overlap(bounds->minX, bounds->maxX, otherBox[0], otherBox[2]);
    const Span rows = Overlap(bounds->minY, bounds->maxY, otherBox[1], otherBox[3]);
    for (double j = rows.first; j <= rows.last; ++j) {
        for (double i = columns.first; i <= columns.last; ++i) {
            const double dx = i - otherPose.x, dy = j - otherPose.y;
            // Takes the room pixel back into the mask: the offset from the other pose is turned
            // back, unscaled and moved by the sprite's origin. At angle 0 with x 100, xscale 2 and
            // originX 16, pixel 110 gives 10 / 2 + 16 = 21.
            const int32_t mx = Double_TruncToInt32((dy * s + dx * c) / otherPose.xscale + sprite->originX);
            const int32_t my = Double_TruncToInt32((dy * c - dx * s) / otherPose.yscale + sprite->originY);
            if (sprite->TestMaskBit(mx, my, mask) && bounds->ContainsPoint(float(i), float(j))) return true;
        }
    }
    return false;
}
