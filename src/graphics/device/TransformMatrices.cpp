/*
 * Builds, multiplies and inverts 4 x 4 matrices held as plain arrays of 16 floats, and takes clip
 * planes out of one. The projection builders write the identity first and return early when a size
 * or depth range would divide by zero, so the output is filled even then. The two products share
 * one row routine and differ in whether the output may overlap the first operand. Nothing is kept
 * between calls, and callers own all the storage.
 */
#include "graphics/device/TransformMatrices.h"

#include <cmath>
#include <cstring>

namespace {

// Degrees to radians in single precision, as the angle builders convert.
constexpr float kDegreesToRadians = 0.017453292f;

struct Vec3 {
    float x, y, z;
};

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The operand order sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them gives
// (0,0,-1).
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector divides 0 by 0 and comes back as NaN; callers get no other signal.
Vec3 Normalise(Vec3 v) {
    const float length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

// One row of a x b, from a row of a held apart so that out may alias a.
void ProductRow(float* out, const float row[4], const float* b) {
    for (int c = 0; c < 4; ++c) out[c] = row[0] * b[c] + row[1] * b[4 + c] + row[2] * b[8 + c] + row[3] * b[12 + c];
}

}  // namespace

void GR_Matrix_Identity(float* out) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

void GR_Matrix_Multiply(float* out, const float* a, const float* b) {
    // The row is read straight from a, so if out were a, writing its first element would spoil the
    // other three of that row.
    for (int r = 0; r < 4; ++r) ProductRow(out + 4 * r, a + 4 * r, b);
}

float* GR_Matrix_Product(float* out, const float* a, const float* b) {
    for (int r = 0; r < 4; ++r) {
        // Only the row of a is copied. All of b is read again for each row, so out must still not
        // be b.
        const float row[4] = {a[4 * r], a[4 * r + 1], a[4 * r + 2], a[4 * r + 3]};
        ProductRow(out + 4 * r, row, b);
    }
    return out;
}

void GR_Matrix_Build_Look_At(float* out, const float* eye, const float* target, const float* up) {
    const Vec3 e{eye[0], eye[1], eye[2]};
    const Vec3 z = Normalise(Sub({target[0], target[1], target[2]}, e));
    // Up crossed with forward gives right: (0,1,0) with (0,0,1) is (1,0,0). Normalising again is
    // needed because up is seldom at a right angle to z.
    const Vec3 x = Normalise(Cross(Normalise({up[0], up[1], up[2]}), z));
    const Vec3 y = Normalise(Cross(z, x));
    // The axes stand in columns, which is the inverse of the camera's rotation, and the last row
    // brings the eye to the origin. An eye at (0,0,-10) looking at the origin gives -Dot(z, e) =
    // 10, so the target lands at depth 10.
    const float m[16] = {x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, e), -Dot(y, e), -Dot(z, e), 1};
    std::memcpy(out, m, sizeof m);
}

void GR_Matrix_Build_Ortho(float* out, float w, float h, float n, float f) {
    GR_Matrix_Identity(out);
    if (w == 0 || h == 0 || n == f) return;
    out[0] = 2 / w;
    out[5] = 2 / h;
    // Depth runs from 0 at the near plane to 1 at the far one. With n = 1 and f = 5 the terms are
    // 0.25 and -0.25, so z = 1 gives 0 and z = 5 gives 1.
    out[10] = 1 / (f - n);
    out[14] = n / (n - f);
}

void GR_Matrix_Build_Perspective(float* out, float w, float h, float n, float f) {
    GR_Matrix_Identity(out);
    if (w == 0 || h == 0 || n == f) return;
    out[0] = 2 * n / w;
    out[5] = 2 * n / h;
    out[10] = f / (f - n);
    // Copies z into w, so the later divide by w shrinks things with distance.
    out[11] = 1;
    // With n = 1 and f = 5, elements 10 and 14 are 1.25 and -1.25: z = 5 gives 5 over w = 5, which
    // is 1, and z = 1 gives 0.
    out[14] = -n * f / (f - n);
    // The identity left a 1 here, which would make w equal z + 1.
    out[15] = 0;
}

