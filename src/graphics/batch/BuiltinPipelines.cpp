#include "graphics/batch/BuiltinPipelines.h"

#include "graphics/batch/DrawFootprint.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/Display.h"
#include "graphics/device/StateManager.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/vertexbuffers/VertexFormat.h"
#include "platform/displaydevice/BuiltinShaders.h"
#include "runtime/diagnostics/Console.h"

#include <cstring>

using namespace platform;

namespace {

enum Pair { UNLIT_3D, LIT_3D, UNTEXTURED, TEXTURED_2D, kPairs };

struct Pipelines {
    ID3D11VertexShader* vertex[kPairs] = {};
    ID3D11PixelShader* pixel[kPairs] = {};
    ID3D11PixelShader* plainPixel[kPairs] = {};  // for draws with the alpha test and fog off
    ID3D11InputLayout* layout3D = nullptr;
    ID3D11InputLayout* layoutColour = nullptr;
    ID3D11InputLayout* layoutTextured = nullptr;
    InputLayoutCache custom[kPairs];  // layouts of custom formats, per vertex shader
};
Pipelines s_pipelines;

constexpr BuiltinShader kSources[kPairs] = {BuiltinShader::Unlit3D, BuiltinShader::Lit3D, BuiltinShader::Untextured,
                                            BuiltinShader::Textured2D};

// The inputs each built-in vertex shader declares, for the layouts of custom formats.
constexpr ShaderInputSemantic k3DInputs[] = {
    {SEMANTIC_POSITION, 0}, {SEMANTIC_NORMAL, 0}, {SEMANTIC_COLOR, 0}, {SEMANTIC_TEXCOORD, 0}};
constexpr ShaderInputSemantic kUntexturedInputs[] = {{SEMANTIC_POSITION, 0}, {SEMANTIC_COLOR, 0}};
constexpr ShaderInputSemantic kTexturedInputs[] = {{SEMANTIC_POSITION, 0}, {SEMANTIC_COLOR, 0}, {SEMANTIC_TEXCOORD, 0}};
constexpr std::span<const ShaderInputSemantic> kInputs[kPairs] = {k3DInputs, k3DInputs, kUntexturedInputs,
                                                                   kTexturedInputs};

constexpr D3D11_INPUT_ELEMENT_DESC kLayout3D[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0},
    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, 0, 0},
    {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 24, 0, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 28, 0, 0},
};
constexpr D3D11_INPUT_ELEMENT_DESC kLayoutColour[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0},
    {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 12, 0, 0},
};
constexpr D3D11_INPUT_ELEMENT_DESC kLayoutTextured[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, 0, 0},
    {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 8, 0, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0},
};

template <size_t N>
void MakeLayout(const D3D11_INPUT_ELEMENT_DESC (&elements)[N], Pair against, ID3D11InputLayout** out) {
    const char* code = BuiltinShader_Source(kSources[against]).vertex;
    GR_D3D_CHECK(g_Display.device->CreateInputLayout(elements, UINT(N), code, std::strlen(code), out),
                 "GR_D3D_Device->CreateInputLayout");
}

D3D11_PRIMITIVE_TOPOLOGY Topology(int32_t kind) {
    switch (kind) {
    case PRIMITIVE_LINE_LIST: return D3D11_PRIMITIVE_TOPOLOGY_LINELIST;
    case PRIMITIVE_LINE_STRIP: return D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP;
    case PRIMITIVE_TRIANGLE_LIST: return D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    case PRIMITIVE_TRIANGLE_STRIP: return D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    default: return D3D11_PRIMITIVE_TOPOLOGY_POINTLIST;
    }
}

// Whether blending keeps the destination's channel when the source is transparent black: the
// factor on the destination is then 1 (blending always adds).
bool KeepsDestination(D3D11_BLEND factor) {
    return factor == D3D11_BLEND_ONE || factor == D3D11_BLEND_INV_SRC_ALPHA || factor == D3D11_BLEND_INV_SRC_COLOR;
}

