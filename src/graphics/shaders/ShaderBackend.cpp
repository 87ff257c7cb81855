/*
 * Turns pairs of compiled shader blobs into Direct3D 11 shaders and feeds them their uniforms.
 * Creating a shader reads each blob into a reflection record, from which the constant buffers,
 * samplers, uniforms and input semantics are built; a handle is an index into one shared list. The
 * setters act on the current shader of g_ShaderState and write to CPU copies, which
 * GR_Shader_UploadConstants later sends to the device and binds. Device objects can be released
 * and made again for a new device, because reflections, CPU copies and handles outlive them. Input
 * layouts are made on demand and cached per vertex format.
 */
#include "graphics/shaders/ShaderBackend.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/vertexbuffers/VertexFormat.h"
#include "runtime/containers/LittleEndian.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/EventContext.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <strings.h>

using namespace platform;

namespace {

// A shader's handle is its index here, so entries are not removed one by one; GR_Shader_FreeAll
// empties the whole list.
std::vector<DeviceShader*> s_deviceShaders;

// The position plus one is the semantic kind: COLOR stands at index 1 and has kind 2. SemanticKind
// and GR_Shader_SemanticName both count on this order.
constexpr const char* kSemanticNames[] = {"POSITION", "COLOR", "NORMAL", "TEXCOORD", "BLENDWEIGHT", "BLENDINDICES",
                                          "PSIZE", "TANGENT", "BINORMAL", "TESSFACTOR", "POSITIONT", "FOG"};

uint32_t Word(const uint8_t* at) { return LittleEndian_U32(at); }

std::string NameAt(const uint8_t* blob, uint32_t offset) {
    return offset ? std::string(reinterpret_cast<const char*>(blob + offset)) : std::string();
}

// Accepts the bare name or the name behind the prefix: with the prefix "sampler__", both
// "ov_BaseTexture" and "sampler__ov_BaseTexture" match "ov_BaseTexture".
bool NameMatches(const std::string& candidate, const char* prefix, const char* name) {
    if (candidate == name) return true;
    const size_t length = std::strlen(prefix);
    return candidate.compare(0, length, prefix) == 0 && candidate.compare(length, std::string::npos, name) == 0;
}

DeviceShader* CurrentDeviceShader() {
    const Shader* current = g_ShaderState.current;
    return current ? GR_Shader_Get(current->backendShader) : nullptr;
}

// The uniform of the current shader that a setter names, or null.
DeviceShader* SetterTarget(int32_t handle) {
    DeviceShader* shader = CurrentDeviceShader();
    if (!shader || handle < 0 || size_t(handle) >= shader->uniforms.size()) return nullptr;
    return shader;
}

// Clears the tables as well, since CreateDeviceObjects fills them again by appending. The buffer
// entries and their CPU copies stay, so uniform values last until the buffers are made anew.
void ReleaseDeviceObjects(DeviceShader* shader) {
    SafeRelease(shader->vertexShader);
    SafeRelease(shader->pixelShader);
    for (ShaderConstantBuffer& buffer : shader->buffers) SafeRelease(buffer.buffer);
    shader->samplers.clear();
    shader->uniforms.clear();
    shader->semantics.clear();
    shader->layouts.Release();
}

// Vertex-stage buffers come first and pixel-stage buffers after them; BuildUniforms relies on this
// order. Runs once per shader, since running it again would reset the CPU copies to zero.
void BuildConstantBuffers(DeviceShader* shader) {
    shader->buffers.clear();
    for (const ShaderReflection* reflection : {shader->vertexReflection, shader->pixelReflection}) {
        for (const ShaderReflection::Buffer& b : reflection->buffers) {
            ShaderConstantBuffer buffer;
            buffer.reg = int32_t(b.reg);
            buffer.size = int32_t(b.size);
            buffer.stage = reflection == shader->vertexReflection ? 0 : 1;
            buffer.copy.assign(b.size, 0);
            shader->buffers.push_back(std::move(buffer));
        }
    }
}

void CreateConstantBuffers(DeviceShader* shader) {
    for (ShaderConstantBuffer& buffer : shader->buffers) {
        D3D11_BUFFER_DESC desc = {};
        desc.ByteWidth = UINT(buffer.size);
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        GR_D3D_CHECK(g_Display.device->CreateBuffer(&desc, nullptr, &buffer.buffer), "GR_D3D_Device->CreateBuffer");
        // The new buffer has no contents yet, so the CPU copy must be sent at the next upload,
        // even when no setter has run since.
        buffer.dirty = true;
    }
}

void BuildSamplers(DeviceShader* shader) {
    for (int32_t stage = 0; stage < 2; ++stage) {
        const ShaderReflection* reflection = stage ? shader->pixelReflection : shader->vertexReflection;
        for (const ShaderReflection::Sampler& s : reflection->samplers)
            shader->samplers.push_back({s.name, int32_t(s.reg), stage});
    }
}

// A uniform whose buffer index, place or shape lies outside its buffer is left out: its writes
// would land outside the CPU copy.
void BuildUniforms(DeviceShader* shader) {
    const int32_t vertexBuffers = int32_t(shader->vertexReflection->buffers.size());
    for (int32_t stage = 0; stage < 2; ++stage) {
        const ShaderReflection* reflection = stage ? shader->pixelReflection : shader->vertexReflection;
        for (const ShaderReflection::Uniform& u : reflection->uniforms) {
            // Each reflection numbers its own buffers from 0, so pixel indices are moved past the
            // vertex ones: with two vertex buffers, pixel buffer 0 is entry 2 of the shared list.
            const int64_t index = int64_t(u.buffer) + (stage ? vertexBuffers : 0);
            if (index < 0 || index >= int64_t(shader->buffers.size())) continue;
            const uint64_t bufferSize = uint64_t(shader->buffers[size_t(index)].size);
            if (uint64_t(u.offset) + u.size > bufferSize || u.columns < 1 || u.columns > 4 || u.rows < 1 || u.rows > 4)
                continue;
            // The position in this list is the uniform's handle. The same reflection gives the
            // same order each time, so handles looked up earlier still fit after
            // GR_Shader_RecreateAll.
            shader->uniforms.push_back({u.name, int32_t(index), u.offset, u.size, u.type, u.columns, u.rows, u.elements});
        }
    }
}

// Case does not matter, and a name not in the table, such as SV_Position, counts as a texture
// coordinate.
int32_t SemanticKind(const std::string& name) {
    for (int32_t i = 0; i < int32_t(std::size(kSemanticNames)); ++i)
        if (strcasecmp(name.c_str(), kSemanticNames[i]) == 0) return i + 1;
    return SEMANTIC_TEXCOORD;
}

void BuildInputSemantics(DeviceShader* shader) {
    for (const ShaderReflection::Input& input : shader->vertexReflection->inputs)
        shader->semantics.push_back({SemanticKind(input.name), int32_t(input.index)});
}

const std::vector<uint8_t>& Code(const ShaderReflection* reflection) { return reflection->bytecode; }

// 0, -1 (vertex stage refused) or -2 (pixel stage refused). Without a device nothing is made and
// the shader waits for one.
int32_t CreateDeviceObjects(DeviceShader* shader) {
    if (!g_Display.device) return 0;
    const std::vector<uint8_t>& vertex = Code(shader->vertexReflection);
    const std::vector<uint8_t>& pixel = Code(shader->pixelReflection);
    if (FAILED(g_Display.device->CreateVertexShader(vertex.data(), vertex.size(), nullptr, &shader->vertexShader)))
        return -1;
    if (FAILED(g_Display.device->CreatePixelShader(pixel.data(), pixel.size(), nullptr, &shader->pixelShader)))
        return -2;
    CreateConstantBuffers(shader);
    BuildSamplers(shader);
    BuildUniforms(shader);
    BuildInputSemantics(shader);
    return 0;
}

// Samplers and uniforms are reflection data: a shader without device objects still answers
// lookups once its tables are built.
void BuildTables(DeviceShader* shader) {
    // One filled table shows that CreateDeviceObjects has already run the builders; running them
    // again would list each entry twice.
    if (!shader->uniforms.empty() || !shader->samplers.empty() || !shader->semantics.empty()) return;
    BuildSamplers(shader);
    BuildUniforms(shader);
    BuildInputSemantics(shader);
}

void DeleteShader(DeviceShader* shader) {
    ReleaseDeviceObjects(shader);
    GR_Shader_FreeReflection(shader->vertexReflection);
    GR_Shader_FreeReflection(shader->pixelReflection);
    delete shader;
}

// Keeps the error text of a blob that holds no shader.
void TakeBlobText(Shader* shader, const uint8_t* blob, int32_t stage) {
    // The text is not copied: it is the blob itself, which must end in a zero byte and stay alive
    // as long as the error may be reported.
    shader->errorText = reinterpret_cast<const char*>(blob);
    shader->errorStage = stage;
    shader->backendShader = -1;
}

}  // namespace

