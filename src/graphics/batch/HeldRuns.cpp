#include "graphics/batch/HeldRuns.h"

#include "graphics/batch/DrawFootprint.h"
#include "graphics/batch/VertexBatch.h"
#include "platform/displaydevice/PixelRects.h"

#include <algorithm>
#include <climits>

using namespace platform;

namespace {

// Quads past which a run is one rectangle around all of it: a long run (a tile layer) costs one
// footprint, and a check against it one test.
constexpr int32_t kQuadVertices = 6;
constexpr size_t kMaxAreas = 32;
constexpr D3D11_RECT kEverywhere = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};

// Fills `areas` (emptied first) with where the vertices may change pixels.
void Areas(const uint8_t* bytes, int32_t count, int32_t format, int32_t stride, std::vector<D3D11_RECT>& areas) {
    areas.clear();
    D3D11_RECT area;
    if (count % kQuadVertices == 0 && size_t(count / kQuadVertices) <= kMaxAreas) {
        for (int32_t first = 0; first < count; first += kQuadVertices) {
            if (!DrawFootprint_Positions(bytes + size_t(first) * size_t(stride), kQuadVertices, format, &area)) {
                areas.assign(1, kEverywhere);
                return;
            }
            areas.push_back(area);
        }
        return;
    }
    areas.assign(1, DrawFootprint_Positions(bytes, count, format, &area) ? area : kEverywhere);
}

bool Overlap(const std::vector<D3D11_RECT>& a, const std::vector<D3D11_RECT>& b) {
    for (const D3D11_RECT& x : a)
        for (const D3D11_RECT& y : b)
            if (!Empty(Intersect(x, y))) return true;
    return false;
}

}  // namespace

bool HeldRuns_Placeable(int32_t format) { return format == VERTEX_FORMAT_COLOUR || format == VERTEX_FORMAT_TEXTURED; }

bool HeldRuns::Holds(const DeviceTexture* texture) const {
    return std::any_of(begin(), end(), [texture](const Run& run) { return run.texture == texture; });
}

void HeldRuns::Hold(DeviceTexture* texture, int32_t format, int32_t stride, const uint8_t* bytes, int32_t count) {
    if (count <= 0) return;
    std::vector<D3D11_RECT>& areas = areas_;
    Areas(bytes, count, format, stride, areas);
    // The earliest run of the same texture and format that no run after it overlaps takes them:
    // the parts of a sprite drawn over one another then each keep a run of their own.
    // A run grows no larger than one batch.
    const size_t size = size_t(count) * size_t(stride);
    size_t into = held_;
    for (size_t i = held_; i-- > 0;) {
        const Run& run = runs_[i];
        if (run.texture == texture && run.format == format && run.bytes.size() + size <= size_t(kVertexBatchMaxBytes))
            into = i;
        if (Overlap(run.areas, areas)) break;
    }
    if (into == held_) {
        if (held_ == runs_.size()) runs_.emplace_back();
        Run& run = runs_[held_++];
        run.texture = texture;
        run.format = format;
        run.count = 0;
        run.bytes.clear();
        run.areas.clear();
    }
    Run& run = runs_[into];
    run.bytes.insert(run.bytes.end(), bytes, bytes + size);
    run.count += count;
    run.areas.insert(run.areas.end(), areas.begin(), areas.end());
    if (run.areas.size() > kMaxAreas) {
        D3D11_RECT all = run.areas.front();
        for (const D3D11_RECT& area : run.areas) all = Union(all, area);
        run.areas.assign(1, all);
    }
}
