/*
 * Reads the shader table from the data file, keeps one Shader per record and tracks which shader
 * is in force for drawing. Loading checks offsets, counts and sizes against the file, then hands
 * each Shader to the device. Selection takes two steps: Shader_SetPending notes the choice in
 * g_ShaderState, and Shader_Apply flushes the batch, binds the shader and sends the built-in
 * uniforms. Names and blobs point into the file image, so the image must outlive the table.
 */
#include "graphics/shaders/Shaders.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/state/ScriptLights.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <cstring>
#include <vector>

ShaderState g_ShaderState = {nullptr, nullptr, false, 0};

namespace {

// Owns the shaders. A shader's position here equals its index field, which Shader_Get relies on.
std::vector<Shader*> s_shaders;

// Top bit of a record's type word: a version word and further words follow the attribute names.
// ReadRecord masks it off before storing the type.
constexpr uint32_t kExtendedFlag = 0x80000000u;
constexpr uint32_t kRecordWords = 11;  // name, type, six offsets, two blobs, attribute count

// A non-zero offset must point into the file.
const uint8_t* Reference(GameDataView& file, uint32_t offset) {
    // Offset 0 means the item is absent, which is not a failure.
    if (offset == 0) return nullptr;
    return file.Bytes(offset, 1);
}

// Every table, name and the code of a reflection blob lie inside the file; otherwise the file
// fails. Counts are bounded by the file: each entry must be there.
bool CheckReflectionBlob(GameDataView& file, uint32_t blob) {
    // The header must be known to fit first, because the counts and offsets below are read from
    // it.
    if (!file.Require(blob, kShaderBlobHeaderBytes)) return false;
    struct Table {
        uint32_t countAt, offsetAt, entryBytes;
    };
    static constexpr Table kTables[] = {{4, 28, kShaderBufferEntryBytes},
                                        {8, 32, kShaderUniformEntryBytes},
                                        {12, 36, kShaderSamplerEntryBytes},
                                        {20, 44, kShaderInputEntryBytes}};
    for (const Table& t : kTables) {
        const uint64_t count = file.U32(blob + t.countAt);
        // Table offsets are relative to the blob. The sum is 64-bit so it cannot wrap: 0xFFFFFFF0
        // + 0x20 would become 0x10 in 32 bits and seem to fit.
        const uint64_t at = uint64_t(blob) + file.U32(blob + t.offsetAt);
        // The offset of an empty table is not checked, since nothing is read through it.
        if (count == 0) continue;
        if (!file.Require(at, count * t.entryBytes)) return false;
        for (uint64_t i = 0; i < count; ++i) {
            const uint32_t name = file.U32(at + i * t.entryBytes);
            // A name offset is relative to the blob too, and 0 means no name. The sum must fit in
            // 32 bits because String takes a 32-bit offset.
            if (name && (uint64_t(blob) + name > 0xFFFFFFFFu || !file.String(uint32_t(blob + name)))) {
                file.Fail();
                return false;
            }
        }
        // A constant buffer's CPU copy is as large as it says: bound it as the device does.
        if (t.countAt == 4) {
            for (uint64_t i = 0; i < count; ++i) {
                const uint32_t size = file.U32(at + i * t.entryBytes + 16);
                if (size > kShaderMaxBufferBytes) {
                    g_DebugConsole->Output("Shader constant buffer of %u bytes is too large\n", size);
                    file.Fail();
                    return false;
                }
            }
        }
    }
    // The code's offset stands at byte 48 of the header and its size at byte 24.
    return file.Require(uint64_t(blob) + file.U32(blob + 48), file.U32(blob + 24));
}

// A blob is a reflection blob when both stages have one; a lone blob is the text of why not.
bool CheckBlobs(GameDataView& file, uint32_t vertex, uint32_t pixel) {
    if (vertex && pixel) return CheckReflectionBlob(file, vertex) && CheckReflectionBlob(file, pixel);
    if (vertex || pixel) return file.String(vertex ? vertex : pixel) != nullptr;
    return true;
}

// Only the attribute array is freed with the shader; the strings in it belong to the file image.
void FreeShader(Shader* shader) {
    delete[] shader->attributes;
    delete shader;
}

// Reads one record; null (with the file failed) when it does not lie inside the file.
Shader* ReadRecord(GameDataView& file, uint32_t at) {
    if (!file.Require(at, kRecordWords * 4)) return nullptr;
    auto word = [&](uint64_t k) { return file.U32(at + 4 * k); };
    const uint32_t n = word(10);
    // The attribute name offsets follow the fixed words directly, so their count must be read
    // before the rest of the record can be measured.
    if (!file.Require(at + uint64_t(kRecordWords) * 4, uint64_t(n) * 4)) return nullptr;
    const uint32_t typeWord = word(1);
    uint32_t version = 0;
    if (typeWord & kExtendedFlag) {
        if (!file.Require(at + (uint64_t(kRecordWords) + n) * 4, 4)) return nullptr;
        version = word(11 + uint64_t(n));
        // Version 1 has the version word and four offset and size pairs, 9 words; version 2 adds
        // four more words, 13 in all. With 2 attributes the version is word 13, the pairs are
        // words 14 to 21 and the added words are 22 to 25.
        const uint64_t tailWords = version >= 2 ? 13 : version >= 1 ? 9 : 1;
        if (!file.Require(at + (uint64_t(kRecordWords) + n) * 4, tailWords * 4)) return nullptr;
    }
    if (!CheckBlobs(file, word(8), word(9))) return nullptr;

    auto* shader = new Shader{};
    shader->name = word(0) ? file.String(word(0)) : "";
    shader->type = int32_t(typeWord & ~kExtendedFlag);
    for (int k = 0; k < 6; ++k) shader->unread[k] = Reference(file, word(2 + uint64_t(k)));
    shader->vertexBlob = word(8) ? file.Image() + word(8) : nullptr;
    shader->pixelBlob = word(9) ? file.Image() + word(9) : nullptr;
    shader->attributeCount = int32_t(n);
    shader->attributes = new const char*[n ? n : 1];
    // A bad string offset is not tested here; the Failed check near the end catches it and frees
    // the shader.
    for (uint32_t i = 0; i < n; ++i) shader->attributes[i] = file.String(word(11 + uint64_t(i)));
    if (version >= 1) {
        for (int k = 0; k < 4; ++k) {
            const uint32_t offset = word(12 + uint64_t(n) + 2 * uint64_t(k));
            const int32_t size = int32_t(word(13 + uint64_t(n) + 2 * uint64_t(k)));
            // The size is read as signed, so a word of 0xFFFFFFFF becomes -1 and fails the file.
            if (size < 0 || (offset && !file.Require(offset, uint64_t(size)))) file.Fail();
            shader->extended[k] = offset ? file.Image() + offset : nullptr;
            shader->extendedSizes[k] = offset ? size : 0;
        }
    }
    if (version >= 2) {
        shader->extended2[0] = Reference(file, word(20 + uint64_t(n)));
        shader->extended2[1] = Reference(file, word(22 + uint64_t(n)));
    }
    if (file.Failed() || !shader->name) {
        file.Fail();
        FreeShader(shader);
        return nullptr;
    }
    // The zeroed struct would leave 0 in these handles, so they are set to -1, which stands for
    // none.
    shader->backendShader = -1;
    shader->baseTextureStage = -1;
    for (int32_t& handle : shader->builtinUniforms) handle = -1;
    return shader;
}

// Sends matrices and script lights to the bound shader, so it must run after GR_Shader_Bind.
// Handles still at -1 are passed on as they are.
void ApplyBuiltinUniforms(const Shader* shader) {
    const int32_t* handles = shader->builtinUniforms;
    GR_Shader_SetUniformMatrixArray(handles[SHADER_UNIFORM_MATRICES], 5, &g_Matrices[0][0]);
    const ScriptLightTable& lights = g_ScriptLights;
    float ambient[4];
    // The lowest byte becomes the first component: 0x00FF8000 gives 0, 0.502, 1, 0.
    for (int i = 0; i < 4; ++i) ambient[i] = float((lights.ambient >> (8 * i)) & 0xFF) / 255.0f;
    GR_Shader_SetUniformFArray(handles[SHADER_UNIFORM_AMBIENT_COLOUR], 4, ambient);
    GR_Shader_SetUniformFArray(handles[SHADER_UNIFORM_LIGHTS_DIRECTION], 32, &lights.direction[0][0]);
    float colours[8][4];
    for (int l = 0; l < 8; ++l)
        for (int i = 0; i < 4; ++i) colours[l][i] = lights.colour[l][i] * lights.enabled[l];
    // The colours were scaled by each light's enabled value, so a light with 0 there is sent as
    // black.
    GR_Shader_SetUniformFArray(handles[SHADER_UNIFORM_LIGHTS_COLOUR], 32, &colours[0][0]);
    GR_Shader_SetUniformFArray(handles[SHADER_UNIFORM_LIGHTS_POS_RANGE], 32, &lights.position[0][0]);
    GR_Shader_SetUniformI(handles[SHADER_UNIFORM_LIGHTING_ENABLED], 1, lights.lighting, 0, 0, 0);
}

}  // namespace

