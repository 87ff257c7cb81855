#pragma once

#include "platform/displaydevice/DisplayDevice.h"

#include <cstdint>
#include <string>
#include <span>
#include <vector>

struct Shader;

// The device side of the game's shaders. Each shader asset holds two reflection blobs: a header
// with tables of constant buffers, uniforms, samplers and vertex-input semantics, followed by the
// stage's code (GLSL 330 core text for this device). A device shader keeps a CPU copy of every
// constant buffer; uniform writes go to the copies and mark them dirty, and a draw uploads the
// dirty ones. The copies and the reflections outlive a device loss, so values survive it.
// Main thread only.

// Byte layout of a reflection blob: a 52-byte header of little-endian words, then its tables.
inline constexpr uint32_t kShaderBlobHeaderBytes = 52;
inline constexpr uint32_t kShaderBufferEntryBytes = 20;
inline constexpr uint32_t kShaderUniformEntryBytes = 32;
inline constexpr uint32_t kShaderSamplerEntryBytes = 12;
inline constexpr uint32_t kShaderInputEntryBytes = 20;
// A constant buffer is at most 4096 registers of 16 bytes, as the device can bind.
inline constexpr uint32_t kShaderMaxBufferBytes = 65536;
// The type code of float matrices.
inline constexpr uint32_t kShaderTypeMatrix = 5;

struct ShaderReflection {
    uint32_t firstWord = 0;
    uint32_t bytecodeSize = 0;
    struct Buffer {
        std::string name;
        uint32_t reg, unread[2], size;
    };
    struct Uniform {
        std::string name;
        uint32_t buffer, offset, size, type, columns, rows, elements;
    };
    struct Sampler {
        std::string name;
        uint32_t reg, unread;
    };
    struct Input {
        std::string name;
        uint32_t index, unread[3];
    };
    std::vector<Buffer> buffers;
    std::vector<Uniform> uniforms;
    std::vector<Sampler> samplers;
    std::vector<Input> inputs;
    std::vector<uint8_t> bytecode;
};

struct ShaderConstantBuffer {
    int32_t reg = -1;
    int32_t size = 0;
    int32_t stage = 0;  // 0 vertex, 1 pixel
    std::vector<uint8_t> copy;
    platform::ID3D11Buffer* buffer = nullptr;
    bool dirty = true;
};

struct ShaderUniform {
    std::string name;
    int32_t buffer;  // into the device shader's buffers; pixel-stage ones after the vertex stage's
    uint32_t offset, size, type, columns, rows, elements;
};

struct ShaderSampler {
    std::string name;
    int32_t reg;
    int32_t stage;
};

// Semantic kinds of vertex inputs; an unknown name counts as a texture coordinate.
enum ShaderSemantic : int32_t {
    SEMANTIC_POSITION = 1, SEMANTIC_COLOR, SEMANTIC_NORMAL, SEMANTIC_TEXCOORD, SEMANTIC_BLENDWEIGHT,
    SEMANTIC_BLENDINDICES, SEMANTIC_PSIZE, SEMANTIC_TANGENT, SEMANTIC_BINORMAL, SEMANTIC_TESSFACTOR,
    SEMANTIC_POSITIONT, SEMANTIC_FOG,
};
const char* GR_Shader_SemanticName(int32_t kind);

// A vertex shader input: its semantic kind and index.
struct ShaderInputSemantic {
    int32_t kind, index;
};

// The input layouts one vertex shader has been given, by vertex format; a failed layout is kept
// as null so that it is not tried again.
struct InputLayoutCache {
    struct Entry {
        int32_t format;
        platform::ID3D11InputLayout* layout;
    };
    std::vector<Entry> entries;
    int32_t lastHit = -1;
    void Release();
};

struct DeviceShader {
    platform::ID3D11VertexShader* vertexShader = nullptr;
    platform::ID3D11PixelShader* pixelShader = nullptr;
    ShaderReflection* vertexReflection = nullptr;
    ShaderReflection* pixelReflection = nullptr;
    uint8_t flag = 0;
    std::vector<ShaderConstantBuffer> buffers;  // vertex stage first
    std::vector<ShaderSampler> samplers;        // vertex stage first
    std::vector<ShaderUniform> uniforms;        // a uniform's handle is its index here
    std::vector<ShaderInputSemantic> semantics;
    InputLayoutCache layouts;
};

// Creates the asset's device shader and fills its handle, base-texture stage, built-in uniform
// handles, error text and error stage. False when the shader cannot draw.
bool GR_Shader_Create(Shader* shader);
// Builds and registers a device shader: its handle, or -1 (vertex stage refused) or -2 (pixel).
// Without a device the shader is registered without device objects; a device makes them.
int32_t GR_Shader_CreateDeviceShader(const uint8_t* vertexBlob, const uint8_t* pixelBlob, uint8_t flag);
// Reads a blob whose tables and names were checked to lie inside the data file.
ShaderReflection* GR_Shader_ReadReflection(const uint8_t* blob);
void GR_Shader_FreeReflection(ShaderReflection* reflection);
// The device shader of a handle; null outside the table.
DeviceShader* GR_Shader_Get(int32_t handle);
int32_t GR_Shader_Count();

// Device loss and shutdown: device objects go, the CPU copies and reflections stay.
void GR_Shader_ReleaseAll();
void GR_Shader_RecreateAll();
// Forgets every device shader (a new data file).
void GR_Shader_FreeAll();

// Reports the error text of a shader that cannot draw as a shader compilation error of its stage.
void GR_Shader_Bind(const Shader* shader);
// Uniform handle or sampler register by name (also "_" + name, "sampler__" + name); -1 if none.
int32_t GR_Shader_GetUniform(const Shader* shader, const char* name);
int32_t GR_Shader_GetSamplerIndex(const Shader* shader, const char* name);

// Setters on the current shader: false when there is none, it has no device shader, or the
// handle names no uniform of it. Counts are values (1-4), array elements, or matrices.
bool GR_Shader_SetUniformI(int32_t handle, int32_t count, double x, double y, double z, double w);
bool GR_Shader_SetUniformF(int32_t handle, int32_t count, double x, double y, double z, double w);
bool GR_Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values);
bool GR_Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values);
bool GR_Shader_SetUniformMatrixArray(int32_t handle, int32_t count, const float* matrices);
// The common write into a uniform's CPU copy, with the array-padding and transposition rules.
void GR_Shader_SetUniformData(DeviceShader* shader, int32_t handle, const void* data, int32_t bytes);
// Before a draw: dirty buffers uploaded, every buffer bound at its register.
void GR_Shader_UploadConstants(DeviceShader* shader);
// The input layout of a vertex format for this shader, cached per format; null when none fits.
platform::ID3D11InputLayout* GR_Shader_GetInputLayout(DeviceShader* shader, int32_t format);
// The input layout of a built-in or custom vertex format for a vertex shader's inputs and code,
// cached per format. Inputs the format lacks are left out, so the device refuses a shader that
// reads them. Null when none fits.
platform::ID3D11InputLayout* GR_Shader_GetInputLayoutForFormat(int32_t format, InputLayoutCache& cache,
                                                               std::span<const ShaderInputSemantic> semantics,
                                                               const void* code, size_t size);
