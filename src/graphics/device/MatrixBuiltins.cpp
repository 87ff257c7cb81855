/*
 * Lets scripts read and set the device transforms, build and combine 4 x 4 matrices, and keep a
 * matrix stack. Script arrays are checked and copied into floats, the work is done in single
 * precision, and Give turns the answer back into a script array; a refused argument is reported
 * and the function returns without writing a result. Matrices are stored row by row for row
 * vectors, with the translation in items 12 to 14, so in a product the left matrix applies first.
 * The stack does not touch the device: a script has to pass its top to matrix_set before drawing
 * uses it.
 */
#include "graphics/device/MatrixBuiltins.h"

#include "graphics/GraphicsArrays.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/MatrixStack.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/TransformMatrices.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <cmath>
#include <cstring>

namespace {

// Degrees to radians in single precision, as the builders convert.
constexpr float kDegreesToRadians = 0.017453292f;

float F(const RValue* args, int index) { return Value_GetArgFloat(args, index); }

// The array a value holds, or null.
const RefDynamicArrayOfRValue* ArrayOf(const RValue& value) {
    // Null stands for every other kind of value, so one pointer test in the callers covers both a
    // missing and a wrongly typed argument.
    return Value_Kind(&value) == VALUE_ARRAY ? value.array : nullptr;
}

// The first 16 items of an array that has at least that many, as floats.
void ReadMatrix(const RefDynamicArrayOfRValue& array, float* out) {
    for (int i = 0; i < 16; ++i) out[i] = float(Value_ToReal(&array.items[i]));
}

// Widens to double before building the script array. The count must not exceed 16, the size of the
// buffer; matrix_transform_vertex passes 3 or 4.
void Give(RValue& result, const float* m, int32_t count = 16) {
    double reals[16];
    for (int32_t i = 0; i < count; ++i) reals[i] = m[i];
    Graphics_ArrayFromReals(result, count, reals);
}

// Accepts 0 to 2 (view, projection, world). The products at 3 and 4 are computed by the matrix
// table from those three, so scripts can neither read nor set them here.
bool ValidType(int32_t type) { return type >= MATRIX_VIEW && type <= MATRIX_WORLD; }

void matrix_get(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t type = Value_GetArgInt32(args, 0);
    if (!ValidType(type)) {
        Error_Report("Illegal matrix type");
        return;
    }
    float m[16];
    GR_D3D_Get_Matrix(type, m);
    Give(result, m);
}

// The world matrix also marks the views dirty; a new view or projection gives new visible bounds.
void matrix_set(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const int32_t type = Value_GetArgInt32(args, 0);
    if (!ValidType(type)) {
        Error_Report("Illegal matrix type");
        return;
    }
    // Testing argc first keeps args[1] from being read when only a type was given.
    const RefDynamicArrayOfRValue* array = argc >= 2 ? ArrayOf(args[1]) : nullptr;
    if (!array) {
        Error_Report("Illegal argument type, expecting matrix");
        return;
    }
    if (array->length != 16) {
        Error_Report("Illegal matrix");
        return;
    }
    float m[16];
    ReadMatrix(*array, m);
    if (type == MATRIX_WORLD) {
        GR_Set_View_Dirty();
        GR_D3D_Set_Matrix(MATRIX_WORLD, m);
    } else if (type == MATRIX_PROJECTION) {
        // The visible bounds need view and projection together, so the one not being set is
        // fetched from the table.
        float view[16];
        GR_D3D_Get_Matrix(MATRIX_VIEW, view);
        GR_D3D_Set_Matrix(MATRIX_PROJECTION, m);
        GR_Visible_Bounds_From_Matrices(view, m, nullptr, nullptr);
    } else {
        // Render targets are upright here (orientation sign 1), so the bounds see the projection
        // times diag(1, -1, 1, 1), as cameras send it: its second column negated.
        float projection[16];
        GR_D3D_Get_Matrix(MATRIX_PROJECTION, projection);
        // Only this local copy is flipped; the table keeps the projection as it was set. With row
        // vectors the second column yields the output y, so negating items 1, 5, 9 and 13 mirrors
        // y.
        for (int r = 0; r < 4; ++r) projection[4 * r + 1] = -projection[4 * r + 1];
        GR_D3D_Set_Matrix(MATRIX_VIEW, m);
        GR_Visible_Bounds_From_Matrices(m, projection, nullptr, nullptr);
    }
}

void matrix_build_identity(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    float m[16];
    GR_Matrix_Identity(m);
    Give(result, m);
}

// Rotations turn by the negated angles, each column of the rotation scaled by its axis's scale.
void matrix_build(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Arguments 0 to 2 are the position, 3 to 5 the angles in degrees about x, y and z, and 6 to 8
    // the scales.
    if (argc != 9) {
        Error_Report("Illegal argument count or type");
        return;
    }
    const float ax = -F(args, 3) * kDegreesToRadians, ay = -F(args, 4) * kDegreesToRadians,
                az = -F(args, 5) * kDegreesToRadians;
    const float sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay), sz = std::sin(az),
                cz = std::cos(az);
    const float xs = F(args, 6), ys = F(args, 7), zs = F(args, 8);
    // A point is turned about y, then x, then z, then scaled along the fixed axes, then moved; the
    // position is therefore neither turned nor scaled. With a z angle of 90 and unit scales, sz is
    // -1 and cz about 0, so (1, 0, 0) lands at about (0, -1, 0) plus the position. With an x scale
    // of 2 as well, (0, 1, 0) lands at (2, 0, 0): the scale stretches the turned shape, not the
    // original one.
    const float m[16] = {
        xs * (cz * cy - sx * sz * sy), ys * (sz * cy + sx * cz * sy), -zs * cx * sy,      0,
        -xs * sz * cx,                 ys * cz * cx,                  zs * sx,            0,
        xs * (sx * sz * cy + cz * sy), ys * (sz * sy - sx * cz * cy), zs * cx * cy,       0,
        F(args, 0),                    F(args, 1),                    F(args, 2),         1,
    };
    Give(result, m);
}

