#include "DeviceFixture.h"
#include "DistortionShader.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

// Draws through the built-in textured shader that only copy whole texels onto whole pixels are made
// on the rasteriser's fast path, and must leave the pixels a general draw leaves. Each case draws a
// texture of every alpha over a target of noise, once with nothing left out and once with it.
namespace devicetest {
namespace {

constexpr uint32_t kWhite = 0xffffffff;

struct Blend {
    const char* name;
    D3D11_RENDER_TARGET_BLEND_DESC desc;
};
constexpr D3D11_RENDER_TARGET_BLEND_DESC Blended(D3D11_BLEND src, D3D11_BLEND dest, D3D11_BLEND srcAlpha,
                                                 D3D11_BLEND destAlpha) {
    return {1, src, dest, D3D11_BLEND_OP_ADD, srcAlpha, destAlpha, D3D11_BLEND_OP_ADD, 0xf};
}
// Unblended, and each blend the game draws with.
const Blend kBlends[] = {
    {"unblended", {0, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, 0xf}},
    {"copied", Blended(D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_ONE, D3D11_BLEND_ZERO)},
    {"alpha", Blended(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA)},
    {"alpha on both", Blended(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA)},
    {"premultiplied", Blended(D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA)},
    {"multiplied", Blended(D3D11_BLEND_ZERO, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_ONE)},
    {"added", Blended(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_ONE)},
};

// A quad over target pixels (x0, y0)-(x1, y1) showing texels (u0, v0)-(u1, v1) of a side x side
// texture, as a strip.
std::vector<Vertex2D> Placed(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                             float side, uint32_t colour) {
    return {{u0 / side, v0 / side, colour, x0, y0, 0.5f},
            {u1 / side, v0 / side, colour, x1, y0, 0.5f},
            {u0 / side, v1 / side, colour, x0, y1, 0.5f},
            {u1 / side, v1 / side, colour, x1, y1, 0.5f}};
}

// The quad with copies of itself wholly beyond each edge of the target, far off, joined into one
// strip by triangles of no area.
std::vector<Vertex2D> Beside(const std::vector<Vertex2D>& quad) {
    std::vector<Vertex2D> strip;
    const float far = 64 * 40.0f;  // forty targets off
    const float offsets[][2] = {{0, 0}, {far, 0}, {-far, 0}, {0, far}, {0, -far}};
    for (const auto& offset : offsets) {
        std::vector<Vertex2D> copy = quad;
        for (Vertex2D& v : copy) v.x += offset[0], v.y += offset[1];
        if (!strip.empty()) strip.push_back(strip.back()), strip.push_back(copy.front());
        strip.insert(strip.end(), copy.begin(), copy.end());
    }
    return strip;
}

struct Case {
    const char* name;
    UINT side;  // of the texture
    std::vector<Vertex2D> quad;
    bool copied;  // made on the fast path
    D3D11_FILTER filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    bool scissored = false;  // to a part of the quad, as the layer limits a draw
};

const Case kCases[] = {
    {"at its own size", 64, Placed(0, 0, 64, 64, 0, 0, 64, 64, 64, kWhite), true},
    {"twice its size, part of it", 32, Placed(0, 8, 64, 56, 0, 4, 32, 28, 32, kWhite), true},
    {"twice its size upside down", 32, Placed(0, 0, 64, 64, 0, 32, 32, 0, 32, kWhite), true},
    {"twice its size, scissored", 32, Placed(0, 0, 64, 64, 0, 0, 32, 32, 32, kWhite), true,
     D3D11_FILTER_MIN_MAG_MIP_POINT, true},
    {"three times its size, past its edge", 16, Placed(5, 7, 53, 61, 2, 1, 18, 19, 16, kWhite), false},
    {"three times its size within it", 32, Placed(5, 7, 53, 61, 2, 1, 18, 19, 32, kWhite), true},
    {"twice its size, reaching a target's width past it", 64, Placed(-64, -32, 64, 96, 0, 0, 64, 64, 64, kWhite),
     true},
    {"reaching further", 64, Placed(-66, 0, 62, 64, 0, 0, 64, 32, 64, kWhite), false},
    {"beside copies of it far off to its sides", 64, Beside(Placed(0, 0, 64, 64, 0, 0, 64, 64, 64, kWhite)), true},
    {"with the mip filter linear over its one level", 32, Placed(0, 0, 64, 64, 0, 0, 32, 32, 32, kWhite), true,
     D3D11_FILTER(1)},
    // Either path picks other texels here, or tints them in its own way: these stay general.
    {"one and a half times its size", 32, Placed(0, 0, 48, 48, 0, 0, 32, 32, 32, kWhite), false},
    {"half a texel off", 64, Placed(0, 0, 63, 63, 0.5f, 0.5f, 63.5f, 63.5f, 64, kWhite), false},
    {"on half pixels", 32, Placed(0.5f, 0.5f, 64.5f, 64.5f, 0, 0, 32, 32, 32, kWhite), false},
    {"tinted", 32, Placed(0, 0, 64, 64, 0, 0, 32, 32, 32, 0xc0804020), false},
    {"filtered", 32, Placed(0, 0, 64, 64, 0, 0, 32, 32, 32, kWhite), false, D3D11_FILTER_MIN_MAG_MIP_LINEAR},
};

class TexelCopyTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        const char* plain = BuiltinShader_Source(BuiltinShader::Textured2D).plainPixel;
        ASSERT_EQ(device_->CreatePixelShader(plain, std::strlen(plain), nullptr, &plain_), S_OK);
        std::mt19937 random(7);
        std::vector<uint32_t> noise(kSize * kSize);
        for (uint32_t& p : noise) p = random();
        noise_ = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, noise.data(), D3D11_BIND_SHADER_RESOURCE);
    }
    void TearDown() override {
        DisplayDevice_SetLeaveOut(true);
        SafeRelease(plain_);
        SafeRelease(noise_);
        DeviceTest::TearDown();
    }

    // The target as the case's draw leaves it over the noise, with a texture of every colour
    // channel against every alpha; and whether the draw was made on the fast path.
    testimage::Image Drawn(const Case& c, const Blend& blend, bool* copied) {
        std::vector<uint32_t> texels(c.side * c.side);
        for (UINT i = 0; i < texels.size(); ++i) texels[i] = (i * 2654435761u) ^ (i << 24);
        ID3D11Texture2D* texture =
            MakeTexture(c.side, c.side, DXGI_FORMAT_R8G8B8A8_UNORM, texels.data(), D3D11_BIND_SHADER_RESOURCE);
        context_->CopySubresourceRegion(target_, 0, 0, 0, 0, noise_, 0, nullptr);
        UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
        context_->PSSetShader(plain_, nullptr, 0);
        SetBlend(blend.desc);
        UseTexture(MakeView(texture), c.filter);
        const uint64_t before = DisplayDevice_GetDrawCounters().texelCopies;
        // Twice: a texture seen holding the same texels again is copied from its blue-first twin.
        for (int time = 0; time < 2; ++time) {
            if (c.scissored) context_->LimitNextDraw({5, 9, 41, 37});
            DrawVertices(c.quad, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        }
        *copied = DisplayDevice_GetDrawCounters().texelCopies != before;
        texture->Release();
        return ReadBack(target_);
    }

    ID3D11PixelShader* plain_ = nullptr;
    ID3D11Texture2D* noise_ = nullptr;
};

