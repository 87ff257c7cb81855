/*
 * Gives game code its shader and texture-stage functions: each reads its arguments from an RValue
 * array, checks them, and hands the work to the shader, texture or device layer. A uniform write
 * acts on the current shader in g_ShaderState, so the setters first draw the queued vertices and
 * apply a pending selection, then convert their values and pass them on. Array and buffer setters
 * gather their values in scratch vectors shared between calls. Texture functions resolve a handle
 * to a page index and request its load before using it. Shader_Init registers the whole table,
 * which has to happen before game code can call these by name.
 */
#include "graphics/shaders/Shaders.h"

#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Uniform values go to the shader that draws next: queued vertices are drawn first, and a
// pending selection takes effect.
void PrepareUniformWrite() {
    // The flush has to come before Shader_Apply: the queued vertices were built for the shader and
    // uniform values in force until now, and would otherwise be drawn with the new ones.
    GR_VertexBuilder_Flush();
    if (g_ShaderState.pendingChange) Shader_Apply();
}

// The shader an argument names, or null after "Illegal shader handle".
const Shader* ShaderArgument(const RValue* args, int index) {
    const Shader* shader = Shader_Get(Value_GetArgInt32(args, index));
    if (!shader) Error_Report("Illegal shader handle");
    return shader;
}

// The array of a uniform-array setter: null after "Illegal argument type" or, when it holds fewer
// than `least` elements, "Illegal array count".
const RefDynamicArrayOfRValue* ArrayArgument(const RValue* args, int index, int32_t least) {
    const RValue& value = args[index];
    // The kind is tested first because the array member only has meaning for a VALUE_ARRAY; a null
    // array is refused under the same message.
    if (Value_Kind(&value) != VALUE_ARRAY || !value.array) {
        Error_Report("Illegal argument type");
        return nullptr;
    }
    // With a least of 1 this refuses just the empty array; the matrix setter passes 16, one whole
    // matrix.
    if (value.array->Length() < least) {
        Error_Report("Illegal array count");
        return nullptr;
    }
    return value.array;
}

// Values of an array setter, reused between calls so the builtins allocate nothing per call.
template <class T>
std::vector<T>& Scratch(size_t count) {
    // There is one vector per element type, so all float setters share the same storage. Resizing
    // keeps old values, so a caller must overwrite all `count` elements, and must be done with the
    // reference before the next Scratch call of that type.
    static std::vector<T> values;
    values.resize(count);
    return values;
}

void shader_set(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Shader_SetCurrent(Value_GetArgInt32(args, 0));
}

void shader_reset(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { Shader_Reset(); }

void shader_current(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // Reports the selection even if no draw or uniform write has applied it yet; -1 means no
    // shader is selected.
    Value_SetReal(&result, g_ShaderState.pending ? g_ShaderState.pending->index : -1);
}

void shader_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    const Shader* shader = Shader_Get(index);
    if (!shader) {
        Error_Report("Illegal shader index %d", index);
        return;
    }
    Value_SetString(&result, shader->name);
}

void shader_get_uniform(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Set before the lookup so that an illegal shader handle also yields -1, the same result as a
    // name that is not found.
    Value_SetReal(&result, -1);
    if (const Shader* shader = ShaderArgument(args, 0))
        Value_SetReal(&result, GR_Shader_GetUniform(shader, Value_GetArgString(args, 1)));
}

void shader_get_sampler_index(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    if (const Shader* shader = ShaderArgument(args, 0))
        Value_SetReal(&result, GR_Shader_GetSamplerIndex(shader, Value_GetArgString(args, 1)));
}

void shader_is_compiled(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    // A shader counts as compiled when it carries no error text; an illegal handle reports the
    // error and leaves the 0 set above.
    if (const Shader* shader = ShaderArgument(args, 0)) Value_SetReal(&result, shader->errorText ? 0 : 1);
}

void shaders_are_supported(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 1); }