const char* GR_Shader_SemanticName(int32_t kind) {
    return kind >= 1 && kind <= int32_t(std::size(kSemanticNames)) ? kSemanticNames[kind - 1] : "TEXCOORD";
}

// Reads the blob's little-endian words: counts from byte 4, the bytecode size at 24, then the
// offsets of the tables and the code, measured from the start of the blob. Names and bytecode are
// copied, so the result does not depend on the blob afterwards. The blob must be complete, with
// its tables, names and code inside it.
ShaderReflection* GR_Shader_ReadReflection(const uint8_t* blob) {
    auto* r = new ShaderReflection;
    r->firstWord = Word(blob);
    const uint32_t counts[5] = {Word(blob + 4), Word(blob + 8), Word(blob + 12), Word(blob + 16), Word(blob + 20)};
    r->bytecodeSize = Word(blob + 24);
    const uint8_t* at = blob + Word(blob + 28);
    for (uint32_t i = 0; i < counts[0]; ++i, at += kShaderBufferEntryBytes)
        r->buffers.push_back({NameAt(blob, Word(at)), Word(at + 4), {Word(at + 8), Word(at + 12)}, Word(at + 16)});
    at = blob + Word(blob + 32);
    for (uint32_t i = 0; i < counts[1]; ++i, at += kShaderUniformEntryBytes)
        r->uniforms.push_back({NameAt(blob, Word(at)), Word(at + 4), Word(at + 8), Word(at + 12), Word(at + 16),
                               Word(at + 20), Word(at + 24), Word(at + 28)});
    at = blob + Word(blob + 36);
    for (uint32_t i = 0; i < counts[2]; ++i, at += kShaderSamplerEntryBytes)
        r->samplers.push_back({NameAt(blob, Word(at)), Word(at + 4), Word(at + 8)});
    at = blob + Word(blob + 44);
    for (uint32_t i = 0; i < counts[4]; ++i, at += kShaderInputEntryBytes)
        r->inputs.push_back({NameAt(blob, Word(at)), Word(at + 4), {Word(at + 8), Word(at + 12), Word(at + 16)}});
    const uint8_t* code = blob + Word(blob + 48);
    r->bytecode.assign(code, code + r->bytecodeSize);
    return r;
}

