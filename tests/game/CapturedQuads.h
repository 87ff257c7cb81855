/*
 * Turns captured vertex batches back into quads a test can measure, in capture order. Six vertices
 * of a textured batch at a time shrink to one bounding box, so rotation and mirroring are lost.
 */
#pragma once

#include "graphics/batch/VertexBatch.h"
#include "support/BatchCapture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// One textured quad as it reached the batch: its corners, its least texture coordinates, the first
// vertex's colour and the run it came in.
struct Quad {
    float left, top, right, bottom, u, v;
    uint32_t colour;
    // Index into the whole captured list, skipped formats included, so equal values mean the same
    // batch.
    size_t batch;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};

inline std::vector<Quad> Quads(const std::vector<CapturedBatch>& batches) {
    std::vector<Quad> quads;
    for (size_t run = 0; run < batches.size(); ++run) {
        const CapturedBatch& batch = batches[run];
        if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
        // Takes only full groups of six: a count of 15 gives quads from vertices 0 and 6 and drops
        // the last three.
        for (int32_t first = 0; first + 6 <= batch.count; first += 6) {
            const VertexTextured start = batch.At<VertexTextured>(first);
            // Starts from a real vertex, since zeros would win the minima of quads at positive
            // coordinates.
            Quad quad{start.x, start.y, start.x, start.y, start.u, start.v, start.colour, run};
            for (int32_t i = first; i < first + 6; ++i) {
                const VertexTextured vertex = batch.At<VertexTextured>(i);
                quad.left = std::min(quad.left, vertex.x), quad.right = std::max(quad.right, vertex.x);
                quad.top = std::min(quad.top, vertex.y), quad.bottom = std::max(quad.bottom, vertex.y);
                quad.u = std::min(quad.u, vertex.u), quad.v = std::min(quad.v, vertex.v);
            }
            quads.push_back(quad);
        }
    }
    return quads;
}

inline std::vector<Quad> Quads(BatchCapture& capture) { return Quads(capture.Take()); }