// Into a target with a depth buffer bound, and into one without.
TEST_F(TexelCopyTest, CopiesOnTheFastPathLeaveThePixelsOfGeneralDraws) {
    for (ID3D11DepthStencilView* depth : {depthView_, static_cast<ID3D11DepthStencilView*>(nullptr)}) {
        context_->OMSetRenderTargets(1, &targetView_, depth);
        for (const Case& c : kCases) {
            for (const Blend& blend : kBlends) {
                SCOPED_TRACE(std::string(c.name) + ", " + blend.name + (depth ? "" : ", no depth buffer"));
                bool copied = false;
                DisplayDevice_SetLeaveOut(false);
                const testimage::Image general = Drawn(c, blend, &copied);
                EXPECT_FALSE(copied) << "with nothing left out";
                DisplayDevice_SetLeaveOut(true);
                const testimage::Image fast = Drawn(c, blend, &copied);
                EXPECT_EQ(copied, c.copied);
                EXPECT_EQ(general.rgba, fast.rgba);
            }
        }
    }
}

// A texel copy from a texture given its pixels red first reads a copy of it held blue first once
// it has seen the same texels twice: once the texture's pixels change, each texel copy after shows
// the new ones.
TEST_F(TexelCopyTest, ATexelCopyAfterItsTextureChangedShowsTheNewTexels) {
    constexpr uint32_t kRed = 0xff0000ff, kGreen = 0xff00ff00;
    std::vector<uint32_t> texels(kSize * kSize, kRed);
    ID3D11Texture2D* texture = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, texels.data(), D3D11_BIND_SHADER_RESOURCE);
    ID3D11ShaderResourceView* view = MakeView(texture);
    // Each into a surface of its own, so that no copy repeats what its target already holds.
    const auto copied = [&] {
        DrawnSurface into = MakeSurface();
        context_->OMSetRenderTargets(1, &into.target, depthView_);
        UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
        context_->PSSetShader(plain_, nullptr, 0);
        SetBlend(kBlends[0].desc);
        UseTexture(view);
        const uint64_t before = DisplayDevice_GetDrawCounters().texelCopies;
        DrawVertices(Placed(0, 0, kSize, kSize, 0, 0, kSize, kSize, kSize, kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        EXPECT_NE(DisplayDevice_GetDrawCounters().texelCopies, before);
        testimage::Image image = ReadBack(into.texture);
        ReleaseSurface(into);
        return image;
    };
    for (int time = 0; time < 3; ++time) EXPECT_EQ(copied().At(10, 10), kRed);
    const std::vector<uint32_t> patch(8 * 8, kGreen);
    const D3D11_BOX box = {8, 8, 0, 16, 16, 1};
    context_->UpdateSubresource(texture, 0, &box, patch.data(), 8 * 4, 0);
    for (int time = 0; time < 3; ++time) {
        const testimage::Image updated = copied();
        EXPECT_EQ(updated.At(10, 10), kGreen);
        EXPECT_EQ(updated.At(20, 20), kRed);
    }
    context_->CopySubresourceRegion(texture, 0, 0, 0, 0, noise_, 0, nullptr);
    for (int time = 0; time < 3; ++time) EXPECT_EQ(copied().rgba, ReadBack(noise_).rgba);
    texture->Release();
}

// A draw bounded by a smaller depth buffer would reach further without it, and one that tests depth
// stays off the fast path: neither is changed.
TEST_F(TexelCopyTest, DrawsBoundedByDepthOrTestingItAreLeftAsTheyAre) {
    const Case& c = kCases[1];
    bool copied = true;
    ID3D11Texture2D* small = MakeTexture(kSize / 2, kSize / 2, DXGI_FORMAT_D24_UNORM_S8_UINT, nullptr,
                                         D3D11_BIND_DEPTH_STENCIL);
    ID3D11DepthStencilView* smallView = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilView(small, nullptr, &smallView), S_OK);
    context_->OMSetRenderTargets(1, &targetView_, smallView);
    const testimage::Image image = Drawn(c, kBlends[0], &copied);
    EXPECT_FALSE(copied) << "a smaller depth buffer";
    const testimage::Image noise = ReadBack(noise_);
    EXPECT_EQ(image.At(kSize - 4, 40), noise.At(kSize - 4, 40)) << "under the quad, outside the smaller depth buffer";
    smallView->Release();
    small->Release();

    context_->OMSetRenderTargets(1, &targetView_, depthView_);
    D3D11_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = 1;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    desc.DepthFunc = D3D11_COMPARISON_ALWAYS;
    ID3D11DepthStencilState* state = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilState(&desc, &state), S_OK);
    context_->OMSetDepthStencilState(state, 0);
    state->Release();
    Drawn(c, kBlends[2], &copied);
    EXPECT_FALSE(copied) << "depth tested";
}

