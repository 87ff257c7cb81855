/*
 * Checks the matrix builders, the matrix product and the frustum planes by pure arithmetic,
 * without a display. Matrices are 16 floats used with row vectors, so in a product the first
 * factor acts first. Most checks push a point through Transform and compare the result with values
 * worked out by hand.
 */
#include "graphics/device/TransformMatrices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Matrix = std::array<float, 16>;

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The row vector (x, y, z, 1) times m.
std::array<float, 4> Transform(const Matrix& m, float x, float y, float z) {
    // The w component is returned as it is, without dividing by it, so perspective results stay in
    // clip space.
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c) out[size_t(c)] = x * m[size_t(c)] + y * m[size_t(4 + c)] + z * m[size_t(8 + c)] + m[size_t(12 + c)];
    return out;
}

// The tolerance is needed because the float sine and cosine of a right angle are not exact.
void ExpectNear(const std::array<float, 4>& actual, const std::array<float, 4>& expected) {
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
}

TEST(TransformMatricesTest, BuildersMapPointsAsRowVectorsAndDegenerateSizesGiveTheIdentity) {
    struct Case {
        const char* name;
        Matrix m;
        std::array<float, 3> point;
        std::array<float, 4> expected;
    };
    Matrix rotation, ortho, flatOrtho, flatPerspective, perspective, fov, lookAt;
    GR_Matrix_Build_Rotation_Z(rotation.data(), 90);
    GR_Matrix_Build_Ortho(ortho.data(), 640, -360, 1, 32001);
    // A width of 0 or, below, equal near and far planes would divide by zero, hence the identity.
    GR_Matrix_Build_Ortho(flatOrtho.data(), 0, 360, 1, 100);
    GR_Matrix_Build_Perspective(flatPerspective.data(), 2, 2, 5, 5);
    // Depth scales by 3 / (3 - 1) = 1.5 and shifts by -1.5, so z = 3 gives 3 with w = 3, which is
    // depth 1 after the divide.
    GR_Matrix_Build_Perspective(perspective.data(), 2, 2, 1, 3);
    // Half of 90 degrees has tangent 1, so y scales by 1 and x by 1 / 2: (2, 1) becomes (1, 1).
    GR_Matrix_Build_Perspective_Fov(fov.data(), float(M_PI / 2), 2, 1, 3);
    const float eye[3] = {10, 20, -5}, target[3] = {10, 20, 0}, up[3] = {0, 1, 0};
    GR_Matrix_Build_Look_At(lookAt.data(), eye, target, up);
    const Case cases[] = {
        {"rotation z of 90 turns x onto -y", rotation, {1, 0, 0}, {0, -1, 0, 1}},
        {"ortho scales to clip space with y flipped by a negative height", ortho, {320, 180, 1}, {1, -1, 0, 1}},
        {"ortho of width 0 is the identity", flatOrtho, {3, 4, 5}, {3, 4, 5, 1}},
        {"perspective with coinciding planes is the identity", flatPerspective, {3, 4, 5}, {3, 4, 5, 1}},
        {"perspective puts the far plane at depth 1", perspective, {0, 0, 3}, {0, 0, 3, 3}},
        {"perspective from a field of view divides x by the aspect", fov, {2, 1, 1}, {1, 1, 0, 1}},
        {"look-at moves the eye to the origin looking along z", lookAt, {10, 20, 0}, {0, 0, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(Transform(c.m, c.point[0], c.point[1], c.point[2]), c.expected);
    }
}

TEST(TransformMatricesTest, AProductMayWriteIntoItsFirstFactor) {
    Matrix a, b, separate;
    GR_Matrix_Build_Rotation_Z(a.data(), 30);
    b = kIdentity;
    b[12] = 5;  // a translation, applied after the rotation
    b[13] = -2;
    // Computed first, since the next call overwrites a.
    GR_Matrix_Multiply(separate.data(), a.data(), b.data());
    EXPECT_EQ(GR_Matrix_Product(a.data(), a.data(), b.data()), a.data());
    EXPECT_EQ(a, separate);
    // The rotation takes (1, 0) to (0.866, -0.5), then the translation gives (5.866, -2.5). The
    // opposite order would rotate the offset as well.
    ExpectNear(Transform(a, 1, 0, 0), {float(std::cos(M_PI / 6)) + 5, -0.5f - 2, 0, 1});
}

TEST(TransformMatricesTest, FrustumPlanesOfAnOrthographicVolumeAreItsFacesNormalised) {
    Matrix ortho;
    // The volume spans x from -2 to 2, y from -1 to 1 and z from 0 to 10. Its x scale is 2 / 4, so
    // the left plane starts as (0.5, 0, 0, 1) and becomes (1, 0, 0, 2) once normalised.
    GR_Matrix_Build_Ortho(ortho.data(), 4, 2, 0, 10);
    std::array<float, 24> planes{};
    GR_Frustum_From_Matrix(planes.data(), ortho.data());
    // (a, b, c, d): a point p is inside when a p.x + b p.y + c p.z + d >= 0.
    const std::array<float, 4> expected[6] = {{1, 0, 0, 2}, {-1, 0, 0, 2}, {0, -1, 0, 1},
                                              {0, 1, 0, 1}, {0, 0, 1, 0},  {0, 0, -1, 10}};
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        ExpectNear({planes[size_t(4 * p)], planes[size_t(4 * p + 1)], planes[size_t(4 * p + 2)], planes[size_t(4 * p + 3)]},
                   expected[p]);
    }
}

}  // namespace