// The handle, then one to four values; more are ignored and none sets nothing.
template <bool (*Set)(int32_t, int32_t, double, double, double, double)>
void SetUniformValues(int argc, RValue* args) {
    PrepareUniformWrite();
    // The first argument is the handle, so argc 3 gives two values and leaves z and w at 0, while
    // argc 6 is cut from five values to four. The cap also keeps the loop inside values[4].
    const int32_t count = std::min(argc - 1, 4);
    if (count < 1) return;
    double values[4] = {};
    for (int32_t i = 0; i < count; ++i) values[i] = Value_GetArgReal(args, i + 1);
    // The setter's false result is dropped, so writing to handle -1, as returned for an unknown
    // uniform name, does nothing and raises no error here.
    Set(Value_GetArgInt32(args, 0), count, values[0], values[1], values[2], values[3]);
}

void shader_set_uniform_f(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    SetUniformValues<GR_Shader_SetUniformF>(argc, args);
}

void shader_set_uniform_i(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    SetUniformValues<GR_Shader_SetUniformI>(argc, args);
}

void shader_set_uniform_f_array(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The array is checked before PrepareUniformWrite, so a refused argument neither draws the
    // queue nor applies a pending shader.
    const RefDynamicArrayOfRValue* array = ArrayArgument(args, 1, 1);
    if (!array) return;
    PrepareUniformWrite();
    std::vector<float>& values = Scratch<float>(size_t(array->Length()));
    for (int32_t i = 0; i < array->Length(); ++i) values[size_t(i)] = float(Value_ToReal(array->ItemAt(i)));
    GR_Shader_SetUniformFArray(Value_GetArgInt32(args, 0), array->Length(), values.data());
}

void shader_set_uniform_i_array(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const RefDynamicArrayOfRValue* array = ArrayArgument(args, 1, 1);
    if (!array) return;
    PrepareUniformWrite();
    std::vector<int32_t>& values = Scratch<int32_t>(size_t(array->Length()));
    for (int32_t i = 0; i < array->Length(); ++i) values[size_t(i)] = Value_ToInt32(array->ItemAt(i));
    GR_Shader_SetUniformIArray(Value_GetArgInt32(args, 0), array->Length(), values.data());
}

void shader_set_uniform_f_buffer(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 1);
    const int32_t offset = Value_GetArgInt32(args, 2);
    const int32_t count = Value_GetArgInt32(args, 3);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Report("Illegal Buffer Index %d", index);
        return;
    }
    if (offset < 0) {
        Error_Report("Illegal Buffer Offset %d", offset);
        return;
    }
    // The offset is in bytes and the count in floats. In a 64-byte buffer, offset 56 allows count
    // 2 (56 + 8 = 64) but not 3 (68). The sum is done in 64 bits because 4 * count can exceed the
    // int32 range; a count of 1073741824 would need 4294967296 bytes.
    if (count <= 0 || int64_t(offset) + 4 * int64_t(count) > int64_t(buffer->size)) {
        Error_Report("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
        return;
    }
    PrepareUniformWrite();
    std::vector<float>& values = Scratch<float>(size_t(count));
    // Copied bytewise because the offset need not be a multiple of 4, so the source may not be
    // aligned for float reads.
    std::memcpy(values.data(), buffer->data + offset, size_t(count) * 4);
    GR_Shader_SetUniformFArray(Value_GetArgInt32(args, 0), count, values.data());
}

void shader_set_uniform_matrix(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    PrepareUniformWrite();
    float world[16];
    // Takes the world matrix as it is at this moment; a later change to it does not reach the
    // uniform until this is called again.
    GR_D3D_Get_Matrix(MATRIX_WORLD, world);
    GR_Shader_SetUniformMatrixArray(Value_GetArgInt32(args, 0), 1, world);
}

void shader_set_uniform_matrix_array(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const RefDynamicArrayOfRValue* array = ArrayArgument(args, 1, 16);
    if (!array) return;
    PrepareUniformWrite();
    // Only whole matrices are sent: 35 elements give 2 matrices, 32 values are read and the last 3
    // are ignored.
    const int32_t matrices = array->Length() / 16;
    std::vector<float>& values = Scratch<float>(size_t(matrices) * 16);
    for (int32_t i = 0; i < matrices * 16; ++i) values[size_t(i)] = float(Value_ToReal(array->ItemAt(i)));
    GR_Shader_SetUniformMatrixArray(Value_GetArgInt32(args, 0), matrices, values.data());
}

