#include "runtime/instances/Instance.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteTable.h"

namespace {

// Poses without an instance or sprite, so that no event is raised; true when there are polygons
// to test.
bool PoseForTest(CSkeletonInstance& skeleton, const SkeletonPose& pose) {
    if (!skeleton.skeleton || !skeleton.bounds) return false;
    skeleton.Update(pose.frame, pose.x, pose.y, pose.xscale, pose.yscale, pose.angle, nullptr, nullptr);
    return skeleton.bounds && !skeleton.bounds->polygons.empty();
}

}  // namespace

bool CSkeletonInstance::GetBoundingBox(float box[4], const SkeletonPose& pose) {
    if (!skeleton || !bounds || bounds->polygons.empty()) return false;
    const CSprite* sprite = Skeleton_CurrentInstance ? Sprite_Get(Skeleton_CurrentInstance->spriteIndex) : nullptr;
    Update(pose.frame, pose.x, pose.y, pose.xscale, pose.yscale, pose.angle, nullptr, sprite);
    if (!bounds) return false;
    box[0] = bounds->minX, box[1] = bounds->minY, box[2] = bounds->maxX, box[3] = bounds->maxY;
    return true;
}

bool CSkeletonInstance::CollidePoint(const SkeletonPose& pose, float px, float py) {
    return PoseForTest(*this, pose) && bounds->ContainsPoint(px, py);
}

bool CSkeletonInstance::CollideLine(const SkeletonPose& pose, float x1, float y1, float x2, float y2) {
    return PoseForTest(*this, pose) && bounds->IntersectsSegment(x1, y1, x2, y2);
}

bool CSkeletonInstance::CollideRectangle(const SkeletonPose& pose, float left, float top, float right, float bottom) {
    if (!PoseForTest(*this, pose)) return false;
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
            const size_t next = (i + 1) % points;
            if (bounds->IntersectsSegment(v[i * 2], v[i * 2 + 1], v[next * 2], v[next * 2 + 1])) return true;
        }
    }
    return false;
}