void GR_Shader_FreeReflection(ShaderReflection* reflection) { delete reflection; }

int32_t GR_Shader_CreateDeviceShader(const uint8_t* vertexBlob, const uint8_t* pixelBlob, uint8_t flag) {
    auto* shader = new DeviceShader;
    shader->flag = flag;
    shader->vertexReflection = GR_Shader_ReadReflection(vertexBlob);
    shader->pixelReflection = GR_Shader_ReadReflection(pixelBlob);
    // The buffers must exist before CreateDeviceObjects, because BuildUniforms checks each uniform
    // against their sizes.
    BuildConstantBuffers(shader);
    const int32_t result = CreateDeviceObjects(shader);
    if (result < 0) {
        DeleteShader(shader);
        return result;
    }
    // Adds nothing when a device was there; without one it fills the tables so that lookups
    // already work.
    BuildTables(shader);
    s_deviceShaders.push_back(shader);
    return int32_t(s_deviceShaders.size()) - 1;
}

bool GR_Shader_Create(Shader* shader) {
    if (!shader) return false;
    // A shader needs both blobs. When just one is present it holds the error text of its stage:
    // stage 0 for the vertex blob, 1 for the pixel blob.
    if (!shader->vertexBlob || !shader->pixelBlob) {
        if (shader->vertexBlob) TakeBlobText(shader, shader->vertexBlob, 0);
        else if (shader->pixelBlob) TakeBlobText(shader, shader->pixelBlob, 1);
        else shader->backendShader = -1;
        return false;
    }
    const int32_t handle = GR_Shader_CreateDeviceShader(shader->vertexBlob, shader->pixelBlob, 0);
    if (handle < 0) {
        shader->errorText = handle == -1 ? "Vertex shader not compatible with this device"
                                         : "Pixel shader not compatible with this device";
        shader->errorStage = handle == -1 ? 0 : 1;
        shader->backendShader = -1;
        return false;
    }
    // Has to be set before the uniform lookups below, which reach the device shader through it.
    shader->backendShader = handle;
    const DeviceShader* device = s_deviceShaders[size_t(handle)];
    shader->baseTextureStage = -1;
    for (const ShaderSampler& sampler : device->samplers) {
        if (NameMatches(sampler.name, "sampler__", "ov_BaseTexture")) {
            shader->baseTextureStage = sampler.reg;
            break;
        }
    }
    static constexpr const char* kBuiltinNames[kShaderBuiltinUniforms] = {
        "ov_Matrices", "ov_Lights_Direction", "ov_Lights_PosRange", "ov_Lights_Colour", "ov_AmbientColour",
        "ov_LightingEnabled"};
    // A built-in that the shader does not have is stored as -1, a handle the setters refuse.
    for (int32_t i = 0; i < kShaderBuiltinUniforms; ++i) shader->builtinUniforms[i] = GR_Shader_GetUniform(shader, kBuiltinNames[i]);
    return true;
}