// A distortion pass whose map still holds the grey it was cleared to moves nothing: it is made as
// a copy of the picture, with the pixels the shader itself leaves. Over a map of another colour,
// or one partly drawn, it stays as it is.
TEST_F(TexelCopyTest, ADistortionPassOverItsGreyIsCopiedWithThePixelsItsShaderLeaves) {
    struct MapCase {
        const char* name;
        float colour[4];
        bool marked;  // a part of it drawn after the clear
        bool copied;
    };
    const float grey = 127 / 255.0f;
    const MapCase cases[] = {
        {"the grey it was cleared to", {grey, grey, grey, 0.5f}, false, true},
        {"a colour that moves the picture", {0.6f, 0.4f, grey, 0.5f}, false, false},
        {"the grey with a part drawn", {grey, grey, grey, 0.5f}, true, false},
    };
    const std::string source = platform::DistortionShader();
    ID3D11PixelShader* distortion = nullptr;
    ASSERT_EQ(device_->CreatePixelShader(source.data(), source.size(), nullptr, &distortion), S_OK);
    ID3D11VertexShader* placed = nullptr;
    ID3D11InputLayout* layout = nullptr;
    MakePlacedVertexStage(&placed, &layout);
    const std::vector<uint8_t> bytes = platform::DistortionConstants(0.5f);
    const D3D11_BUFFER_DESC bufferDesc = {UINT(bytes.size()), D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial = {bytes.data(), 0, 0};
    ID3D11Buffer* constants = nullptr;
    ASSERT_EQ(device_->CreateBuffer(&bufferDesc, &initial, &constants), S_OK);
    D3D11_SAMPLER_DESC samplerDesc = {};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    ID3D11SamplerState* sampler = nullptr;
    ASSERT_EQ(device_->CreateSamplerState(&samplerDesc, &sampler), S_OK);
    std::vector<uint32_t> texels(kSize * kSize);
    for (UINT i = 0; i < texels.size(); ++i) texels[i] = (i * 2654435761u) ^ (i << 24);
    ID3D11Texture2D* picture =
        MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, texels.data(), D3D11_BIND_SHADER_RESOURCE);
    ID3D11ShaderResourceView* pictureView = MakeView(picture);
    DrawnSurface map = MakeSurface();

    const auto drawn = [&](const MapCase& c, bool* copied) {
        context_->ClearRenderTargetView(map.target, c.colour);
        if (c.marked) {
            const D3D11_BOX box = {8, 8, 0, 12, 12, 1};
            context_->CopySubresourceRegion(map.texture, 0, 8, 8, 0, noise_, 0, &box);
        }
        context_->CopySubresourceRegion(target_, 0, 0, 0, 0, noise_, 0, nullptr);
        UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
        context_->VSSetShader(placed, nullptr, 0);
        context_->IASetInputLayout(layout);
        context_->PSSetShader(distortion, nullptr, 0);
        context_->PSSetConstantBuffers(0, 1, &constants);
        SetBlend(kBlends[2].desc);
        UseTexture(pictureView);
        context_->PSSetShaderResources(1, 1, &map.view);
        context_->PSSetSamplers(1, 1, &sampler);
        const uint64_t before = DisplayDevice_GetDrawCounters().texelCopies;
        DrawVertices(Placed(0, 0, kSize, kSize, 0, 0, kSize, kSize, kSize, kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        *copied = DisplayDevice_GetDrawCounters().texelCopies != before;
        return ReadBack(target_);
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool copied = false;
        DisplayDevice_SetLeaveOut(false);
        const testimage::Image general = drawn(c, &copied);
        EXPECT_FALSE(copied) << "with nothing left out";
        DisplayDevice_SetLeaveOut(true);
        const testimage::Image fast = drawn(c, &copied);
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(general.rgba, fast.rgba);
    }
    ReleaseSurface(map);
    picture->Release();
    sampler->Release();
    constants->Release();
    layout->Release();
    placed->Release();
    distortion->Release();
}

}  // namespace
}  // namespace devicetest
