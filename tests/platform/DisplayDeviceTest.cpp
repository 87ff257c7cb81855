#include "DeviceFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace devicetest {
namespace {

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0xff00ff00, kBlue = 0xffff0000, kWhite = 0xffffffff;

testimage::Image Filled(uint32_t width, uint32_t height, uint32_t colour) {
    testimage::Image image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (size_t i = 0; i < image.rgba.size(); i += 4) std::memcpy(&image.rgba[i], &colour, 4);
    return image;
}

TEST_F(DeviceTest, ClearsReadBackExactlyAndIgnoreScissorAndWriteMask) {
    const float colour[4] = {1.0f, 128 / 255.0f, 0.0f, 1.0f};
    context_->ClearRenderTargetView(targetView_, colour);
    EXPECT_TRUE(testimage::Matches(ReadBack(target_), Filled(kSize, kSize, 0xff0080ff), {}, "clear"));

    // A small scissor and a write mask of 0 hold back draws, never clears.
    SetViewport(8, 8, 4, 4);
    SetBlend({0, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE, D3D11_BLEND_ZERO,
              D3D11_BLEND_OP_ADD, 0});
    const float blue[4] = {0, 0, 1, 1};
    context_->ClearRenderTargetView(targetView_, blue);
    EXPECT_TRUE(testimage::Matches(ReadBack(target_), Filled(kSize, kSize, kBlue), {}, "masked_clear"));
}

// Textures drawn into are held in another channel order than those only sampled; the bytes a
// texture is given come back as they were, through copies between the two kinds and updates.
TEST_F(DeviceTest, EightBitColourKeepsItsBytesWhateverKindOfTextureHoldsIt) {
    const std::array<uint32_t, 4> texels = {0x80402010u, 0xff00ff00u, 0x01020304u, 0xfffefdfcu};
    const auto bytes = [](const std::array<uint32_t, 4>& words) {
        std::vector<uint8_t> out(sizeof words);
        std::memcpy(out.data(), words.data(), sizeof words);
        return out;
    };
    const UINT kinds[] = {D3D11_BIND_SHADER_RESOURCE, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET};
    for (const DXGI_FORMAT format : {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM})
        for (const UINT from : kinds)
            for (const UINT to : kinds) {
                SCOPED_TRACE(testing::Message() << "format " << format << " from " << from << " to " << to);
                ID3D11Texture2D* made = MakeTexture(2, 2, format, texels.data(), from);
                ID3D11Texture2D* copied = MakeTexture(2, 2, format, nullptr, to);
                EXPECT_EQ(ReadBytes(made), bytes(texels));
                context_->CopySubresourceRegion(copied, 0, 0, 0, 0, made, 0, nullptr);
                EXPECT_EQ(ReadBytes(copied), bytes(texels));
                const uint32_t updated = 0x11223344u;
                const D3D11_BOX corner{1, 1, 0, 2, 2, 1};
                context_->UpdateSubresource(copied, 0, &corner, &updated, 4, 4);
                EXPECT_EQ(ReadBytes(copied), bytes({texels[0], texels[1], texels[2], updated}));
                made->Release();
                copied->Release();
            }
}

// Clears of whole textures may wait until the texture is read or partly written: every such use
// must see the cleared pixels, and a clear handed on by a whole copy must stay a copy.
TEST_F(DeviceTest, AClearIsSeenByEveryLaterReadAndPartialWrite) {
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    const UINT bind = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    auto targetOf = [&](ID3D11Texture2D* texture) {
        ID3D11RenderTargetView* view = nullptr;
        EXPECT_EQ(device_->CreateRenderTargetView(texture, nullptr, &view), S_OK);
        return view;
    };
    ID3D11Texture2D* a = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr, bind);
    ID3D11Texture2D* b = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr, bind);
    ID3D11RenderTargetView* aView = targetOf(a);
    ID3D11RenderTargetView* bView = targetOf(b);

    // Sampled by a draw.
    context_->ClearRenderTargetView(aView, red);
    UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
    UseTexture(MakeView(a));
    DrawVertices(Quad2D(0, 0, kSize, kSize, 0.5f, kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    EXPECT_TRUE(testimage::Matches(ReadBack(target_), Filled(kSize, kSize, kRed), {}, "sampled_clear"));

    // Handed on by a whole copy, then the source cleared again: the copy keeps the first colour.
    context_->ClearRenderTargetView(aView, green);
    context_->CopySubresourceRegion(b, 0, 0, 0, 0, a, 0, nullptr);
    context_->ClearRenderTargetView(aView, blue);
    EXPECT_TRUE(testimage::Matches(ReadBack(b), Filled(kSize, kSize, kGreen), {}, "copied_clear"));
    EXPECT_TRUE(testimage::Matches(ReadBack(a), Filled(kSize, kSize, kBlue), {}, "recleared_source"));

    // Written in part by a copy, an upload and a draw: the rest keeps the clear.
    const std::vector<uint32_t> whites(4, kWhite);
    ID3D11Texture2D* white = MakeTexture(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, whites.data(), D3D11_BIND_SHADER_RESOURCE);
    const D3D11_BOX corner{0, 0, 0, 2, 2, 1};
    context_->ClearRenderTargetView(bView, red);
    context_->CopySubresourceRegion(b, 0, 0, 0, 0, white, 0, nullptr);
    context_->ClearRenderTargetView(aView, red);
    context_->UpdateSubresource(a, 0, &corner, whites.data(), 8, 0);
    context_->ClearRenderTargetView(targetView_, red);
    UsePair(BuiltinShader::Untextured, With(PixelOrtho(kSize, kSize)));
    DrawVertices(Quad2D(0, 0, 2, 2, 0.5f, kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    testimage::Image expected = Filled(kSize, kSize, kRed);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) std::memcpy(&expected.rgba[(size_t(y) * kSize + x) * 4], &kWhite, 4);
    EXPECT_TRUE(testimage::Matches(ReadBack(b), expected, {}, "partial_copy"));
    EXPECT_TRUE(testimage::Matches(ReadBack(a), expected, {}, "partial_upload"));
    EXPECT_TRUE(testimage::Matches(ReadBack(target_), expected, {}, "partial_draw"));

    for (DeviceObject* object : std::initializer_list<DeviceObject*>{aView, bView, a, b, white}) object->Release();
}

// A texture whose whole clear was asked for is known to hold its colour but where draws could
// write since (their viewport, scissor and limit); a clear to that colour then clears only there,
// and a whole copy hands what is known on. A limited draw writes nothing outside its limit.
TEST_F(DeviceTest, KnownPixelsFollowClearsLimitedDrawsAndCopies) {
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    // Pixel units over the 32 x 32 viewport at the top left.
    auto whiteSquare = [&](float x, float y, float size) {
        UsePair(BuiltinShader::Untextured, With(PixelOrtho(32, 32)));
        DrawVertices(Quad2D(x, y, x + size, y + size, 0.5f, kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    };
    auto expected = [&](uint32_t background, std::initializer_list<D3D11_RECT> whites) {
        testimage::Image image = Filled(kSize, kSize, background);
        for (const D3D11_RECT& r : whites)
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) std::memcpy(&image.rgba[(size_t(y) * kSize + x) * 4], &kWhite, 4);
        return image;
    };
    auto known = [&](ID3D11Texture2D* texture) {
        KnownPixels pixels;
        EXPECT_TRUE(DisplayDevice_KnownPixels(context_, texture, &pixels));
        return pixels;
    };

    context_->ClearRenderTargetView(targetView_, red);
    SetViewport(0, 0, 32, 32);
    context_->LimitNextDraw({0, 0, 12, 12});
    whiteSquare(8, 8, 8);
    EXPECT_TRUE(testimage::Matches(ReadBack(target_), expected(kRed, {{8, 8, 12, 12}}), {}, "limited_draw"));
    const KnownPixels drawn = known(target_);
    EXPECT_EQ(drawn.rgba[0], 1.0f);
    EXPECT_EQ((std::array<int32_t, 4>{drawn.changed.left, drawn.changed.top, drawn.changed.right, drawn.changed.bottom}),
              (std::array<int32_t, 4>{0, 0, 12, 12}));
    EXPECT_FALSE(DisplayDevice_IsTransparentClear(context_, target_));

    // Cleared again to red: the drawn part goes back to red; an empty limit draws nothing.
    context_->ClearRenderTargetView(targetView_, red);
    context_->LimitNextDraw({20, 20, 20, 28});
    whiteSquare(16, 16, 8);
    EXPECT_TRUE(testimage::Matches(ReadBack(target_), Filled(kSize, kSize, kRed), {}, "same_colour_clear"));
    EXPECT_LE(known(target_).changed.right, known(target_).changed.left) << "nothing drawn since the clear";

    // Drawn into without a limit, then copied whole: the copy holds the same, known alike; cleared
    // to red it is all red, and a clear to another colour covers everything.
    whiteSquare(16, 16, 8);
    ID3D11Texture2D* copy = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr,
                                        D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    ID3D11RenderTargetView* copyView = nullptr;
    ASSERT_EQ(device_->CreateRenderTargetView(copy, nullptr, &copyView), S_OK);
    context_->ClearRenderTargetView(copyView, blue);
    context_->CopySubresourceRegion(copy, 0, 0, 0, 0, target_, 0, nullptr);
    EXPECT_TRUE(testimage::Matches(ReadBack(copy), expected(kRed, {{16, 16, 24, 24}}), {}, "copied"));
    EXPECT_EQ(known(copy).changed.right, 32) << "the viewport bounds the draw";
    context_->ClearRenderTargetView(copyView, red);
    EXPECT_TRUE(testimage::Matches(ReadBack(copy), Filled(kSize, kSize, kRed), {}, "copy_recleared"));
    context_->ClearRenderTargetView(targetView_, blue);
    EXPECT_TRUE(testimage::Matches(ReadBack(target_), Filled(kSize, kSize, kBlue), {}, "other_colour_clear"));

    // Written by an upload, nothing is known any more.
    const std::vector<uint32_t> whites(4, kWhite);
    const D3D11_BOX corner{0, 0, 0, 2, 2, 1};
    context_->UpdateSubresource(copy, 0, &corner, whites.data(), 8, 0);
    KnownPixels after;
    EXPECT_FALSE(DisplayDevice_KnownPixels(context_, copy, &after));
    copyView->Release();
    copy->Release();
}

// Blending that takes nothing of the source leaves transparent black as it is: into a target
// known to be transparent black but where it was drawn, such a draw reaches only there. Every
// case's pixels are those of the same draw over the whole target.
TEST_F(DeviceTest, AZeroSourceBlendReachesOnlyWhatTheTargetHolds) {
    constexpr uint32_t kGrey = 0xff808080, kHalfRed = 0xff000080, kHalfWhite = 0xff808080;
    constexpr D3D11_RECT kSquare = {4, 4, 12, 12}, kWhole = {0, 0, int32_t(kSize), int32_t(kSize)};
    struct Case {
        const char* name;
        float clear[4];
        D3D11_BLEND source, destination, sourceAlpha, destinationAlpha;
        uint32_t inside, outside;  // the pixels in the square and around it
        D3D11_RECT changed;        // what is known to have changed since the clear
    };
    const Case cases[] = {
        {"multiply onto transparent black", {0, 0, 0, 0}, D3D11_BLEND_ZERO, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_ZERO,
         D3D11_BLEND_ONE, kHalfWhite, 0, kSquare},
        {"multiply onto red", {1, 0, 0, 1}, D3D11_BLEND_ZERO, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_ONE,
         kHalfWhite, kHalfRed, kWhole},
        {"adding onto transparent black", {0, 0, 0, 0}, D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_ONE,
         D3D11_BLEND_ONE, kWhite, kGrey, kWhole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A white square drawn where the limit lets it, then a grey quad over everything.
        SetBlend({0, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE, D3D11_BLEND_ZERO,
                  D3D11_BLEND_OP_ADD, 0xF});
        context_->ClearRenderTargetView(targetView_, c.clear);
        SetViewport(0, 0, kSize, kSize);
        UsePair(BuiltinShader::Untextured, With(PixelOrtho(kSize, kSize)));
        context_->LimitNextDraw(kSquare);
        DrawVertices(Quad2D(4, 4, 12, 12, 0.5f, kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        SetBlend({1, c.source, c.destination, D3D11_BLEND_OP_ADD, c.sourceAlpha, c.destinationAlpha,
                  D3D11_BLEND_OP_ADD, 0xF});
        DrawVertices(Quad2D(0, 0, kSize, kSize, 0.5f, kGrey), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);

        testimage::Image expected = Filled(kSize, kSize, c.outside);
        for (int32_t y = kSquare.top; y < kSquare.bottom; ++y)
            for (int32_t x = kSquare.left; x < kSquare.right; ++x)
                std::memcpy(&expected.rgba[(size_t(y) * kSize + size_t(x)) * 4], &c.inside, 4);
        EXPECT_TRUE(testimage::Matches(ReadBack(target_), expected, {}, "zero_source_blend"));
        KnownPixels known;
        ASSERT_TRUE(DisplayDevice_KnownPixels(context_, target_, &known));
        EXPECT_EQ((std::array<int32_t, 4>{known.changed.left, known.changed.top, known.changed.right, known.changed.bottom}),
                  (std::array<int32_t, 4>{c.changed.left, c.changed.top, c.changed.right, c.changed.bottom}));
    }
}

// A depth clear may wait while draws leave depth untested, and is made before a draw tests it.
TEST_F(DeviceTest, ADepthClearHoldsForTheFirstDrawThatTestsDepth) {
    UsePair(BuiltinShader::Untextured, With(Identity()));
    context_->ClearDepthStencilView(depthView_, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 0.0f, 0);
    DrawVertices(Quad2D(-1, 1, 1, -1, 0.5f, kGreen), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    // Only the depth part is cleared again: the stencil keeps the 0 of the clear before.
    context_->ClearDepthStencilView(depthView_, D3D11_CLEAR_DEPTH, 0.25f, 7);
    D3D11_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = 1;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = D3D11_COMPARISON_LESS;
    desc.StencilEnable = 1;
    desc.StencilReadMask = 0xff;
    desc.FrontFace = desc.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                      D3D11_COMPARISON_EQUAL};
    ID3D11DepthStencilState* state = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilState(&desc, &state), S_OK);
    context_->OMSetDepthStencilState(state, 0);
    state->Release();
    // Nearer than 0.25 passes, farther fails.
    SetViewport(0, 0, kSize / 2, kSize);
    DrawVertices(Quad2D(-1, 1, 1, -1, 0.125f, kRed), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    SetViewport(kSize / 2, 0, kSize / 2, kSize);
    DrawVertices(Quad2D(-1, 1, 1, -1, 0.5f, kRed), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    const testimage::Image image = ReadBack(target_);
    EXPECT_EQ(image.At(8, 8), kRed) << "a draw nearer than the cleared depth passes";
    EXPECT_EQ(image.At(kSize - 8, 8), kGreen) << "a draw farther than the cleared depth fails";
}

TEST_F(DeviceTest, PointSampledTextureKeepsItsTopLeftThroughAnOrthographicMatrixAndARenderTarget) {
    const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};  // rows from the top
    ID3D11Texture2D* texture = MakeTexture(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, texels, D3D11_BIND_SHADER_RESOURCE);
    UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
    UseTexture(MakeView(texture));
    // Pixel space, y down: the quad covers the target.
    std::vector<Vertex2D> quad = Quad2D(0, 0, kSize, kSize, 0.5f, kWhite);
    DrawVertices(quad, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    const testimage::Image first = ReadBack(target_);
    EXPECT_EQ(first.At(0, 0), kRed);
    EXPECT_EQ(first.At(63, 0), kGreen);
    EXPECT_EQ(first.At(0, 63), kBlue);
    EXPECT_EQ(first.At(63, 63), kWhite);
    EXPECT_TRUE(testimage::MatchesGolden(first, "device_quadrants"));

    // The drawn target, sampled in turn into a second one, keeps its orientation.
    ID3D11Texture2D* second = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr,
                                          D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    ID3D11RenderTargetView* secondView = nullptr;
    ASSERT_EQ(device_->CreateRenderTargetView(second, nullptr, &secondView), S_OK);
    context_->OMSetRenderTargets(1, &secondView, nullptr);
    UseTexture(MakeView(target_));
    DrawVertices(quad, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    EXPECT_TRUE(testimage::Matches(ReadBack(second), first, {}, "through_target"));
    context_->OMSetRenderTargets(0, nullptr, nullptr);
    secondView->Release();
    second->Release();
    texture->Release();
}

TEST_F(DeviceTest, BothVertexUploadWaysDrawTheSameFromAppendedVertices) {
    UsePair(BuiltinShader::Untextured, With(Identity()));
    testimage::Image images[2];
    for (VertexUpload upload : {VertexUpload::MapBuffer, VertexUpload::CpuShadow}) {
        DisplayDevice_SetVertexUpload(upload);
        ResetVertexBuffer();
        const float black[4] = {0, 0, 0, 1};
        context_->ClearRenderTargetView(targetView_, black);
        // Three quads appended to one buffer, the later ones after the earlier were drawn.
        DrawVertices(Quad2D(-1, 1, 0, 0, 0.5f, kRed), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        DrawVertices(Quad2D(0, 1, 1, 0, 0.5f, kGreen), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        DrawVertices(Quad2D(-1, 0, 0, -1, 0.5f, kBlue), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        images[int(upload)] = ReadBack(target_);
        EXPECT_EQ(images[int(upload)].At(8, 8), kRed);
        EXPECT_EQ(images[int(upload)].At(56, 8), kGreen);
        EXPECT_EQ(images[int(upload)].At(8, 56), kBlue);
        EXPECT_EQ(images[int(upload)].At(56, 56), 0xff000000u);
    }
    DisplayDevice_SetVertexUpload(VertexUpload::CpuShadow);
    EXPECT_TRUE(testimage::Matches(images[1], images[0], {}, "upload_ways"));
}

TEST_F(DeviceTest, AReleaseOnAnotherThreadWaitsForTheDeviceThread) {
    const uint32_t texel = kGreen;
    ID3D11Texture2D* texture = MakeTexture(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, &texel, D3D11_BIND_SHADER_RESOURCE);
    ID3D11ShaderResourceView* view = nullptr;
    ASSERT_EQ(device_->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    // GL calls off the device's thread would fail with no context there (and stop this test).
    std::thread([&] {
        view->Release();
        texture->Release();
    }).join();
    const float blue[4] = {0, 0, 1, 1};
    context_->ClearRenderTargetView(targetView_, blue);
    EXPECT_EQ(ReadBack(target_).At(0, 0), kBlue);
}

// A sampler description asked for again is the same object, as long as anything holds one and
// after: the graphics layer makes its samplers anew whenever their settings change.
TEST_F(DeviceTest, ASamplerDescriptionGivesOneObject) {
    D3D11_SAMPLER_DESC desc = {};
    desc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.MaxLOD = 1000;
    ID3D11SamplerState *first = nullptr, *again = nullptr, *other = nullptr, *later = nullptr;
    ASSERT_EQ(device_->CreateSamplerState(&desc, &first), S_OK);
    ASSERT_EQ(device_->CreateSamplerState(&desc, &again), S_OK);
    EXPECT_EQ(first, again);
    D3D11_SAMPLER_DESC linear = desc;
    linear.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    ASSERT_EQ(device_->CreateSamplerState(&linear, &other), S_OK);
    EXPECT_NE(other, first);
    first->Release();
    again->Release();
    ASSERT_EQ(device_->CreateSamplerState(&desc, &later), S_OK);
    EXPECT_EQ(later, first) << "kept by the device once its callers let it go";
    later->Release();
    other->Release();
}

struct PairCase {
    const char* name;
    BuiltinShader pair;
    uint32_t texel;
    uint32_t colour;
    void (*setUp)(Constants*);
    uint32_t expected;
};

void AlphaTest(Constants* c, int reference) {
    c->pixelMaterial[4] = 1;
    SetFloat(&c->pixelMaterial[5], float(reference) / 255.0f);
}

// Each pair against pixels worked out by hand: a quad over the whole target at depth 0.5 with
// identity matrices.
const PairCase kPairCases[] = {
    {"textured 2D multiplies colour by texture", BuiltinShader::Textured2D, 0xff0080ff, 0xffffff80, nullptr, 0xff008080},
    {"unlit 3D multiplies colour by texture", BuiltinShader::Unlit3D, 0xff0080ff, 0xffffff80, nullptr, 0xff008080},
    {"alpha above the reference is drawn", BuiltinShader::Textured2D, 0x80ffffff, kWhite,
     [](Constants* c) { AlphaTest(c, 127); }, 0x80ffffff},
    {"alpha at the reference is discarded", BuiltinShader::Textured2D, 0x80ffffff, kWhite,
     [](Constants* c) { AlphaTest(c, 128); }, 0xff000000},
    {"fog halfway to blue", BuiltinShader::Textured2D, kWhite, kRed,
     [](Constants* c) {
         c->vertexMaterial[1] = 1;  // fog from 0 over a range of 1: depth 0.5 is halfway
         SetFloat(&c->vertexMaterial[2], 0.0f);
         SetFloat(&c->vertexMaterial[3], 1.0f);
         c->pixelMaterial[0] = 1;
         SetFloat(&c->pixelMaterial[3], 1.0f);
     },
     0xff800080},
    {"untextured pair passes the colour", BuiltinShader::Untextured, kRed, 0xff336699, nullptr, 0xff336699},
    {"lit pair with lighting off passes the colour", BuiltinShader::Lit3D, kWhite, 0xff336699, nullptr, 0xff336699},
    {"one directional light and ambient", BuiltinShader::Lit3D, kWhite, kWhite,
     [](Constants* c) {
         c->vertexMaterial[0] = 1;
         c->lights[0] = c->lights[1] = c->lights[2] = 0.25f;  // ambient
         c->lights[6] = 1.0f;  // directional light 0 points along +z, onto the normal (0, 0, -1)
         c->lights[8] = c->lights[9] = c->lights[10] = 0.5f;
     },
     0xffbfbfbf},
};

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return false;
    return true;
}

TEST_F(DeviceTest, EachBuiltinPairGivesTheHandWorkedPixel) {
    for (const PairCase& test : kPairCases) {
        SCOPED_TRACE(test.name);
        const float black[4] = {0, 0, 0, 1};
        context_->ClearRenderTargetView(targetView_, black);
        Constants constants = With(Identity());
        if (test.setUp) test.setUp(&constants);
        ID3D11Texture2D* texture = MakeTexture(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, &test.texel, D3D11_BIND_SHADER_RESOURCE);
        UseTexture(MakeView(texture));
        UsePair(test.pair, constants);
        if (test.pair == BuiltinShader::Textured2D || test.pair == BuiltinShader::Untextured)
            DrawVertices(Quad2D(-1, 1, 1, -1, 0.5f, test.colour), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        else
            DrawVertices(Quad3D(0.5f, test.colour, {0, 0, -1}), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        const uint32_t pixel = ReadBack(target_).At(32, 32);
        EXPECT_TRUE(Near(pixel, test.expected, 1)) << std::hex << pixel << " expected " << test.expected;
        texture->Release();
    }
}

// Colour and alpha factors of each blend factor number, with the source over a cleared
// destination and a destination factor of zero, so the result is the source times the factor.
struct BlendCase {
    D3D11_BLEND colour, alpha;
};
const BlendCase kBlendCases[] = {
    {D3D11_BLEND_ZERO, D3D11_BLEND_ZERO},
    {D3D11_BLEND_ONE, D3D11_BLEND_ONE},
    {D3D11_BLEND_SRC_COLOR, D3D11_BLEND_SRC_ALPHA},
    {D3D11_BLEND_INV_SRC_COLOR, D3D11_BLEND_INV_SRC_ALPHA},
    {D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_SRC_ALPHA},
    {D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA},
    {D3D11_BLEND_DEST_ALPHA, D3D11_BLEND_DEST_ALPHA},
    {D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_INV_DEST_ALPHA},
    {D3D11_BLEND_DEST_COLOR, D3D11_BLEND_DEST_ALPHA},
    {D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_INV_DEST_ALPHA},
    {D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_SRC_ALPHA_SAT},
    {D3D11_BLEND_BLEND_FACTOR, D3D11_BLEND_BLEND_FACTOR},
    {D3D11_BLEND_INV_BLEND_FACTOR, D3D11_BLEND_INV_BLEND_FACTOR},
};

float Factor(D3D11_BLEND blend, const float* s, const float* d, int channel) {
    switch (blend) {
    case D3D11_BLEND_ONE: return 1;
    case D3D11_BLEND_SRC_COLOR: return s[channel];
    case D3D11_BLEND_INV_SRC_COLOR: return 1 - s[channel];
    case D3D11_BLEND_SRC_ALPHA: return s[3];
    case D3D11_BLEND_INV_SRC_ALPHA: return 1 - s[3];
    case D3D11_BLEND_DEST_ALPHA: return d[3];
    case D3D11_BLEND_INV_DEST_ALPHA: return 1 - d[3];
    case D3D11_BLEND_DEST_COLOR: return d[channel];
    case D3D11_BLEND_INV_DEST_COLOR: return 1 - d[channel];
    case D3D11_BLEND_SRC_ALPHA_SAT: return channel == 3 ? 1 : std::min(s[3], 1 - d[3]);
    case D3D11_BLEND_INV_BLEND_FACTOR: return 1;  // the blend factor is the constant colour 0
    default: return 0;
    }
}

uint32_t Word(const float* c) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= uint32_t(c[i] * 255.0f + 0.5f) << (8 * i);
    return word;
}

TEST_F(DeviceTest, EveryBlendFactorWeighsTheSourceAsTheDeviceWould) {
    const float s[4] = {204 / 255.0f, 102 / 255.0f, 51 / 255.0f, 153 / 255.0f};
    const float d[4] = {51 / 255.0f, 153 / 255.0f, 1.0f, 102 / 255.0f};
    context_->ClearRenderTargetView(targetView_, d);
    UsePair(BuiltinShader::Untextured, With(Identity()));
    for (size_t i = 0; i < std::size(kBlendCases); ++i) {
        SetViewport(float(i * 4), 0, 4, 4);
        SetBlend({1, kBlendCases[i].colour, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, kBlendCases[i].alpha, D3D11_BLEND_ZERO,
                  D3D11_BLEND_OP_ADD, 0xf});
        DrawVertices(Quad2D(-1, 1, 1, -1, 0.5f, Word(s)), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    }
    const testimage::Image image = ReadBack(target_);
    for (size_t i = 0; i < std::size(kBlendCases); ++i) {
        float expected[4];
        for (int c = 0; c < 4; ++c) expected[c] = s[c] * Factor(c == 3 ? kBlendCases[i].alpha : kBlendCases[i].colour, s, d, c);
        EXPECT_TRUE(Near(image.At(uint32_t(i * 4 + 1), 1), Word(expected), 2))
            << "factor " << kBlendCases[i].colour << ": " << std::hex << image.At(uint32_t(i * 4 + 1), 1) << " expected "
            << Word(expected);
    }
}

TEST_F(DeviceTest, EveryComparisonDecidesTheDepthTest) {
    context_->ClearDepthStencilView(depthView_, D3D11_CLEAR_DEPTH, 0.5f, 0);
    UsePair(BuiltinShader::Untextured, With(Identity()));
    const float depths[] = {0.25f, 0.5f, 0.75f};
    // Incoming depth against the stored 0.5: less, equal, greater.
    const bool passes[8][3] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, false},
                               {false, false, true},  {true, false, true},  {false, true, true},  {true, true, true}};
    for (UINT func = 1; func <= 8; ++func) {
        D3D11_DEPTH_STENCIL_DESC desc = {};
        desc.DepthEnable = 1;
        desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
        desc.DepthFunc = D3D11_COMPARISON_FUNC(func);
        ID3D11DepthStencilState* state = nullptr;
        ASSERT_EQ(device_->CreateDepthStencilState(&desc, &state), S_OK);
        context_->OMSetDepthStencilState(state, 0);
        state->Release();
        for (int k = 0; k < 3; ++k) {
            SetViewport(float((func - 1) * 4), float(k * 4), 4, 4);
            DrawVertices(Quad2D(-1, 1, 1, -1, depths[k], kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        }
    }
    const testimage::Image image = ReadBack(target_);
    for (UINT func = 1; func <= 8; ++func)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(image.At((func - 1) * 4 + 1, uint32_t(k * 4 + 1)), passes[func - 1][k] ? kWhite : 0xff000000u)
                << "comparison " << func << " at depth " << depths[k];
}

TEST_F(DeviceTest, EveryStencilOperationLeavesTheValueTheDeviceWould) {
    struct Case {
        D3D11_STENCIL_OP op;
        uint8_t start, expected;
    };
    // Saturating steps stop at the ends, wrapping ones go round; the reference is 3.
    const Case cases[] = {{D3D11_STENCIL_OP_KEEP, 5, 5},       {D3D11_STENCIL_OP_ZERO, 5, 0},
                          {D3D11_STENCIL_OP_REPLACE, 5, 3},    {D3D11_STENCIL_OP_INCR_SAT, 255, 255},
                          {D3D11_STENCIL_OP_DECR_SAT, 0, 0},   {D3D11_STENCIL_OP_INVERT, 5, 250},
                          {D3D11_STENCIL_OP_INCR, 255, 0},     {D3D11_STENCIL_OP_DECR, 0, 255}};
    UsePair(BuiltinShader::Untextured, With(Identity()));
    auto pass = [&](D3D11_STENCIL_OP op, D3D11_COMPARISON_FUNC func, UINT ref, uint8_t writeMask, uint32_t colour) {
        D3D11_DEPTH_STENCIL_DESC desc = {};
        desc.StencilEnable = 1;
        desc.StencilReadMask = 0xff;
        desc.StencilWriteMask = writeMask;
        desc.FrontFace = desc.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, op, func};
        ID3D11DepthStencilState* state = nullptr;
        ASSERT_EQ(device_->CreateDepthStencilState(&desc, &state), S_OK);
        context_->OMSetDepthStencilState(state, ref);
        state->Release();
        DrawVertices(Quad2D(-1, 1, 1, -1, 0.5f, colour), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    };
    // Colour writes only in the last pass, which draws where the stencil holds the expected value.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SetViewport(float(i * 4), 0, 4, 4);
        pass(D3D11_STENCIL_OP_REPLACE, D3D11_COMPARISON_ALWAYS, cases[i].start, 0xff, 0);
        pass(cases[i].op, D3D11_COMPARISON_ALWAYS, 3, 0xff, 0);
        pass(D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_EQUAL, cases[i].expected, 0, kWhite);
    }
    const testimage::Image image = ReadBack(target_);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(image.At(uint32_t(i * 4 + 1), 1), kWhite) << "stencil operation " << cases[i].op;
}

TEST_F(DeviceTest, AnInputLayoutNeedsAnElementForEveryShaderInput) {
    const BuiltinShaderSource& source = BuiltinShader_Source(BuiltinShader::Textured2D);
    const D3D11_INPUT_ELEMENT_DESC all[] = {
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0},
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, 0, 0},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 8, 0, 0},
    };
    ID3D11InputLayout* layout = nullptr;
    EXPECT_EQ(device_->CreateInputLayout(all, 2, source.vertex, std::strlen(source.vertex), &layout), E_INVALIDARG)
        << "no COLOR element";
    EXPECT_EQ(layout, nullptr);
    EXPECT_EQ(device_->CreateInputLayout(all, 3, source.vertex, std::strlen(source.vertex), &layout), S_OK);
    SafeRelease(layout);
    // Shader code of another device is refused, as no translation exists.
    const char compiled[] = "DXBC\x01\x02";
    ID3D11VertexShader* shader = nullptr;
    EXPECT_EQ(device_->CreateVertexShader(compiled, sizeof compiled, nullptr, &shader), E_INVALIDARG);
    EXPECT_EQ(device_->CreateInputLayout(all, 3, compiled, sizeof compiled, &layout), E_INVALIDARG);
}

}  // namespace
}  // namespace devicetest