DeviceShader* GR_Shader_Get(int32_t handle) {
    return handle >= 0 && size_t(handle) < s_deviceShaders.size() ? s_deviceShaders[size_t(handle)] : nullptr;
}

int32_t GR_Shader_Count() { return int32_t(s_deviceShaders.size()); }

void GR_Shader_ReleaseAll() {
    for (DeviceShader* shader : s_deviceShaders) ReleaseDeviceObjects(shader);
}

void GR_Shader_RecreateAll() {
    for (DeviceShader* shader : s_deviceShaders) {
        ReleaseDeviceObjects(shader);
        if (CreateDeviceObjects(shader) < 0) {
            // The shader keeps its place in the list even when the new device refuses it, so the
            // other handles stay right; rebuilding the tables lets uniform and sampler lookups go
            // on answering.
            ReleaseDeviceObjects(shader);
            BuildTables(shader);
        }
    }
}

void GR_Shader_FreeAll() {
    for (DeviceShader* shader : s_deviceShaders) DeleteShader(shader);
    s_deviceShaders.clear();
}

void GR_Shader_Bind(const Shader* shader) {
    if (!shader || !shader->errorText) return;
    // The report reads as the compilation error of the failing stage; the event in progress is
    // put back on every way out, a script exception included.
    struct ContextScope {
        EventContext saved = Event_Context;
        ~ContextScope() { Event_Context = saved; }
    } scope;
    Event_Context.type = EVENT_TYPE_SHADER_COMPILE;
    Event_Context.number = -1;
    Event_Context.shaderName = shader->name;
    Event_Context.fragmentStageFailed = shader->errorStage == 1;
    Error_ReportText(shader->errorText);
}

