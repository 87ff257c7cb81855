#pragma once

// Clipping of drawn triangles to a clipping attachment's polygon. A clipping attachment starts
// clipping at its slot; what the following slots draw is cut to its polygon until the slot named
// as its end has drawn (or, without one, until the skeleton ends).

#include "sprites/skeleton/SkeletonModel.h"

#include <cstdint>
#include <vector>

namespace skeleton {

struct Slot;

class SkeletonClipping {
public:
    // Starts clipping to the attachment's world polygon; ignored while already clipping, and a
    // polygon of fewer than three points clips nothing.
    void ClipStart(const Slot& slot, const Attachment& clip);
    // Ends clipping when the slot is the clip's end slot.
    void ClipEnd(const Slot& slot);
    // Ends clipping whatever the slot.
    void ClipEnd();
    bool IsClipping() const { return clip_ != nullptr; }

    // Cuts triangles (vertex x, y pairs and one uv pair per vertex) to the polygon into
    // clippedVertices, clippedUVs and clippedTriangles; the uvs of new points are interpolated
    // within their triangle. Triangles with an index past the vertices or uvs, and whatever would
    // need indices past 65535, are left out.
    void ClipTriangles(const float* vertices, int32_t vertexFloats, const uint16_t* triangles, int32_t indexCount,
                       const float* uvs, int32_t uvFloats);

    std::vector<float> clippedVertices;
    std::vector<float> clippedUVs;
    std::vector<uint16_t> clippedTriangles;

private:
    const Attachment* clip_ = nullptr;
    // The polygon as convex pieces (triangles of its ear decomposition), each counter-clockwise
    // in the sense of a positive shoelace area.
    std::vector<std::vector<float>> pieces_;
    // Scratch of one triangle clipped to one piece, and its ping-pong partner.
    std::vector<float> polygon_, scratch_;
};

}  // namespace skeleton