bool Shader_Load(GameDataChunk& chunk) {
    // The old table goes first, so indices start again at 0 and no old shader stays selected.
    Shader_FreeAll();
    const uint32_t count = chunk.TableCount(0);
    for (uint32_t i = 0; i < count && !chunk.file->Failed(); ++i) {
        const uint32_t at = chunk.U32(4 + uint64_t(i) * 4);
        // An empty slot takes no index: offsets A, 0, B give shaders 0 and 1.
        if (at == 0) continue;
        Shader* shader = ReadRecord(*chunk.file, at);
        if (!shader) break;
        shader->index = int32_t(s_shaders.size());
        s_shaders.push_back(shader);
        // A shader the device refuses stays in the table with an error text, so the shaders after
        // it keep their indices and the load still succeeds. A text already set by the device is
        // kept.
        if (!GR_Shader_Create(shader) && !shader->errorText) {
            g_DebugConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                   shader->name);
            shader->errorText = "Invalid shader";
        }
    }
    if (chunk.file->Failed()) g_DebugConsole->Output("The shader chunk does not fit in the data file\n");
    return !chunk.file->Failed();
}

void Shader_FreeAll() {
    // Nothing may point at a freed shader.
    g_ShaderState = {nullptr, nullptr, false, 0};
    for (Shader* shader : s_shaders) FreeShader(shader);
    s_shaders.clear();
    GR_Shader_FreeAll();
}

