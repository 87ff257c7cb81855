#pragma once

// Matrices of 16 single-precision floats, row-major (element (r, c) is number 4r + c), for row
// vectors: v' = v x M, so a translation sits in elements 12-14 and A x B applies A first.
// Coordinates are left-handed, z growing away from the viewer.

void GR_Matrix_Identity(float* out);
// out = a x b; out must be neither a nor b.
void GR_Matrix_Multiply(float* out, const float* a, const float* b);
// out = a x b; out may be a (each row of a is read before that row of out is written). Returns out.
float* GR_Matrix_Product(float* out, const float* a, const float* b);

// The view matrix of an eye looking at a target. No guard: the eye on the target, or up along the
// view direction, gives non-finite elements.
void GR_Matrix_Build_Look_At(float* out, const float* eye, const float* target, const float* up);
// Orthographic projection of a width x height volume between the near and far planes; the
// identity when a size is 0 or the planes coincide.
void GR_Matrix_Build_Ortho(float* out, float width, float height, float nearPlane, float farPlane);
// Perspective projection from the volume's size at the near plane; the identity when degenerate.
void GR_Matrix_Build_Perspective(float* out, float width, float height, float nearPlane, float farPlane);
// Perspective projection from a vertical field of view in radians and an aspect of width / height.
void GR_Matrix_Build_Perspective_Fov(float* out, float fov, float aspect, float nearPlane, float farPlane);
// Rotation about z by an angle in degrees.
void GR_Matrix_Build_Rotation_Z(float* out, float degrees);
// The six clip planes (left, right, top, bottom, near, far; 4 floats each, normalised) of a
// view-projection matrix.
void GR_Frustum_From_Matrix(float* planes, const float* m);
// Inverts the matrix in place. False, leaving it unchanged, when its determinant is 0 (or not
// finite).
bool GR_Matrix_Inverse(float* matrix);
// The inverse of m into out (out may be m), or the identity when m has none.
void GR_Matrix_Inverse_Or_Identity(float* out, const float* m);