// The texture a handle names, judged on its full value: an index (-1 and values up to the
// table's capacity) or a page entry's page. -1 when it names none.
int32_t TextureOfHandle(int64_t handle) {
    // The test needs all 64 bits: narrowed first, a page entry's handle could pass for a small
    // index. The cast is done only once the value is known to be an index.
    if (GR_Texture_HandleIsIndex(handle)) return int32_t(handle);
    const uint8_t* entry = TexturePageEntry_FromHandle(handle);
    return entry ? TexturePageEntry_Read(entry).texturePage : -1;
}

void texture_set_stage(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t stage = Value_GetArgInt32(args, 0);
    const int64_t handle = Value_GetArgPointer(args, 1);
    // Vertices already queued were meant for the texture bound so far, so they are drawn before
    // the stage changes.
    GR_VertexBuilder_Flush();
    const int32_t index = TextureOfHandle(handle);
    const bool usable = index >= 0 && GR_Texture_Request_Load(index, false, false, false, true);
    // Three outcomes: a loaded texture is bound; an index that cannot be used, such as -1, clears
    // the stage; any other handle that gives no usable texture leaves the stage as it was.
    if (usable) GR_D3D_Set_Texture(stage, GR_Texture_Get_Device_Texture(index));
    else if (GR_Texture_HandleIsIndex(handle)) GR_D3D_Set_Texture(stage, nullptr);
}

template <bool Width>
void TexelSize(RValue& result, RValue* args) {
    // The result stays 1.0 when the handle names no texture, the load fails or the table has no
    // entry for the index.
    double size = 1.0;
    const int32_t index = TextureOfHandle(Value_GetArgPointer(args, 0));
    if (index >= 0 && GR_Texture_Request_Load(index, false, false, false, true)) {
        if (const Texture* texture = GR_Texture_Get_If_Exists(index))
            size = double(Width ? texture->texelWidth : texture->texelHeight);
    }
    Value_SetReal(&result, size);
}

void texture_get_texel_width(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    TexelSize<true>(result, args);
}

void texture_get_texel_height(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    TexelSize<false>(result, args);
}

// Each row is name, function and argument count, with -1 for the two setters that read argc. The
// others index args without looking at argc, so a count must not be lower than the number of
// arguments its function reads.
const BuiltinFunctionRecord kShaderBuiltins[] = {
    {"shader_set", shader_set, 1},
    {"shader_reset", shader_reset, 1},
    {"shader_current", shader_current, 0},
    {"shader_get_name", shader_get_name, 1},
    {"shader_get_uniform", shader_get_uniform, 2},
    {"shader_get_sampler_index", shader_get_sampler_index, 2},
    {"shader_is_compiled", shader_is_compiled, 1},
    {"shaders_are_supported", shaders_are_supported, 0},
    {"shader_set_uniform_f", shader_set_uniform_f, -1},
    {"shader_set_uniform_i", shader_set_uniform_i, -1},
    {"shader_set_uniform_f_array", shader_set_uniform_f_array, 2},
    {"shader_set_uniform_i_array", shader_set_uniform_i_array, 2},
    {"shader_set_uniform_f_buffer", shader_set_uniform_f_buffer, 4},
    {"shader_set_uniform_matrix", shader_set_uniform_matrix, 1},
    {"shader_set_uniform_matrix_array", shader_set_uniform_matrix_array, 2},
    {"texture_set_stage", texture_set_stage, 2},
    {"texture_get_texel_width", texture_get_texel_width, 1},
    {"texture_get_texel_height", texture_get_texel_height, 1},
};

}  // namespace

// The span copies nothing; it views the table above, which has static storage and so stays valid
// for the whole run.
const std::span<const BuiltinFunctionRecord> Shader_Builtins = kShaderBuiltins;

void Shader_Init() { Code_Function_AddAll(Shader_Builtins); }
