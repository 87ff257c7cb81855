#include "graphics/batch/DrawFootprint.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/MatrixTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform;

namespace {

struct Point {
    double x, y, w;
};

struct Box {
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    void Add(double x, double y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void Add(const Box& box) {
        Add(box.left, box.top);
        Add(box.right, box.bottom);
    }
    bool Empty() const { return !(left <= right && top <= bottom); }
    Box Within(const Box& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
};

// A position through the world-view-projection transform onto the viewport's pixels; false when
// it lies on or behind the eye, where the device clips what it cannot place.
bool ToPixels(const float* position, Point* out) {
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION];
    const double x = position[0], y = position[1], z = position[2];
    const double cx = x * m[0] + y * m[4] + z * m[8] + m[12];
    const double cy = x * m[1] + y * m[5] + z * m[9] + m[13];
    const double cw = x * m[3] + y * m[7] + z * m[11] + m[15];
    if (!(cw > 1e-6)) return false;
    out->x = g_Viewport.x + (cx / cw + 1) * 0.5 * g_Viewport.width;
    out->y = g_Viewport.y + (1 - cy / cw) * 0.5 * g_Viewport.height;
    out->w = cw;
    return std::isfinite(out->x) && std::isfinite(out->y);
}

// The position's offset in a vertex of a built-in format; -1 for custom formats.
int32_t PositionOffset(int32_t format) {
    switch (format) {
    case VERTEX_FORMAT_COLOUR:
    case VERTEX_FORMAT_3D: return 0;
    case VERTEX_FORMAT_TEXTURED: return 8 + 4;
    default: return -1;
    }
}

const float* PositionOf(const uint8_t* vertices, int32_t index, int32_t format, int32_t offset, float* scratch) {
    std::memcpy(scratch, vertices + size_t(index) * size_t(format) + size_t(offset), 3 * sizeof(float));
    return scratch;
}

// Whole pixels around a box, one more on each side, within what a render target can be.
D3D11_RECT Pixels(const Box& box) {
    const auto edge = [](double at) { return int32_t(std::clamp(at, -1048576.0, 1048576.0)); };
    return {edge(std::floor(box.left) - 1), edge(std::floor(box.top) - 1), edge(std::ceil(box.right) + 1),
            edge(std::ceil(box.bottom) + 1)};
}

}  // namespace

bool DrawFootprint_Positions(const uint8_t* vertices, int32_t count, int32_t format, D3D11_RECT* area) {
    const int32_t offset = PositionOffset(format);
    if (!vertices || count <= 0 || offset < 0) return false;
    Box box;
    for (int32_t i = 0; i < count; ++i) {
        float position[3];
        Point at;
        if (!ToPixels(PositionOf(vertices, i, format, offset, position), &at)) return false;
        box.Add(at.x, at.y);
    }
    *area = Pixels(box);
    return true;
}

bool DrawFootprint_Sampling(const uint8_t* vertices, int32_t count, const KnownPixels& known, D3D11_RECT* area) {
    if (!vertices || count <= 0 || count % 3 != 0) return false;
    const double width = known.width, height = known.height;
    // The texels that may differ, with the one a filter reaches beyond them. Next to an edge a
    // wrapping sampler could reach them from the other side.
    const Box changed = {double(known.changed.left) - 1, double(known.changed.top) - 1,
                         double(known.changed.right) + 1, double(known.changed.bottom) + 1};
    if (changed.left < 0 || changed.top < 0 || changed.right > width || changed.bottom > height) return false;
    Box reach;
    for (int32_t first = 0; first < count; first += 3) {
        Point p[3];
        double u[3], v[3];
        Box texels, pixels;
        for (int32_t k = 0; k < 3; ++k) {
            VertexTextured vertex;
            std::memcpy(&vertex, vertices + size_t(first + k) * sizeof(VertexTextured), sizeof vertex);
            // Coordinates outside the texture wrap or clamp: where they land is not followed.
            if (!(vertex.u >= 0 && vertex.u <= 1 && vertex.v >= 0 && vertex.v <= 1)) return false;
            if (!ToPixels(&vertex.x, &p[k])) return false;
            u[k] = vertex.u * width;
            v[k] = vertex.v * height;
            texels.Add(u[k], v[k]);
            pixels.Add(p[k].x, p[k].y);
        }
        // Texture coordinates follow the pixels in a straight line only at one depth.
        if (p[1].w != p[0].w || p[2].w != p[0].w) return false;
        if (texels.Within(changed).Empty()) continue;
        // The texel position as a linear function of the pixel position: t = t0 + J (p - p0).
        const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
        const double det = ax * by - ay * bx;
        if (det == 0) continue;  // no area, no pixel
        const double du1 = u[1] - u[0], dv1 = v[1] - v[0], du2 = u[2] - u[0], dv2 = v[2] - v[0];
        const double j00 = (du1 * by - du2 * ay) / det, j01 = (du2 * ax - du1 * bx) / det;
        const double j10 = (dv1 * by - dv2 * ay) / det, j11 = (dv2 * ax - dv1 * bx) / det;
        const double jdet = j00 * j11 - j01 * j10;
        if (!std::isfinite(jdet)) return false;
        if (std::fabs(jdet) < 1e-12) {
            // Every pixel samples along one line of texels, which reaches the changed ones.
            reach.Add(pixels);
            continue;
        }
        // The pixels whose texel position falls among the changed texels: the corners of those
        // texels taken back through the inverse.
        Box back;
        const double corners[4][2] = {{changed.left, changed.top}, {changed.right, changed.top},
                                      {changed.left, changed.bottom}, {changed.right, changed.bottom}};
        for (const auto& corner : corners) {
            const double du = corner[0] - u[0], dv = corner[1] - v[0];
            back.Add(p[0].x + (j11 * du - j01 * dv) / jdet, p[0].y + (j00 * dv - j10 * du) / jdet);
        }
        const Box inside = back.Within(pixels);
        if (!inside.Empty()) reach.Add(inside);
    }
    if (reach.Empty()) {
        *area = {};
        return true;
    }
    const D3D11_RECT sampled = Pixels(reach);
    *area = {std::max(area->left, sampled.left), std::max(area->top, sampled.top), std::min(area->right, sampled.right),
             std::min(area->bottom, sampled.bottom)};
    return true;
}