int32_t Shader_Count() { return int32_t(s_shaders.size()); }

Shader* Shader_Get(int32_t index) {
    return index >= 0 && size_t(index) < s_shaders.size() ? s_shaders[size_t(index)] : nullptr;
}

const char* Shader_GetName(int32_t index) {
    const Shader* shader = Shader_Get(index);
    return shader ? shader->name : "<undefined>";
}

bool Shader_Exists(int32_t index) { return Shader_Get(index) != nullptr; }

int32_t Shader_Find(const char* name) {
    if (!name) return -1;
    // With duplicate names the lowest index wins.
    for (const Shader* shader : s_shaders)
        if (std::strcmp(shader->name, name) == 0) return shader->index;
    return -1;
}

void Shader_SetPending(Shader* shader) {
    ShaderState& s = g_ShaderState;
    if (s.pending == shader) return;
    s.pending = shader;
    // Going back to the current shader before anything was applied cancels the change: with A
    // current, selecting B and then A leaves nothing to apply.
    s.pendingChange = shader != s.current;
}

void Shader_Apply() {
    // Vertices already batched belong to the previous shader, so they are drawn before the state
    // changes.
    GR_VertexBuilder_Flush();
    ShaderState& s = g_ShaderState;
    s.current = s.pending;
    s.pendingChange = false;
    GR_Shader_Bind(s.current);
    if (!s.current) {
        s.baseTextureStage = 0;
        return;
    }
    s.baseTextureStage = s.current->baseTextureStage;
    ApplyBuiltinUniforms(s.current);
}

void Shader_SetCurrent(int32_t index) {
    Shader* shader = nullptr;
    if (index != -1) {
        shader = Shader_Get(index);
        if (!shader) {
            // A bad index leaves the selection as it was.
            Error_Report("Illegal shader handle");
            return;
        }
    }
    Shader_SetPending(shader);
    if (g_ShaderState.pendingChange) Shader_Apply();
}

void Shader_Reset() {
    GR_VertexBuilder_Flush();
    ShaderState& s = g_ShaderState;
    if (s.pending) {
        s.pending = nullptr;
        // A change is needed only if a shader is in force; one that was merely pending is dropped
        // without a bind.
        s.pendingChange = s.current != nullptr;
    }
    if (s.pendingChange) Shader_Apply();
}

void Shader_SetUniformF(int32_t argc, const RValue* const* args) {
    GR_VertexBuilder_Flush();
    // The pending shader must be in force first, or the value would go to the shader it replaces.
    if (g_ShaderState.pendingChange) Shader_Apply();
    // The handle and at most four values; nothing to set without a value.
    const int32_t count = std::min(argc - 1, 4);
    if (count < 1) return;
    double values[4] = {};
    // Values not given stay 0: with argc 3 two values are read and the last two are 0.
    for (int32_t i = 0; i < count; ++i) values[i] = Value_ToReal(args[i + 1]);
    GR_Shader_SetUniformF(Value_ToInt32(args[0]), count, values[0], values[1], values[2], values[3]);
}