// The built-in pixel shaders write texture × colour, and with fog off nothing else. Where they
// sample only transparent black texels they write (0, 0, 0, 0), which blending that keeps the
// destination turns into no change; with no depth or stencil writes such pixels stay as they were.
// The texture's known pixels tell where it holds anything else, when it is known.
bool KnownSampledPixels(const BuiltinPipeline& pipeline, KnownPixels* known) {
    const DeviceStateBlock& b = g_DeviceState.current;
    if (pipeline.pixel == s_pipelines.pixel[UNTEXTURED] || pipeline.pixel == s_pipelines.plainPixel[UNTEXTURED] ||
        !b.alphaBlendEnable || b.fogEnable || b.stencilEnable ||
        (b.depthTestEnable && b.depthWriteEnable))
        return false;
    if (!KeepsDestination(GR_D3D_Blend_Factor(b.destinationBlend)) ||
        !KeepsDestination(GR_D3D_Blend_Factor_Alpha(b.destinationBlendAlpha)))
        return false;
    const DeviceTexture* texture = g_RenderStates.textures[0];
    const DeviceTextureObjects* objects = texture ? texture->device : nullptr;
    if (!objects || (objects->flags & DEVICE_OBJECTS_UNRESOLVED) ||
        !DisplayDevice_KnownPixels(g_Display.context, objects->texture, known))
        return false;
    return known->rgba[0] == 0 && known->rgba[1] == 0 && known->rgba[2] == 0 && known->rgba[3] == 0;
}

bool Empty(const D3D11_RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Whether a draw changes no pixel at all; else, with its vertices at hand, the pixels it may change
// go to the device, which rasterises only those. A software rasteriser would otherwise shade every
// pixel of whole-screen layers that hold little or nothing this frame.
bool DrawsNothing(const BuiltinPipeline& pipeline, int32_t kind, int32_t count, int32_t format,
                  const uint8_t* vertices) {
    KnownPixels known;
    const bool sampled = KnownSampledPixels(pipeline, &known);
    if (sampled && Empty(known.changed)) return true;
    D3D11_RECT area;
    if (!DrawFootprint_Positions(vertices, count, format, &area)) return false;
    if (sampled && kind == PRIMITIVE_TRIANGLE_LIST && format == VERTEX_FORMAT_TEXTURED)
        DrawFootprint_Sampling(vertices, count, known, &area);
    if (Empty(area)) return true;
    g_Display.context->LimitNextDraw(area);
    return false;
}

}  // namespace

void GR_D3D_Create_Builtin_Shaders() {
    GR_D3D_Release_Builtin_Shaders();
    if (!g_Display.device) return;
    Pipelines& p = s_pipelines;
    for (int pair = 0; pair < kPairs; ++pair) {
        const BuiltinShaderSource& source = BuiltinShader_Source(kSources[pair]);
        GR_D3D_CHECK(g_Display.device->CreateVertexShader(source.vertex, std::strlen(source.vertex), nullptr, &p.vertex[pair]),
                     "GR_D3D_Device->CreateVertexShader");
    }
    for (int pair = 0; pair < kPairs; ++pair) {
        const BuiltinShaderSource& source = BuiltinShader_Source(kSources[pair]);
        GR_D3D_CHECK(g_Display.device->CreatePixelShader(source.pixel, std::strlen(source.pixel), nullptr, &p.pixel[pair]),
                     "GR_D3D_Device->CreatePixelShader");
        GR_D3D_CHECK(g_Display.device->CreatePixelShader(source.plainPixel, std::strlen(source.plainPixel), nullptr,
                                                         &p.plainPixel[pair]),
                     "GR_D3D_Device->CreatePixelShader");
    }
    MakeLayout(kLayout3D, UNLIT_3D, &p.layout3D);
    MakeLayout(kLayoutColour, UNTEXTURED, &p.layoutColour);
    MakeLayout(kLayoutTextured, TEXTURED_2D, &p.layoutTextured);
}