// Returns the index of the first match, with vertex uniforms ahead of pixel ones, or -1. A uniform
// declared with a leading underscore matches the plain name too.
int32_t GR_Shader_GetUniform(const Shader* shader, const char* name) {
    const DeviceShader* device = shader && name ? GR_Shader_Get(shader->backendShader) : nullptr;
    if (!device) return -1;
    for (size_t i = 0; i < device->uniforms.size(); ++i)
        if (NameMatches(device->uniforms[i].name, "_", name)) return int32_t(i);
    return -1;
}

// Returns the sampler's register, not its position in the list; when both stages have the name,
// the vertex one is returned.
int32_t GR_Shader_GetSamplerIndex(const Shader* shader, const char* name) {
    const DeviceShader* device = shader && name ? GR_Shader_Get(shader->backendShader) : nullptr;
    if (!device) return -1;
    for (const ShaderSampler& sampler : device->samplers)
        if (NameMatches(sampler.name, "sampler__", name)) return sampler.reg;
    return -1;
}

// Writes into the CPU copy of the uniform's buffer and marks it for upload; the handle must
// already be checked, as SetterTarget does. How the bytes are laid out depends on the uniform's
// shape, and no branch writes past the uniform's own size.
void GR_Shader_SetUniformData(DeviceShader* shader, int32_t handle, const void* data, int32_t bytes) {
    const ShaderUniform& u = shader->uniforms[size_t(handle)];
    ShaderConstantBuffer& buffer = shader->buffers[size_t(u.buffer)];
    uint8_t* to = buffer.copy.data() + u.offset;
    const auto* from = static_cast<const uint8_t*>(data);
    const int64_t n = std::max(bytes, 0);
    const int64_t size = u.size;
    const int64_t c = u.columns;
    const Shader* current = g_ShaderState.current;
    if (c != 4 && u.elements != 0 && u.rows == 1) {
        // Each element of a vector array sits in a 16-byte register of its own.
        const int64_t element = 4 * c;
        // A float3 array of 4 has element 12 and size 3 x 16 + 12 = 60. Giving 48 bytes makes e =
        // 4, which ends exactly at 60; giving 60 bytes makes e = 5, which would end at 76 and is
        // refused.
        const int64_t e = n / element;
        if (e <= 0) {
            g_DebugConsole->Output("Trying to set too little data for shader uniform %s...\n", u.name.c_str());
            return;
        }
        if (e * 16 + element - 16 > size) {
            g_DebugConsole->Output("Trying to set too much data for shader uniform %s...\n", u.name.c_str());
            return;
        }
        for (int64_t k = 0; k < e; ++k) std::memcpy(to + k * 16, from + k * element, size_t(element));
        const int64_t partial = n - e * element;
        // Left-over values start one more element when they fit: 32 bytes for a float3 array are
        // two elements and 8 bytes stored at byte 32.
        if (partial > 0 && e * 16 + partial <= size) std::memcpy(to + e * 16, from + e * element, size_t(partial));
    } else if (current && current->type == 1 && c == 4 && u.rows == 4 && u.type == kShaderTypeMatrix) {
        // Each 64-byte matrix is transposed for a current shader of type 1, so out[1] takes in[4].
        // An incomplete matrix at the end is dropped: 200 bytes give at most three.
        const int64_t matrices = std::min(n / 64, size / 64);
        for (int64_t m = 0; m < matrices; ++m) {
            float in[16], out[16];
            std::memcpy(in, from + m * 64, 64);
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) out[r * 4 + k] = in[k * 4 + r];
            std::memcpy(to + m * 64, out, 64);
        }
    } else {
        // Everything else is copied as it stands and cut at the uniform's size: 16 bytes given for
        // a float2 of size 8 store 8.
        std::memcpy(to, from, size_t(std::min(n, size)));
    }
    buffer.dirty = true;
}