void GR_Matrix_Build_Perspective_Fov(float* out, float fov, float aspect, float n, float f) {
    GR_Matrix_Identity(out);
    if (fov == 0 || aspect == 0 || n == f) return;
    // The cotangent of half the angle: a quarter turn gives 1, and with an aspect of 2 the x scale
    // is then 0.5.
    const float s = 1 / std::tan(fov / 2);
    out[0] = s / aspect;
    out[5] = s;
    out[10] = f / (f - n);
    out[11] = 1;
    out[14] = -n * f / (f - n);
    out[15] = 0;
}

void GR_Matrix_Build_Rotation_Z(float* out, float degrees) {
    const float a = degrees * kDegreesToRadians;
    GR_Matrix_Identity(out);
    // For row vectors, 90 degrees takes (1, 0) to (0, -1), which is an anticlockwise turn where y
    // grows downwards.
    out[0] = std::cos(a);
    out[1] = -std::sin(a);
    out[4] = std::sin(a);
    out[5] = std::cos(a);
}

// With row vectors, a point's clip x, y, z and w are its dot products with columns 0 to 3. The
// test -w <= x therefore becomes column 3 + column 0 >= 0, and a point inside has a value of at
// least 0 for all six planes.
void GR_Frustum_From_Matrix(float* planes, const float* m) {
    auto column = [m](int k, int i) { return m[4 * i + k]; };
    // Column k is (m[k], m[4 + k], m[8 + k], m[12 + k]); each plane is a sum or difference of two.
    for (int i = 0; i < 4; ++i) {
        planes[0 + i] = column(3, i) + column(0, i);
        planes[4 + i] = column(3, i) - column(0, i);
        planes[8 + i] = column(3, i) - column(1, i);
        planes[12 + i] = column(3, i) + column(1, i);
        // The near plane is column 2 alone because clip depth starts at 0 and not at -w.
        planes[16 + i] = column(2, i);
        planes[20 + i] = column(3, i) - column(2, i);
    }
    for (int p = 0; p < 6; ++p) {
        float* plane = planes + 4 * p;
        // Only the normal's three parts set the length, but the fourth is scaled as well, so a
        // point's dot product with a plane is a true distance. A zero normal gives a non-finite
        // scale.
        const float scale = 1 / std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (int i = 0; i < 4; ++i) plane[i] *= scale;
    }
}

