#include "sprites/skeleton/SkeletonBounds.h"

#include "sprites/skeleton/Skeleton.h"

#include <algorithm>
#include <limits>

namespace skeleton {

void SkeletonBounds::Update(const Skeleton& skeleton, bool updateBox) {
    polygons.clear();
    for (const Slot* slot : skeleton.drawOrder) {
        if (!slot->attachment || slot->attachment->type != ATTACHMENT_BOUNDING_BOX) continue;
        polygons.push_back({slot->attachment, {}});
        Skeleton::ComputeWorldVertices(*slot, *slot->attachment, &polygons.back().vertices);
    }
    if (!updateBox) return;
    constexpr float kLargest = std::numeric_limits<float>::max();
    minX = minY = kLargest;
    maxX = maxY = -kLargest;
    for (const Polygon& polygon : polygons) {
        for (size_t i = 0; i + 1 < polygon.vertices.size(); i += 2) {
            minX = std::min(minX, polygon.vertices[i]);
            maxX = std::max(maxX, polygon.vertices[i]);
            minY = std::min(minY, polygon.vertices[i + 1]);
            maxY = std::max(maxY, polygon.vertices[i + 1]);
        }
    }
    if (minX > maxX) minX = minY = maxX = maxY = 0;
}

}  // namespace skeleton
