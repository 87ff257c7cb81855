#pragma once

// The bounding-box attachments of a posed skeleton as world polygons, and the box around them.

#include "sprites/skeleton/SkeletonModel.h"

#include <vector>

namespace skeleton {

class Skeleton;

class SkeletonBounds {
public:
    struct Polygon {
        const Attachment* attachment;
        std::vector<float> vertices;  // x, y pairs
    };

    // Collects the polygon of every slot that shows a bounding box; with updateBox, the box
    // around them too (all zero without any).
    void Update(const Skeleton& skeleton, bool updateBox);

    // Whether some polygon holds the point (even-odd crossings), or some polygon edge crosses
    // the segment.
    bool ContainsPoint(float x, float y) const;
    bool IntersectsSegment(float x1, float y1, float x2, float y2) const;

    std::vector<Polygon> polygons;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

}  // namespace skeleton
