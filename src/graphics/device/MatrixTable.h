#pragma once

#include "graphics/device/TransformMatrices.h"

// The device's five transforms: view, projection and world, and the products world-view and
// world-view-projection kept up to date whenever one of the first three is set. Every set ends the
// pending batch, so batched vertices keep the transform they were written under.

enum MatrixIndex : int {
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
};

// Survives device loss; starts zeroed.
extern float g_Matrices[5][16];

// Copies matrix 0-4; other indices give nothing.
void GR_D3D_Get_Matrix(int index, float* out);
// Index 0, 1 or 2; nothing without a device.
void GR_D3D_Set_Matrix(int index, const float* matrix);
// Null leaves a matrix as it is; nothing without a device.
void GR_D3D_Set_Matrices(const float* world, const float* view, const float* projection);
