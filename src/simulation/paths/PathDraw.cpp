#include "simulation/paths/Path.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/RenderStateManager.h"

#include <cmath>

namespace {

// One vertex about every 4 pixels of length, ties to even; a path too long for one reservation
// is drawn coarser rather than not at all.
int32_t StripSteps(float length) {
    // The closing vertex of a closed path must fit in the same reservation.
    const int32_t most = GR_VertexBuilder_Max_Bytes() / int32_t(sizeof(VertexColour)) - 1;
    const double steps = std::nearbyint(double(length) * 0.25);
    // An overflowed length has no positions to sample along it.
    if (!(steps >= 1) || std::isinf(steps)) return 0;
    return steps >= most ? most : int32_t(steps);
}

}  // namespace

void CPath::Draw(float x, float y, bool absolute) const {
    const int32_t steps = StripSteps(length_);
    if (steps == 0) return;
    const PathPosition start = GetPosition(0);
    const float ox = absolute ? x : x - start.x, oy = absolute ? y : y - start.y;
    // A closed path takes one more vertex, at the fraction 1, so that its strip ends where it began.
    const int32_t count = closed_ ? steps + 1 : steps;
    auto* v = reinterpret_cast<VertexColour*>(GR_VertexBuilder_Alloc(PRIMITIVE_LINE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, count));
    const uint32_t colour = GR_Draw_Get_Colour();
    const float step = 1.0f / float(steps);
    float t = 0;
    for (int32_t i = 0; i < count; ++i, t += step) {
        const PathPosition p = GetPosition(t);
        v[i] = {p.x + ox, p.y + oy, GR_Depth, colour};
    }
}