bool GR_Matrix_Inverse(float* matrix) {
    // Cofactor expansion in double precision, so that near-singular camera matrices stay usable.
    const float* m = matrix;
    // Results gather here because every term reads the original elements; writing straight into
    // the matrix would corrupt later cofactors.
    double inv[16];
    inv[0] = double(m[5]) * m[10] * m[15] - double(m[5]) * m[11] * m[14] - double(m[9]) * m[6] * m[15] +
             double(m[9]) * m[7] * m[14] + double(m[13]) * m[6] * m[11] - double(m[13]) * m[7] * m[10];
    inv[4] = -double(m[4]) * m[10] * m[15] + double(m[4]) * m[11] * m[14] + double(m[8]) * m[6] * m[15] -
             double(m[8]) * m[7] * m[14] - double(m[12]) * m[6] * m[11] + double(m[12]) * m[7] * m[10];
    inv[8] = double(m[4]) * m[9] * m[15] - double(m[4]) * m[11] * m[13] - double(m[8]) * m[5] * m[15] +
             double(m[8]) * m[7] * m[13] + double(m[12]) * m[5] * m[11] - double(m[12]) * m[7] * m[9];
    inv[12] = -double(m[4]) * m[9] * m[14] + double(m[4]) * m[10] * m[13] + double(m[8]) * m[5] * m[14] -
              double(m[8]) * m[6] * m[13] - double(m[12]) * m[5] * m[10] + double(m[12]) * m[6] * m[9];
    inv[1] = -double(m[1]) * m[10] * m[15] + double(m[1]) * m[11] * m[14] + double(m[9]) * m[2] * m[15] -
             double(m[9]) * m[3] * m[14] - double(m[13]) * m[2] * m[11] + double(m[13]) * m[3] * m[10];
    inv[5] = double(m[0]) * m[10] * m[15] - double(m[0]) * m[11] * m[14] - double(m[8]) * m[2] * m[15] +
             double(m[8]) * m[3] * m[14] + double(m[12]) * m[2] * m[11] - double(m[12]) * m[3] * m[10];
    inv[9] = -double(m[0]) * m[9] * m[15] + double(m[0]) * m[11] * m[13] + double(m[8]) * m[1] * m[15] -
             double(m[8]) * m[3] * m[13] - double(m[12]) * m[1] * m[11] + double(m[12]) * m[3] * m[9];
    inv[13] = double(m[0]) * m[9] * m[14] - double(m[0]) * m[10] * m[13] - double(m[8]) * m[1] * m[14] +
              double(m[8]) * m[2] * m[13] + double(m[12]) * m[1] * m[10] - double(m[12]) * m[2] * m[9];
    inv[2] = double(m[1]) * m[6] * m[15] - double(m[1]) * m[7] * m[14] - double(m[5]) * m[2] * m[15] +
             double(m[5]) * m[3] * m[14] + double(m[13]) * m[2] * m[7] - double(m[13]) * m[3] * m[6];
    inv[6] = -double(m[0]) * m[6] * m[15] + double(m[0]) * m[7] * m[14] + double(m[4]) * m[2] * m[15] -
             double(m[4]) * m[3] * m[14] - double(m[12]) * m[2] * m[7] + double(m[12]) * m[3] * m[6];
    inv[10] = double(m[0]) * m[5] * m[15] - double(m[0]) * m[7] * m[13] - double(m[4]) * m[1] * m[15] +
              double(m[4]) * m[3] * m[13] + double(m[12]) * m[1] * m[7] - double(m[12]) * m[3] * m[5];
    inv[14] = -double(m[0]) * m[5] * m[14] + double(m[0]) * m[6] * m[13] + double(m[4]) * m[1] * m[14] -
              double(m[4]) * m[2] * m[13] - double(m[12]) * m[1] * m[6] + double(m[12]) * m[2] * m[5];
    inv[3] = -double(m[1]) * m[6] * m[11] + double(m[1]) * m[7] * m[10] + double(m[5]) * m[2] * m[11] -
             double(m[5]) * m[3] * m[10] - double(m[9]) * m[2] * m[7] + double(m[9]) * m[3] * m[6];
    inv[7] = double(m[0]) * m[6] * m[11] - double(m[0]) * m[7] * m[10] - double(m[4]) * m[2] * m[11] +
             double(m[4]) * m[3] * m[10] + double(m[8]) * m[2] * m[7] - double(m[8]) * m[3] * m[6];
    inv[11] = -double(m[0]) * m[5] * m[11] + double(m[0]) * m[7] * m[9] + double(m[4]) * m[1] * m[11] -
              double(m[4]) * m[3] * m[9] - double(m[8]) * m[1] * m[7] + double(m[8]) * m[3] * m[5];
    inv[15] = double(m[0]) * m[5] * m[10] - double(m[0]) * m[6] * m[9] - double(m[4]) * m[1] * m[10] +
              double(m[4]) * m[2] * m[9] + double(m[8]) * m[1] * m[6] - double(m[8]) * m[2] * m[5];
    // The first row times the first column of the cofactor table, which reuses four values already
    // worked out.
    const double det = double(m[0]) * inv[0] + double(m[1]) * inv[4] + double(m[2]) * inv[8] + double(m[3]) * inv[12];
    // A matrix with non-finite elements has no usable inverse either.
    if (det == 0 || !std::isfinite(det)) return false;
    // The first write to the matrix, after the determinant has passed; that is what leaves a
    // failed matrix unchanged.
    for (int i = 0; i < 16; ++i) matrix[i] = float(inv[i] / det);
    return true;
}

void GR_Matrix_Inverse_Or_Identity(float* out, const float* m) {
    // memcpy must not be given overlapping ranges, so the in-place case skips it.
    if (out != m) std::memcpy(out, m, 16 * sizeof(float));
    if (!GR_Matrix_Inverse(out)) GR_Matrix_Identity(out);
}
