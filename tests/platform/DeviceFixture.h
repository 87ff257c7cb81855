#pragma once

#include "platform/displaydevice/BuiltinShaders.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace devicetest {

using namespace platform;

// The 24-byte vertex of the textured 2D pair and the 36-byte one of the 3D pairs.
struct Vertex2D {
    float u, v;
    uint32_t colour;  // 0xAABBGGRR
    float x, y, z;
};
struct Vertex3D {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// The constant buffers of the built-in pairs, as raw registers.
struct Constants {
    std::array<float, 48> matrices{};  // world, world-view, world-view-projection
    std::array<int32_t, 4> vertexMaterial{};  // lighting, fog, then two floats (bits)
    std::array<float, 132> lights{};  // ambient, 8 directional, 8 point entries
    std::array<int32_t, 8> pixelMaterial{};  // fog, fog rgb (float bits), alpha test, reference (float bits)
};
void SetFloat(int32_t* word, float value);
std::array<float, 16> Identity();
// Row-vector orthographic projection of a w x h pixel space with y down onto clip space.
std::array<float, 16> PixelOrtho(float w, float h);
// Identity world and world-view matrices with the given world-view-projection.
Constants With(const std::array<float, 16>& wvp);

// An RGBA8 texture that is drawn into and then sampled.
struct DrawnSurface {
    ID3D11Texture2D* texture = nullptr;
    ID3D11RenderTargetView* target = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
};

// A 64 x 64 offscreen window with a device, its context and a 64 x 64 RGBA8 render target bound
// with a viewport over all of it. GL errors stop the test process.
class DeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kSize = 64;

    void SetUp() override;
    void TearDown() override;
    // Creates device, context and the target (after a loss too).
    void CreateDevice();
    void ReleaseDevice();

    ID3D11Texture2D* MakeTexture(UINT width, UINT height, DXGI_FORMAT format, const void* pixels, UINT bind,
                                 UINT samples = 1);
    ID3D11ShaderResourceView* MakeView(ID3D11Texture2D* texture);
    // A kSize square surface; its view goes with the fixture, the rest with ReleaseSurface.
    DrawnSurface MakeSurface();
    void ReleaseSurface(DrawnSurface& surface);
    // Reads a whole texture back through a staging copy, as RGBA8 rows.
    testimage::Image ReadBack(ID3D11Texture2D* texture);
    // Raw bytes of level 0, for formats other than RGBA8.
    std::vector<uint8_t> ReadBytes(ID3D11Texture2D* texture);

    // Makes the pair current, its layout bound and the constants uploaded and bound.
    void UsePair(BuiltinShader pair, const Constants& constants);
    // Point-sampling, clamping sampler at stage 0 with the view.
    void UseTexture(ID3D11ShaderResourceView* view, D3D11_FILTER filter = D3D11_FILTER_MIN_MAG_MIP_POINT);
    // Draws the vertices through a dynamic buffer filled with a no-overwrite map after the last.
    template <class V>
    void DrawVertices(const std::vector<V>& vertices, D3D11_PRIMITIVE_TOPOLOGY topology);
    // A vertex stage placed as the game's are (a matrix from the constants, texture coordinates and
    // colour passed on unchanged), over a Vertex2D-shaped layout of texture, colour and position,
    // so that the device can tell where a draw samples.
    void MakePlacedVertexStage(ID3D11VertexShader** shader, ID3D11InputLayout** layout);
    void SetViewport(float x, float y, float width, float height);
    void SetBlend(const D3D11_RENDER_TARGET_BLEND_DESC& target);
    // The next draw makes a new dynamic buffer (after the upload way changed).
    void ResetVertexBuffer() { SafeRelease(vertices_); }

    ID3D11Device* device_ = nullptr;
    ID3D11DeviceContext* context_ = nullptr;
    ID3D11Texture2D* target_ = nullptr;
    ID3D11RenderTargetView* targetView_ = nullptr;
    ID3D11Texture2D* depth_ = nullptr;
    ID3D11DepthStencilView* depthView_ = nullptr;

private:
    struct Pair {
        ID3D11VertexShader* vs = nullptr;
        ID3D11PixelShader* ps = nullptr;
        ID3D11InputLayout* layout = nullptr;
    };
    std::array<Pair, 4> pairs_{};
    std::array<ID3D11Buffer*, 4> constants_{};
    ID3D11Buffer* vertices_ = nullptr;
    UINT used_ = 0;
    std::vector<DeviceObject*> held_;  // released with the device
};

// Vertices of a quad over clip-space (x0, y0)-(x1, y1) at depth z as a 4-vertex strip, (x0, y0) top
// left in the target, with texture coordinates 0..1 from the top left.
std::vector<Vertex2D> Quad2D(float x0, float y0, float x1, float y1, float z, uint32_t colour);
std::vector<Vertex3D> Quad3D(float z, uint32_t colour, std::array<float, 3> normal);

}  // namespace devicetest
