/*
 * Cuts triangles down to the part inside a clipping polygon. ClipStart places the polygon in the
 * world and splits it into triangular pieces, ClipTriangles cuts each input triangle against each
 * piece and collects the results with matching uvs, and ClipEnd drops the pieces. With no clip
 * open there are no pieces, so ClipTriangles gives empty output. The skeleton must be posed before
 * ClipStart, since the pieces do not follow later movement.
 */
#include "sprites/skeleton/SkeletonClipping.h"

#include "sprites/skeleton/Skeleton.h"

#include <algorithm>
#include <cstddef>

namespace skeleton {

namespace {

// Which side of the line a -> b the point p lies on: positive on the left, the inside of a
// polygon of positive area.
float Side(float ax, float ay, float bx, float by, float px, float py) {
    // Zero means on the line. For a (0, 0), b (1, 0) and p (0, 1) the result is 1, twice the area
    // of the triangle they form.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Twice the shoelace area of the points `order` names in the pairs.
float Area(const std::vector<float>& pairs, const std::vector<size_t>& order) {
    float area = 0;
    for (size_t i = 0, j = order.size() - 1; i < order.size(); j = i++) {
        const size_t a = order[j] * 2, b = order[i] * 2;
        area += pairs[a] * pairs[b + 1] - pairs[b] * pairs[a + 1];
    }
    return area;
}

// Whether p lies strictly inside the triangle (a, b, c) of positive area.
bool InsideTriangle(const float* a, const float* b, const float* c, const float* p) {
    // Strict, so a point on an edge or repeating a corner does not count as inside.
    return Side(a[0], a[1], b[0], b[1], p[0], p[1]) > 0 && Side(b[0], b[1], c[0], c[1], p[0], p[1]) > 0 &&
           Side(c[0], c[1], a[0], a[1], p[0], p[1]) > 0;
}

// Cuts a simple polygon (x, y pairs, either winding) into triangles of positive area by ear
// clipping. A polygon that crosses itself has no ear at some point: the next corner is cut off
// then anyway, so that the decomposition always ends.
std::vector<std::vector<float>> Decompose(const std::vector<float>& pairs) {
    std::vector<size_t> order(pairs.size() / 2);
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // From here on the area is not negative, so a positive Side marks a corner that bulges
    // outwards.
    if (Area(pairs, order) < 0) std::reverse(order.begin(), order.end());
    std::vector<std::vector<float>> pieces;
    const auto point = [&](size_t k) { return &pairs[order[k] * 2]; };
    const auto emit = [&](const float* a, const float* b, const float* c) {
        // Flat or turned-over triangles are dropped: the cutting in ClipTriangles takes the left
        // of every edge as inside.
        if (Side(a[0], a[1], b[0], b[1], c[0], c[1]) > 0) pieces.push_back({a[0], a[1], b[0], b[1], c[0], c[1]});
    };
    while (order.size() > 3) {
        const size_t n = order.size();
        // Corner 0 is the one cut off when the search finds no ear.
        size_t ear = 0;
        for (size_t k = 0; k < n; ++k) {
            const float *a = point((k + n - 1) % n), *b = point(k), *c = point((k + 1) % n);
            // A corner that is flat or bends inwards cannot be an ear.
            if (Side(a[0], a[1], b[0], b[1], c[0], c[1]) <= 0) continue;
            bool empty = true;
            for (size_t other = 0; other < n && empty; ++other) {
                if (other == k || other == (k + 1) % n || other == (k + n - 1) % n) continue;
                empty = !InsideTriangle(a, b, c, point(other));
            }
            if (empty) {
                ear = k;
                break;
            }
        }
        emit(point((ear + n - 1) % n), point(ear), point((ear + 1) % n));
        // One corner goes on each pass, so the loop ends: five corners take two passes, and the
        // last three make the final triangle.
        order.erase(order.begin() + std::ptrdiff_t(ear));
    }
    if (order.size() == 3) emit(point(0), point(1), point(2));
    return pieces;
}

}  // namespace

void SkeletonClipping::ClipStart(const Slot& slot, const Attachment& clip) {
    // Clips do not nest: while one is open, another start is ignored.
    if (clip_) return;
    std::vector<float> world;
    Skeleton::ComputeWorldVertices(slot, clip, &world);
    if (world.size() < 6) return;
    pieces_ = Decompose(world);
    // The pointer is kept until ClipEnd, which reads endSlot through it, so the attachment must
    // live that long.
    clip_ = &clip;
}

void SkeletonClipping::ClipEnd(const Slot& slot) {
    // A call for a slot other than the clip's end slot does nothing.
    if (clip_ && slot.data && clip_->endSlot == slot.data->index) ClipEnd();
}

void SkeletonClipping::ClipEnd() {
    clip_ = nullptr;
    pieces_.clear();
}

void SkeletonClipping::ClipTriangles(const float* vertices, int32_t vertexFloats, const uint16_t* triangles,
                                     int32_t indexCount, const float* uvs, int32_t uvFloats) {
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
    const int32_t floats = std::min(vertexFloats, uvFloats);
    for (int32_t t = 0; t + 2 < indexCount; t += 3) {
        const int32_t i1 = triangles[t] * 2, i2 = triangles[t + 1] * 2, i3 = triangles[t + 2] * 2;
        // Each index is that of an x, with its y one further on. With 8 floats vertex 3 is the
        // last that fits; a triangle that names vertex 4 is skipped whole.
        if (std::max({i1, i2, i3}) + 1 >= floats) continue;
        const float x1 = vertices[i1], y1 = vertices[i1 + 1], x2 = vertices[i2], y2 = vertices[i2 + 1];
        const float x3 = vertices[i3], y3 = vertices[i3 + 1];
        // Barycentric weights carry the uvs to the points the cuts make.
        const float d = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3);
        // A triangle without area has no weights to carry its uvs, and the divisions below need d.
        if (d == 0) continue;
        for (const std::vector<float>& piece : pieces_) {
            polygon_.assign({x1, y1, x2, y2, x3, y3});
            // Keeps the part left of each edge in turn, which works because a triangular piece is
            // convex. Fewer than three points left means nothing remains in this piece.
            for (size_t e = 0; e < piece.size() && polygon_.size() >= 6; e += 2) {
                const size_t next = (e + 2) % piece.size();
                const float ax = piece[e], ay = piece[e + 1], bx = piece[next], by = piece[next + 1];
                scratch_.clear();
                for (size_t p = 0, q = polygon_.size() - 2; p < polygon_.size(); q = p, p += 2) {
                    const float sx = polygon_[q], sy = polygon_[q + 1], ex = polygon_[p], ey = polygon_[p + 1];
                    const float sSide = Side(ax, ay, bx, by, sx, sy), eSide = Side(ax, ay, bx, by, ex, ey);
                    if ((sSide >= 0) != (eSide >= 0)) {
                        // Where the edge crosses the line: sides of 3 and -1 give k 0.75. The
                        // sides lie on either side of zero, so their difference is not zero.
                        const float k = sSide / (sSide - eSide);
                        scratch_.push_back(sx + (ex - sx) * k);
                        scratch_.push_back(sy + (ey - sy) * k);
                    }
                    // Added after any crossing point, which keeps the corners in order round the
                    // polygon.
                    if (eSide >= 0) {
                        scratch_.push_back(ex);
                        scratch_.push_back(ey);
                    }
                }
                polygon_.swap(scratch_);
            }
            const size_t points = polygon_.size() / 2;
            const size_t first = clippedVertices.size() / 2;
            // The indices are 16 bits wide, so vertex 65535 is the last that can be named. A part
            // that would pass it is left out whole.
            if (points < 3 || first + points > 65536) continue;
            for (size_t p = 0; p < points; ++p) {
                const float px = polygon_[p * 2], py = polygon_[p * 2 + 1];
                // Weights of the original triangle's corners, which add up to 1. At (x1, y1) a is
                // 1 and the others 0, so the uv there is unchanged.
                const float a = ((y2 - y3) * (px - x3) + (x3 - x2) * (py - y3)) / d;
                const float b = ((y3 - y1) * (px - x3) + (x1 - x3) * (py - y3)) / d;
                const float c = 1 - a - b;
                clippedVertices.push_back(px);
                clippedVertices.push_back(py);
                clippedUVs.push_back(uvs[i1] * a + uvs[i2] * b + uvs[i3] * c);
                clippedUVs.push_back(uvs[i1 + 1] * a + uvs[i2 + 1] * b + uvs[i3 + 1] * c);
            }
            // A convex polygon splits into a fan from its first point: five points give (0, 1, 2),
            // (0, 2, 3) and (0, 3, 4), each offset by `first`.
            for (size_t p = 1; p + 1 < points; ++p) {
                clippedTriangles.push_back(uint16_t(first));
                clippedTriangles.push_back(uint16_t(first + p));
                clippedTriangles.push_back(uint16_t(first + p + 1));
            }
        }
    }
}

}  // namespace skeleton