void BuiltinPipelines_Release() {
    Pipelines& p = s_pipelines;
    SafeRelease(p.layout3D);
    SafeRelease(p.layoutColour);
    SafeRelease(p.layoutTextured);
    for (int pair = 0; pair < kPairs; ++pair) {
        SafeRelease(p.vertex[pair]);
        SafeRelease(p.pixel[pair]);
        SafeRelease(p.plainPixel[pair]);
        p.custom[pair].Release();
    }
}

BuiltinPipeline BuiltinPipelines_ForFormat(int32_t format) {
    Pipelines& p = s_pipelines;
    const Pair lit3D = g_DeviceState.lightingEnable ? LIT_3D : UNLIT_3D;
    const DeviceStateBlock& b = g_DeviceState.current;
    ID3D11PixelShader* const* pixel = b.alphaTestEnable || b.fogEnable ? p.pixel : p.plainPixel;
    const BuiltinPipeline fallback = {p.vertex[UNTEXTURED], pixel[UNTEXTURED], p.layout3D};
    if (format & VERTEX_FORMAT_CUSTOM) {
        const VertexFormat* custom = VertexFormat_Find(format);
        // The pair follows what the format holds: 6 position and colour, 22 with texture
        // coordinates, 30 with a normal as well.
        Pair pair;
        switch (custom ? custom->usageMask : 0) {
        case 6: pair = UNTEXTURED; break;
        case 22: pair = TEXTURED_2D; break;
        case 30: pair = lit3D; break;
        default: return fallback;
        }
        const char* code = BuiltinShader_Source(kSources[pair]).vertex;
        return {p.vertex[pair], pixel[pair],
                GR_Shader_GetInputLayoutForFormat(format, p.custom[pair], kInputs[pair], code, std::strlen(code))};
    }
    switch (format) {
    case VERTEX_FORMAT_COLOUR: return {p.vertex[UNTEXTURED], pixel[UNTEXTURED], p.layoutColour};
    case VERTEX_FORMAT_TEXTURED: return {p.vertex[TEXTURED_2D], pixel[TEXTURED_2D], p.layoutTextured};
    case VERTEX_FORMAT_3D: return {p.vertex[lit3D], pixel[lit3D], p.layout3D};
    default: return fallback;
    }
}

void GR_D3D_Draw(int32_t kind, int32_t count, int32_t offset, int32_t format, ID3D11Buffer* buffer,
                 const uint8_t* vertices) {
    if (!g_Display.context) return;
    const UINT stride = UINT(GR_VertexFormat_Stride(format));
    BuiltinPipeline pipeline = BuiltinPipelines_ForFormat(format);
    bool full = true;
    if (const Shader* shader = g_ShaderState.current) {
        // A game shader leaves the built-in pairs' constant buffers to be bound again. One that
        // cannot draw draws nothing.
        DeviceShader* device = GR_Shader_Get(shader->backendShader);
        if (!device || !device->vertexShader || !device->pixelShader) return;
        GR_Shader_UploadConstants(device);
        pipeline = {device->vertexShader, device->pixelShader, GR_Shader_GetInputLayout(device, format)};
        g_DeviceState.dirty |= STATE_DIRTY_CONSTANT_BUFFERS;
        full = false;
    }
    if (!pipeline.layout) {
        g_DebugConsole->Output("Draw failed due to invalid input layout\n");
        return;
    }
    if (full && DrawsNothing(pipeline, kind, count, format, vertices)) return;
    const UINT start = UINT(offset);
    g_Display.context->IASetVertexBuffers(0, 1, &buffer, &stride, &start);
    g_Display.context->IASetPrimitiveTopology(Topology(kind));
    g_Display.context->IASetInputLayout(pipeline.layout);
    g_Display.context->VSSetShader(pipeline.vertex, nullptr, 0);
    g_Display.context->PSSetShader(pipeline.pixel, nullptr, 0);
    GR_D3D_StateManager_Flush(full);
    g_Display.context->Draw(UINT(count), 0);
}