namespace {

float DoubleToFloat(double x) { return float(x); }

// The one-to-four-value setters differ only in how each given number becomes the value stored.
template <class T, T (*Convert)(double)>
bool SetValues(int32_t handle, int32_t count, double x, double y, double z, double w) {
    DeviceShader* shader = SetterTarget(handle);
    if (!shader) return false;
    // A count outside 1 to 4 is brought into range, since only four values are given. T must be 4
    // bytes wide for the byte count below.
    count = std::clamp(count, 1, 4);
    const double given[4] = {x, y, z, w};
    T values[4] = {};
    for (int32_t i = 0; i < count; ++i) values[i] = Convert(given[i]);
    GR_Shader_SetUniformData(shader, handle, values, count * 4);
    return true;
}

template <class T>
bool SetArray(int32_t handle, int32_t count, const T* values, const char* builtin) {
    DeviceShader* shader = SetterTarget(handle);
    if (!shader) return false;
    const ShaderUniform& u = shader->uniforms[size_t(handle)];
    // The capacity counts single values: a float3 array of 4 holds 1 x 3 x 4 = 12. A uniform with
    // 0 elements is no array and counts as one.
    if (int64_t(count) > int64_t(u.rows) * u.columns * std::max<int64_t>(u.elements, 1))
        Error_Report("%s: Array too large for shader", builtin);
    // The byte count is worked out in 64 bits and capped: 600000000 values would need 2400000000
    // bytes, more than an int32_t holds.
    GR_Shader_SetUniformData(shader, handle, values, int32_t(std::min<int64_t>(int64_t(count) * 4, INT32_MAX)));
    return true;
}

}  // namespace

bool GR_Shader_SetUniformI(int32_t handle, int32_t count, double x, double y, double z, double w) {
    return SetValues<int32_t, Double_TruncToInt32>(handle, count, x, y, z, w);
}

bool GR_Shader_SetUniformF(int32_t handle, int32_t count, double x, double y, double z, double w) {
    return SetValues<float, DoubleToFloat>(handle, count, x, y, z, w);
}

bool GR_Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values) {
    return SetArray(handle, count, values, "shader_set_uniform_f_array");
}

bool GR_Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values) {
    return SetArray(handle, count, values, "shader_set_uniform_i_array");
}

bool GR_Shader_SetUniformMatrixArray(int32_t handle, int32_t count, const float* matrices) {
    DeviceShader* shader = SetterTarget(handle);
    if (!shader) return false;
    GR_Shader_SetUniformData(shader, handle, matrices, int32_t(std::min<int64_t>(int64_t(count) * 64, INT32_MAX)));
    return true;
}

void GR_Shader_UploadConstants(DeviceShader* shader) {
    for (ShaderConstantBuffer& buffer : shader->buffers) {
        if (!buffer.buffer) continue;
        if (buffer.dirty) {
            g_Display.context->UpdateSubresource(buffer.buffer, 0, nullptr, buffer.copy.data(), 0, 0);
            buffer.dirty = false;
        }
        // Bound on every call, also when nothing changed, because another shader may have taken
        // the register since.
        if (buffer.stage == 1) g_Display.context->PSSetConstantBuffers(UINT(buffer.reg), 1, &buffer.buffer);
        else g_Display.context->VSSetConstantBuffers(UINT(buffer.reg), 1, &buffer.buffer);
    }
}

void InputLayoutCache::Release() {
    for (Entry& entry : entries) SafeRelease(entry.layout);
    entries.clear();
    // Without this reset the next lookup would index the emptied list.
    lastHit = -1;
}

