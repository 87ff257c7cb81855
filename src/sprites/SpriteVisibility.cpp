/*
 * Tests a sphere, moved and scaled by the world matrix, against six cull planes; false means it
 * lies wholly outside one of them.
 */
#include "sprites/Sprite.h"

#include "graphics/device/MatrixTable.h"
#include "graphics/state/RenderStateManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWorldMatrix = 2;
constexpr int kFrustumPlanes = 6;

}  // namespace

// The world matrix's largest axis scale grows the sphere as the world transform grows the point.
bool Sprite_SphereInView(float x, float y, float z, float radius) {
    float m[16];
    GR_D3D_Get_Matrix(kWorldMatrix, m);
    const float scale = std::max({std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]),
                                  std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]),
                                  std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10])});
    const float px = x * m[0] + y * m[4] + z * m[8] + m[12];
    const float py = x * m[1] + y * m[5] + z * m[9] + m[13];
    const float pz = x * m[2] + y * m[6] + z * m[10] + m[14];
    const float* planes = GR_Get_Cull_Planes();
    // With scale 2 and radius 5 the limit is -10: a centre 9 behind a plane passes, one 11 behind
    // fails. This needs plane normals of unit length.
    const float limit = -(scale * radius);
    for (int i = 0; i < kFrustumPlanes; ++i) {
        const float* p = planes + 4 * i;
        if (p[0] * px + p[1] * py + p[2] * pz + p[3] < limit) return false;
    }
    // A sphere just beyond a frustum corner can pass too.
    return true;
}
