#include "DeviceFixture.h"

#include <cstring>

namespace devicetest {
namespace {

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0xff00ff00, kBlue = 0xffff0000, kWhite = 0xffffffff;

testimage::Image Filled(uint32_t width, uint32_t height, uint32_t colour) {
    testimage::Image image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (size_t i = 0; i < image.rgba.size(); i += 4) std::memcpy(&image.rgba[i], &colour, 4);
    return image;
}

// Row-vector orthographic projection of a w x h pixel space with y down onto clip space.
std::array<float, 16> PixelOrtho(float w, float h) {
    return {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
}

Constants With(const std::array<float, 16>& wvp) {
    Constants c;
    const auto identity = Identity();
    std::copy(identity.begin(), identity.end(), c.matrices.begin());
    std::copy(identity.begin(), identity.end(), c.matrices.begin() + 16);
    std::copy(wvp.begin(), wvp.end(), c.matrices.begin() + 32);
    return c;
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

}  // namespace
}  // namespace devicetest