// Finds or builds the layout that matches a vertex format to the shader's inputs. The cache is
// keyed by format alone, so it must belong to one vertex shader and one set of semantics, and it
// keeps ownership of the layout returned.
ID3D11InputLayout* GR_Shader_GetInputLayoutForFormat(int32_t format, InputLayoutCache& cache,
                                                     std::span<const ShaderInputSemantic> semantics, const void* code,
                                                     size_t size) {
    if (!code || !g_Display.device) return nullptr;
    if (cache.lastHit >= 0 && cache.entries[size_t(cache.lastHit)].format == format)
        return cache.entries[size_t(cache.lastHit)].layout;
    for (size_t i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries[i].format == format) {
            cache.lastHit = int32_t(i);
            return cache.entries[i].layout;
        }
    }
    // Where each semantic lies in the built-in formats; other kinds are left out.
    struct Place {
        int32_t kind;
        DXGI_FORMAT format;
        UINT offset;
    };
    static constexpr Place kColour[] = {{SEMANTIC_POSITION, DXGI_FORMAT_R32G32B32_FLOAT, 0},
                                        {SEMANTIC_COLOR, DXGI_FORMAT_R8G8B8A8_UNORM, 12}};
    static constexpr Place kTextured[] = {{SEMANTIC_POSITION, DXGI_FORMAT_R32G32B32_FLOAT, 12},
                                          {SEMANTIC_COLOR, DXGI_FORMAT_R8G8B8A8_UNORM, 8},
                                          {SEMANTIC_TEXCOORD, DXGI_FORMAT_R32G32_FLOAT, 0}};
    static constexpr Place k3D[] = {{SEMANTIC_POSITION, DXGI_FORMAT_R32G32B32_FLOAT, 0},
                                    {SEMANTIC_NORMAL, DXGI_FORMAT_R32G32B32_FLOAT, 12},
                                    {SEMANTIC_COLOR, DXGI_FORMAT_R8G8B8A8_UNORM, 24},
                                    {SEMANTIC_TEXCOORD, DXGI_FORMAT_R32G32_FLOAT, 28}};
    std::span<const Place> places;
    if (format == VERTEX_FORMAT_COLOUR) places = kColour;
    else if (format == VERTEX_FORMAT_TEXTURED) places = kTextured;
    else if (format == VERTEX_FORMAT_3D) places = k3D;
    const VertexFormat* custom = (format & VERTEX_FORMAT_CUSTOM) ? VertexFormat_Find(format) : nullptr;
    std::vector<D3D11_INPUT_ELEMENT_DESC> elements;
    for (const ShaderInputSemantic& semantic : semantics) {
        const char* name = GR_Shader_SemanticName(semantic.kind);
        if (custom) {
            for (const VertexInputElement& element : custom->inputElements) {
                // A custom format must match in kind and index, so TEXCOORD1 needs an element of
                // its own.
                if (element.usage == semantic.kind && element.semanticIndex == uint32_t(semantic.index))
                    elements.push_back({name, UINT(semantic.index), element.format, 0, element.offset,
                                        D3D11_INPUT_PER_VERTEX_DATA, 0});
            }
            continue;
        }
        for (const Place& place : places) {
            // The built-in formats are matched by kind alone, so a shader that asks for TEXCOORD0
            // and TEXCOORD1 gets the same data for both.
            if (place.kind == semantic.kind)
                elements.push_back(
                    {name, UINT(semantic.index), place.format, 0, place.offset, D3D11_INPUT_PER_VERTEX_DATA, 0});
        }
    }
    ID3D11InputLayout* layout = nullptr;
    if (!elements.empty() &&
        FAILED(g_Display.device->CreateInputLayout(elements.data(), UINT(elements.size()), code, size, &layout))) {
        g_DebugConsole->Output(
            "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
        layout = nullptr;
    }
    // A failed or empty layout is stored as null too, so the same format is not tried again, nor
    // its message repeated, until the cache is released.
    cache.entries.push_back({format, layout});
    cache.lastHit = int32_t(cache.entries.size()) - 1;
    return layout;
}

ID3D11InputLayout* GR_Shader_GetInputLayout(DeviceShader* shader, int32_t format) {
    if (!shader || !shader->vertexShader || !shader->vertexReflection) return nullptr;
    const std::vector<uint8_t>& code = shader->vertexReflection->bytecode;
    return GR_Shader_GetInputLayoutForFormat(format, shader->layouts, shader->semantics, code.data(), code.size());
}