// The nine arguments are three triples in this order: eye position, target point, up direction.
void matrix_build_lookat(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const float eye[3] = {F(args, 0), F(args, 1), F(args, 2)};
    const float target[3] = {F(args, 3), F(args, 4), F(args, 5)};
    const float up[3] = {F(args, 6), F(args, 7), F(args, 8)};
    float m[16];
    GR_Matrix_Build_Look_At(m, eye, target, up);
    Give(result, m);
}

void matrix_build_projection_ortho(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    float m[16];
    GR_Matrix_Build_Ortho(m, F(args, 0), F(args, 1), F(args, 2), F(args, 3));
    Give(result, m);
}

void matrix_build_projection_perspective(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const float width = F(args, 0), height = F(args, 1);
    // A zero size is refused before the builder runs, and the result stays as the caller passed
    // it.
    if (width == 0 || height == 0) {
        Error_Report("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    float m[16];
    GR_Matrix_Build_Perspective(m, width, height, F(args, 2), F(args, 3));
    Give(result, m);
}

void matrix_build_projection_perspective_fov(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const float fov = F(args, 0), aspect = F(args, 1);
    if (fov == 0 || aspect == 0) {
        Error_Report("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    float m[16];
    // Only the field of view is an angle: 60 degrees goes in as about 1.0472 radians, while the
    // aspect and the last two arguments pass unchanged.
    GR_Matrix_Build_Perspective_Fov(m, fov * kDegreesToRadians, aspect, F(args, 2), F(args, 3));
    Give(result, m);
}

void matrix_multiply(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc != 2) {
        Error_Report("Illegal argument count expected 2 got %d", argc);
        return;
    }
    const RefDynamicArrayOfRValue *a = ArrayOf(args[0]), *b = ArrayOf(args[1]);
    if (!a || !b) {
        Error_Report("Illegal argument type expected array");
        return;
    }
    if (a->length != 16 || b->length != 16) {
        Error_Report("Illegal matrix expected array with 16 elements");
        return;
    }
    // Both operands are copied out first, so passing the same array twice works. The product
    // applies the first argument's transform before the second's, as world times view does in the
    // matrix table.
    float left[16], right[16], product[16];
    ReadMatrix(*a, left);
    ReadMatrix(*b, right);
    GR_Matrix_Multiply(product, left, right);
    Give(result, product);
}

// (x, y, z, 1) x M gives three components; with a fifth argument, (x, y, z, w) x M gives four.
// Coordinates left out read as 0 and arguments past the fifth are not read.
void matrix_transform_vertex(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const RefDynamicArrayOfRValue* array = argc >= 1 ? ArrayOf(args[0]) : nullptr;
    if (!array) {
        Error_Report("Illegal argument type");
        return;
    }
    // Longer arrays are accepted here, unlike in the other functions, which want exactly 16 items;
    // the extra items are ignored.
    if (array->length < 16) {
        Error_Report("Illegal matrix");
        return;
    }
    float m[16];
    ReadMatrix(*array, m);
    const bool withW = argc >= 5;
    float v[4] = {0, 0, 0, 1};
    // The fourth coordinate stays 1 unless a fifth argument supplies it. With a matrix, 5 and 6 as
    // arguments, v becomes (5, 6, 0, 1); if the matrix only moves by (10, 20, 0), the result is
    // (15, 26, 0).
    for (int i = 0; i < (withW ? 4 : 3) && i + 1 < argc; ++i) v[i] = F(args, i + 1);
    float out[4];
    // Nothing is divided by the fourth component, so with a projection matrix a script must pass w
    // and do the division itself.
    for (int c = 0; c < 4; ++c) out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
    Give(result, out, withW ? 4 : 3);
}

// The pushed matrix applies before the transforms already on the stack. A bad argument is reported
// after the depth has grown, and the new top keeps what it held.
void matrix_stack_push(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (g_MatrixStack.Full()) {
        Error_Report("matrix_stack_push() - stack is full");
        return;
    }
    // Fetched before Raise, because Top follows the depth and would afterwards give the new entry.
    const float* below = g_MatrixStack.Top();
    float* top = g_MatrixStack.Raise();
    // Without an argument the current top is duplicated, so a script can change the copy and pop
    // back to the old one.
    if (argc == 0) {
        std::memcpy(top, below, 16 * sizeof(float));
        return;
    }
    const RefDynamicArrayOfRValue* array = ArrayOf(args[0]);
    if (!array) {
        Error_Report("matrix_stack_push() - argument must be matrix");
        return;
    }
    if (array->length != 16) {
        Error_Report("matrix_stack_push() - matrix not valid");
        return;
    }
    float m[16];
    ReadMatrix(*array, m);
    // The new entry holds the whole combined transform, so the top alone is enough to use and a
    // pop needs no inverse.
    GR_Matrix_Multiply(top, m, below);
}

// Popping at depth 0 is no error: it resets the base to the identity, even if matrix_stack_set had
// replaced it.
void matrix_stack_pop(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { g_MatrixStack.Pop(); }

void matrix_stack_set(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const RefDynamicArrayOfRValue* array = argc == 1 ? ArrayOf(args[0]) : nullptr;
    if (!array) {
        Error_Report("matrix_stack_set() - expects matrix");
        return;
    }
    if (array->length != 16) {
        Error_Report("matrix_stack_set() - Illegal matrix");
        return;
    }
    // Overwrites the top entry in place, without combining it with the entries below; at depth 0
    // this replaces the base.
    ReadMatrix(*array, g_MatrixStack.Top());
}

void matrix_stack_top(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Give(result, g_MatrixStack.Top()); }
void matrix_stack_clear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { g_MatrixStack.Clear(); }
void matrix_stack_is_empty(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // Empty means that nothing is pushed. The base may still hold a matrix other than the
    // identity, put there by matrix_stack_set.
    Value_SetReal(&result, g_MatrixStack.depth == 0 ? 1 : 0);
}

// The number is the argument count; -1 marks the two functions that take a varying count and work
// it out from argc.
const BuiltinFunctionRecord kMatrixBuiltins[] = {
    {"matrix_get", matrix_get, 1},
    {"matrix_set", matrix_set, 2},
    {"matrix_build_identity", matrix_build_identity, 0},
    {"matrix_build", matrix_build, 9},
    {"matrix_build_lookat", matrix_build_lookat, 9},
    {"matrix_build_projection_ortho", matrix_build_projection_ortho, 4},
    {"matrix_build_projection_perspective", matrix_build_projection_perspective, 4},
    {"matrix_build_projection_perspective_fov", matrix_build_projection_perspective_fov, 4},
    {"matrix_multiply", matrix_multiply, 2},
    {"matrix_transform_vertex", matrix_transform_vertex, -1},
    {"matrix_stack_push", matrix_stack_push, -1},
    {"matrix_stack_pop", matrix_stack_pop, 0},
    {"matrix_stack_set", matrix_stack_set, 1},
    {"matrix_stack_top", matrix_stack_top, 0},
    {"matrix_stack_clear", matrix_stack_clear, 0},
    {"matrix_stack_is_empty", matrix_stack_is_empty, 0},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Matrix_Builtins = kMatrixBuiltins;
