#include "DeviceFixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The device leaves out clears and draws whose pixels it can tell without making them. Each case
// is a frame drawn a few times over, as a game draws it, once with that on and once with every
// clear, draw and copy made as asked; what is read back must be the same both ways.
namespace devicetest {
namespace {

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0xff00ff00, kHalfBlue = 0x80ff0000;
constexpr float kClear[4] = {0, 0, 0, 0}, kBlue[4] = {0, 0, 1, 1}, kGrey[4] = {0.5f, 0.5f, 0.5f, 1};
constexpr int kFrames = 4;

// The cases' frames are lambdas beside the fixture: its helpers are public.
class LeftOutWorkTest : public DeviceTest {
public:
    using Surface = DrawnSurface;
    static constexpr float kSide = kSize;

    void SetUp() override {
        DeviceTest::SetUp();
        a = MakeSurface();
        b = MakeSurface();
        final = {target_, targetView_, nullptr};
    }
    void TearDown() override {
        DisplayDevice_SetLeaveOut(true);
        SafeRelease(maskShader_);
        SafeRelease(plain_);
        SafeRelease(placedLayout_);
        SafeRelease(placed_);
        ReleaseSurface(a);
        ReleaseSurface(b);
        DeviceTest::TearDown();
    }

    void Into(const Surface& s) { context_->OMSetRenderTargets(1, &s.target, nullptr); }
    void IntoBoth(const Surface& first, const Surface& second) {
        ID3D11RenderTargetView* const both[2] = {first.target, second.target};
        context_->OMSetRenderTargets(2, both, nullptr);
    }
    // A clear of the surface with whatever targets are bound left so.
    void ClearBound(const Surface& s, const float colour[4]) { context_->ClearRenderTargetView(s.target, colour); }
    void Clear(const Surface& s, const float colour[4]) {
        Into(s);
        ClearBound(s, colour);
    }
    // A batch tells the device the pixels its draw stays within: `limited` says so for the quad.
    void Solid(float x0, float y0, float x1, float y1, uint32_t colour, bool limited = false) {
        if (limited) context_->LimitNextDraw({int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)});
        UsePair(BuiltinShader::Untextured, With(PixelOrtho(kSize, kSize)));
        DrawVertices(Quad2D(x0, y0, x1, y1, 0.5f, colour), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    }
    // The surface drawn over (x0, y0)-(x1, y1) of the target bound, alpha-blended.
    void Draw(const Surface& from, float x0, float y0, float x1, float y1) {
        Blended();
        UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
        UseTexture(from.view);
        DrawVertices(Quad2D(x0, y0, x1, y1, 0.5f, 0xffffffff), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        ID3D11ShaderResourceView* none = nullptr;
        context_->PSSetShaderResources(0, 1, &none);
        Opaque();
    }
    // The surface laid over all of the target bound, replacing it: a copy made by a draw. At
    // `dx` across it is no longer a copy, and blended it is another picture; with a `reach` under
    // one it is the top left of the surface stretched over the target.
    void CopyOver(const Surface& from, float dx = 0, bool blended = false, float reach = 1) {
        if (blended) Blended();
        UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
        // The texel times the vertex colour, as the game's surfaces are drawn.
        if (!plain_) {
            const char* plain = BuiltinShader_Source(BuiltinShader::Textured2D).plainPixel;
            EXPECT_EQ(device_->CreatePixelShader(plain, std::strlen(plain), nullptr, &plain_), S_OK);
        }
        context_->PSSetShader(plain_, nullptr, 0);
        UseTexture(from.view);
        // Limited to its quad, as a batch tells the device.
        context_->LimitNextDraw({int32_t(dx), 0, int32_t(kSize + dx), int32_t(kSize)});
        std::vector<Vertex2D> quad = Quad2D(dx, 0, kSize + dx, kSize, 0.5f, 0xffffffff);
        for (Vertex2D& corner : quad) corner.u *= reach, corner.v *= reach;
        DrawVertices(quad, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        ID3D11ShaderResourceView* none = nullptr;
        context_->PSSetShaderResources(0, 1, &none);
        Opaque();
    }
    // A picture copied into b and back into a by draws, as a pass that moves nothing leaves it;
    // `between` runs once b holds it.
    // A picture stretched over all of b after b's clear, as a game's frame is laid over its window.
    void Stretch(int frame, bool blended) {
        Clear(a, kClear);
        Blended();
        Solid(float(4 + frame), 8, 24, 24, kHalfBlue);
        Solid(2, 20, 12, 30, kRed);
        Opaque();
        Clear(b, kBlue);
        CopyOver(a, 0, blended, 0.5f);
        Show(b);
    }
    void RoundTrip(int frame, const std::function<void()>& between = {}, float dx = 0, bool blended = false) {
        Clear(a, kClear);
        Blended();
        Solid(float(4 + frame), 8, 40, 40, kHalfBlue);
        Opaque();
        Clear(b, kClear);
        CopyOver(a);
        if (between) between();
        Clear(a, kClear);
        CopyOver(b, dx, blended);
        Show(a);
    }
    // The layer let through onto all of the final target where the mask holds something, its
    // colours premultiplied, as a splash is cut to the walls.
    void Masked(const Surface& layer, const Surface& mask) {
        Into(final);
        SetBlend({1, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE,
                  D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, 0xf});
        UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
        // A vertex stage placed as the game's are, so that the device can tell where the draw samples.
        if (!placed_) MakePlacedVertexStage(&placed_, &placedLayout_);
        context_->VSSetShader(placed_, nullptr, 0);
        context_->IASetInputLayout(placedLayout_);
        if (!maskShader_) {
            const std::string source =
                "#version 330 core\n"
                "#define ov_BaseTexture PSTexture0\n"
                "#define u_mask PSTexture1\n"
                "uniform sampler2D ov_BaseTexture;\n"
                "uniform sampler2D u_mask;\n"
                "in vec4 vColour;\n"
                "in vec2 vUv;\n"
                "out vec4 outColour;\n"
                "void main() {\n"
                "    float inside = texture(u_mask, vUv).a > 0.0 ? 1.0 : 0.0;\n"
                "    outColour = texture(ov_BaseTexture, vUv) * vColour * inside;\n"
                "}\n";
            EXPECT_EQ(device_->CreatePixelShader(source.data(), source.size(), nullptr, &maskShader_), S_OK);
        }
        context_->PSSetShader(maskShader_, nullptr, 0);
        UseTexture(layer.view);
        context_->PSSetShaderResources(1, 1, &mask.view);
        DrawVertices(Quad2D(0, 0, kSize, kSize, 0.5f, 0xffffffff), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        ID3D11ShaderResourceView* const none[2] = {};
        context_->PSSetShaderResources(0, 2, none);
        Opaque();
    }
    // The surface over the left part of the final target, which is grey, so that the picture read
    // back never is one colour.
    void Show(const Surface& s) {
        Clear(final, kGrey);
        Draw(s, 0, 0, 40, kSize);
    }
    void Copy(const Surface& to, const Surface& from) {
        context_->CopySubresourceRegion(to.texture, 0, 0, 0, 0, from.texture, 0, nullptr);
    }
    uint32_t PixelOf(const Surface& s, uint32_t x, uint32_t y) { return ReadBack(s.texture).At(x, y); }
    void Opaque() { SetBlend({0, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, 0xf}); }
    void Blended() {
        SetBlend({1, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE,
                  D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, 0xf});
    }

    // The frames of a case, each read back from the final target, then surfaces a and b as the last
    // frame left them.
    std::vector<testimage::Image> Run(const std::function<void(LeftOutWorkTest&, int)>& frame) {
        std::vector<testimage::Image> images;
        for (int i = 0; i < kFrames; ++i) {
            Opaque();
            frame(*this, i);
            images.push_back(ReadBack(target_));
        }
        images.push_back(ReadBack(a.texture));
        images.push_back(ReadBack(b.texture));
        return images;
    }

    Surface a, b, final;
    ID3D11PixelShader* maskShader_ = nullptr;
    ID3D11PixelShader* plain_ = nullptr;
    ID3D11VertexShader* placed_ = nullptr;
    ID3D11InputLayout* placedLayout_ = nullptr;
};

struct Case {
    const char* name;
    std::function<void(LeftOutWorkTest&, int)> frame;
};

const Case kCases[] = {
    {"a target cleared and not drawn",
     [](LeftOutWorkTest& t, int) {
         t.Clear(t.a, kBlue);
         t.Show(t.a);
     }},
    {"drawn after a clear",
     [](LeftOutWorkTest& t, int) {
         t.Clear(t.a, kClear);
         t.Solid(8, 8, 40, 40, kRed);
         t.Show(t.a);
     }},
    {"cleared twice to one colour, most of it drawn between",
     [](LeftOutWorkTest& t, int) {
         t.Clear(t.a, kClear);
         t.Solid(4, 4, 60, 60, kRed);
         t.Clear(t.a, kClear);
         t.Solid(16, 16, 24, 24, kGreen);
         t.Show(t.a);
     }},
    {"cleared twice to one colour, a corner drawn between",
     [](LeftOutWorkTest& t, int) {
         t.Clear(t.a, kBlue);
         t.Solid(4, 4, 12, 12, kRed);
         t.Clear(t.a, kBlue);
         t.Solid(16, 16, 24, 24, kGreen);
         t.Show(t.a);
     }},
    {"cleared twice to two colours",
     [](LeftOutWorkTest& t, int) {
         t.Clear(t.a, kClear);
         t.Solid(4, 4, 30, 30, kRed);
         t.Clear(t.a, kBlue);
         t.Show(t.a);
     }},
    {"partly drawn, half transparent, then drawn from",
     [](LeftOutWorkTest& t, int) {
         t.Clear(t.a, kClear);
         t.Blended();
         t.Solid(20, 30, 36, 44, kHalfBlue);
         t.Opaque();
         t.Show(t.a);
     }},
    {"a frame that changes every other time",
     [](LeftOutWorkTest& t, int i) {
         t.Clear(t.a, kClear);
         t.Solid(8, 8, 40, 40, i % 2 ? kGreen : kRed);
         t.Show(t.a);
     }},
    {"one surface drawn from another",
     [](LeftOutWorkTest& t, int) {
         t.Clear(t.a, kClear);
         t.Solid(8, 8, 40, 40, kRed);
         t.Clear(t.b, kBlue);
         t.Draw(t.a, 16, 16, 48, 48);
         t.Show(t.b);
     }},
    {"read back between its draws",
     [](LeftOutWorkTest& t, int) {
         t.Clear(t.a, kClear);
         t.Solid(8, 8, 40, 40, kRed);
         EXPECT_EQ(t.PixelOf(t.a, 10, 10), kRed);
         t.Into(t.a);
         t.Solid(30, 30, 50, 50, kGreen);
         t.Show(t.a);
     }},
    {"a layer let through a mask, partly drawn and then empty",
     [](LeftOutWorkTest& t, int i) {
         t.Clear(t.b, kClear);
         t.Solid(0, 0, 48, t.kSide, kGreen);
         t.Clear(t.a, kClear);
         if (i % 2 == 0) t.Solid(float(8 + i), 8, 56, 24, kRed, true);
         t.Clear(t.final, kGrey);
         t.Masked(t.a, t.b);
     }},
    {"cleared while bound beside another target, then drawn",
     [](LeftOutWorkTest& t, int) {
         t.IntoBoth(t.a, t.b);
         t.ClearBound(t.b, kGrey);
         t.ClearBound(t.a, kBlue);
         t.Into(t.a);
         t.Solid(8, 8, 40, 40, kRed);
         t.Show(t.a);
     }},
    {"copied whole after a clear, and after a draw",
     [](LeftOutWorkTest& t, int) {
         t.Clear(t.a, kBlue);
         t.Copy(t.b, t.a);
         t.Into(t.a);
         t.Solid(8, 8, 40, 40, kRed);
         t.Show(t.b);
         t.Copy(t.b, t.a);
     }},
    {"copied by draws to another and back", [](LeftOutWorkTest& t, int i) { t.RoundTrip(i); }},
    {"copied back after the other was drawn into",
     [](LeftOutWorkTest& t, int i) { t.RoundTrip(i, [&t] { t.Solid(30, 30, 50, 50, kGreen); }); }},
    {"copied back a pixel across", [](LeftOutWorkTest& t, int i) { t.RoundTrip(i, {}, 1); }},
    {"copied back blended", [](LeftOutWorkTest& t, int i) { t.RoundTrip(i, {}, 0, true); }},
    {"copied whole into another whose frames alternate, its draws kept and made later",
     [](LeftOutWorkTest& t, int i) {
         t.Clear(t.a, kClear);
         t.Solid(8, 8, 40, 40, i % 2 ? kGreen : kRed);
         t.Clear(t.b, kBlue);
         t.Blended();
         t.CopyOver(t.a, 0, true);
         t.Show(t.b);
     }},
    {"stretched over all of another after its clear", [](LeftOutWorkTest& t, int i) { t.Stretch(i, false); }},
    {"stretched and blended over another after its clear", [](LeftOutWorkTest& t, int i) { t.Stretch(i, true); }},
};

TEST_F(LeftOutWorkTest, EveryFrameReadsBackAsWithNothingLeftOut) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DisplayDevice_SetLeaveOut(false);
        const std::vector<testimage::Image> made = Run(c.frame);
        DisplayDevice_SetLeaveOut(true);
        const std::vector<testimage::Image> leftOut = Run(c.frame);
        ASSERT_EQ(made.size(), leftOut.size());
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(i < kFrames ? "frame " + std::to_string(i) : "surface " + std::string(1, char('a' + i - kFrames)));
            EXPECT_EQ(made[i].rgba, leftOut[i].rgba);
        }
        // Something was drawn: the surface shown over the grey left part of it unlike the rest.
        const testimage::Image& first = made[0];
        bool drawn = false;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) drawn |= first.At(x, y) != first.At(kSize - 1, 0);
        EXPECT_TRUE(drawn);
    }
}

// Of a picture copied to another surface and back by draws, only the copy back is left out: the
// surface it goes back to already holds it.
TEST_F(LeftOutWorkTest, ACopyBackOfWhatASurfaceHoldsIsLeftOut) {
    Opaque();
    RoundTrip(0);
    const DrawCounters before = DisplayDevice_GetDrawCounters();
    RoundTrip(1);
    const DrawCounters after = DisplayDevice_GetDrawCounters();
    EXPECT_EQ(after.draws - before.draws, 4u);
    EXPECT_EQ(after.made - before.made, 3u);
}

}  // namespace
}  // namespace devicetest
