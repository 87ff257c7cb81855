#include "DeviceFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>

// A frame that repeats the last one's passes exactly leaves every texture as it was, so the device
// may leave its clears and draws unmade. These tests draw a small chain of passes (one surface
// drawn twice in a frame, as a blur's two surfaces are) and hold that what is read back is always
// what making every draw would give.
namespace devicetest {
namespace {

constexpr uint32_t kRed = 0xff0000ff, kWhite = 0xffffffff, kYellow = 0xff00ffff;

// What one frame is drawn from; each field changes one thing a draw reads.
struct FrameInputs {
    float clearA[4] = {0.25f, 0, 0, 1};
    uint32_t quad = kRed;
    float ortho = 64;  // the first draw's pixel space: a constant buffer's bytes
    uint32_t tint = kWhite;  // the vertices of the pass that reads a surface drawn this frame
    float lastViewport = 64;  // the size of the last pass's viewport
    bool blend = false;
    D3D11_FILTER filter = D3D11_FILTER_MIN_MAG_MIP_POINT;  // the sampler of the pass that shrinks b
    bool quadDrawn = true;  // whether a holds more than its clear when b is drawn from it
};

class UnchangedFramesTest : public DeviceTest {
protected:
    using Surface = DrawnSurface;

    void SetUp() override {
        DeviceTest::SetUp();
        a_ = MakeSurface();
        b_ = MakeSurface();
        final_ = {target_, targetView_, MakeView(target_)};
        // A window's buffer takes the frame by a copy, as the swap chain's does.
        window_ = MakeTexture(kSize, kSize, DXGI_FORMAT_B8G8R8A8_UNORM, nullptr, D3D11_BIND_RENDER_TARGET);
    }
    void TearDown() override {
        for (auto& [empty, shader] : outlines_) SafeRelease(shader);
        for (auto& [reach, shader] : reached_.outlines) SafeRelease(shader);
        SafeRelease(reached_.vs);
        SafeRelease(reached_.layout);
        SafeRelease(reached_.constants);
        ReleaseSurface(a_);
        ReleaseSurface(b_);
        SafeRelease(window_);
        DeviceTest::TearDown();
    }

    void Into(const Surface& s, const float colour[4]) {
        context_->OMSetRenderTargets(1, &s.target, depthView_);
        context_->ClearRenderTargetView(s.target, colour);
    }
    void Solid(float x0, float y0, float x1, float y1, uint32_t colour, float ortho = kSize) {
        UsePair(BuiltinShader::Untextured, With(PixelOrtho(ortho, ortho)));
        DrawVertices(Quad2D(x0, y0, x1, y1, 0.5f, colour), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    }
    void Textured(const Surface& from, float x0, float y0, float x1, float y1, uint32_t tint,
                  D3D11_FILTER filter = D3D11_FILTER_MIN_MAG_MIP_POINT) {
        UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
        UseTexture(from.view, filter);
        DrawVertices(Quad2D(x0, y0, x1, y1, 0.5f, tint), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        ID3D11ShaderResourceView* none = nullptr;
        context_->PSSetShaderResources(0, 1, &none);
    }
    void Opaque() { SetBlend({0, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, 0xf}); }

    static constexpr uint64_t kDrawsPerFrame = 5;
    // Surface a twice, b once between, then the fixture's target from a, copied to the window's
    // buffer; reads that back.
    testimage::Image Frame(const FrameInputs& in) {
        const float black[4] = {0, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
        Opaque();
        Into(a_, in.clearA);
        if (in.quadDrawn) Solid(8, 8, 40, 40, in.quad, in.ortho);
        Into(b_, black);
        Textured(a_, 0, 0, kSize, kSize, kWhite);
        Solid(48, 0, 64, 16, kYellow);
        Into(a_, blue);
        if (in.blend)
            SetBlend({1, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE,
                      D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, 0xf});
        Textured(b_, 13, 13, kSize, kSize, in.tint, in.filter);  // shrunk unevenly: filters differ
        Opaque();
        Into(final_, black);
        SetViewport(0, 0, in.lastViewport, in.lastViewport);
        Textured(a_, 0, 0, kSize, kSize, kWhite);
        SetViewport(0, 0, kSize, kSize);
        context_->CopySubresourceRegion(window_, 0, 0, 0, 0, target_, 0, nullptr);
        return ReadBack(window_);
    }
    // The frame with every draw made as it comes: vertices sent through mapped buffers are not
    // kept, so nothing is left out.
    testimage::Image MadeFrame(const FrameInputs& in) {
        DisplayDevice_SetVertexUpload(VertexUpload::MapBuffer);
        ResetVertexBuffer();
        testimage::Image image = Frame(in);
        DisplayDevice_SetVertexUpload(VertexUpload::CpuShadow);
        ResetVertexBuffer();
        return image;
    }
    // Makes what every texture of the chain holds unknown, as an upload over it does.
    void Scribble() {
        const std::vector<uint32_t> noise(kSize * kSize, 0xff123456);
        for (ID3D11Texture2D* texture : {a_.texture, b_.texture, target_, window_})
            context_->UpdateSubresource(texture, 0, nullptr, noise.data(), kSize * 4, 0);
    }
    static uint64_t Made() { return DisplayDevice_GetDrawCounters().made; }
    // Draws are kept only for textures whose runs of draws repeat: a few frames show it.
    void Settle(const FrameInputs& in) {
        for (int i = 0; i < 3; ++i) Frame(in);
    }

    // How surface b is drawn over the final target: through a shader that looks at each texel's
    // neighbours, as an outline does, which writes `empty` where it sees nothing; blended or not.
    struct Outline {
        const char* empty;
        bool blend;
    };
    // The final target with a red square, then surface b drawn over all of it as `outline` says,
    // `layer` having made b first. Read back.
    testimage::Image OutlinedFrame(const Outline& outline, const std::function<void()>& layer) {
        const float black[4] = {0, 0, 0, 1};
        Opaque();
        Into(final_, black);
        Solid(8, 8, 56, 56, kRed);
        layer();
        context_->OMSetRenderTargets(1, &final_.target, depthView_);
        if (outline.blend)
            SetBlend({1, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, D3D11_BLEND_SRC_ALPHA,
                      D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, 0xf});
        UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
        ID3D11PixelShader*& shader = outlines_[outline.empty];
        if (!shader) {
            const std::string source = std::string(
                "#version 330 core\n"
                "uniform sampler2D PSTexture0;\n"
                "in vec4 vColour;\n"
                "in vec2 vUv;\n"
                "out vec4 outColour;\n"
                "void main() {\n"
                "    vec4 base = texture(PSTexture0, vUv);\n"
                "    float near = 0.0;\n"
                "    for (int dx = -1; dx <= 1; ++dx)\n"
                "        for (int dy = -1; dy <= 1; ++dy)\n"
                "            near = max(near, texture(PSTexture0, vUv + vec2(dx, dy) / 64.0).a);\n"
                "    vec4 outline = ") + outline.empty + ";\n"
                "    outColour = mix(outline, base, base.a) * vColour;\n"
                "}\n";
            EXPECT_EQ(device_->CreatePixelShader(source.data(), source.size(), nullptr, &shader), S_OK);
        }
        context_->PSSetShader(shader, nullptr, 0);
        UseTexture(b_.view, D3D11_FILTER_MIN_MAG_MIP_LINEAR);
        std::vector<Vertex2D> quad = Quad2D(0, 0, kSize, kSize, 0.5f, kWhite);
        if (!outline.blend) quad[3].colour = kYellow;  // colours that differ between the corners
        DrawVertices(quad, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        ID3D11ShaderResourceView* none = nullptr;
        context_->PSSetShaderResources(0, 1, &none);
        Opaque();
        return ReadBack(target_);
    }

    // How a layer holding a yellow square is drawn over the final target through an outline that
    // looks `reach` steps of `step` texels each way, its step a float of its constant buffer and
    // its vertices placed by a matrix, as the game's outline pass is.
    struct Reached {
        D3D11_RECT content;  // the square in the layer
        float x0, y0, x1, y1;  // where the layer lands on the target
        bool flipped;  // the layer's coordinates run right to left
        float step;
        int reach;
        D3D11_TEXTURE_ADDRESS_MODE address;
        D3D11_PRIMITIVE_TOPOLOGY topology;
        D3D11_RECT other;  // a second square far from the first, when not empty
    };
    // The final target after the pass, with what the device knows of the pixels the pass changed.
    testimage::Image ReachedFrame(const Reached& r, KnownPixels* changed) {
        const float clear[4] = {0, 0, 0, 0}, backdrop[4] = {0.2f, 0.3f, 0.4f, 1};
        Opaque();
        Into(b_, clear);
        context_->LimitNextDraw(r.content);  // as a batch bounds its draws
        Solid(float(r.content.left), float(r.content.top), float(r.content.right), float(r.content.bottom), kYellow);
        if (r.other.right > r.other.left) {
            context_->LimitNextDraw(r.other);
            Solid(float(r.other.left), float(r.other.top), float(r.other.right), float(r.other.bottom), kYellow);
        }
        Into(final_, backdrop);
        SetBlend({1, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, D3D11_BLEND_SRC_ALPHA,
                  D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, 0xf});
        UsePair(BuiltinShader::Textured2D, With(PixelOrtho(kSize, kSize)));
        if (!reached_.vs) {
            MakePlacedVertexStage(&reached_.vs, &reached_.layout);
            const D3D11_BUFFER_DESC desc = {16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
            EXPECT_EQ(device_->CreateBuffer(&desc, nullptr, &reached_.constants), S_OK);
        }
        ID3D11PixelShader*& shader = reached_.outlines[r.reach];
        if (!shader) {
            const std::string reach = std::to_string(r.reach);
            const std::string source =
                "#version 330 core\n"
                "#define ov_BaseTexture PSTexture0\n"
                "layout(std140) uniform PSConstants0 { float pixelW; float pixelH; };\n"
                "uniform sampler2D ov_BaseTexture;\n"
                "in vec4 vColour;\n"
                "in vec2 vUv;\n"
                "out vec4 outColour;\n"
                "void main() {\n"
                "    vec4 base = texture(ov_BaseTexture, vUv);\n"
                "    float near = 0.0;\n"
                "    for (int dx = -" + reach + "; dx <= " + reach + "; ++dx) {\n"
                "        for (int dy = -" + reach + "; dy < " + std::to_string(r.reach + 1) + "; dy++) {\n"
                "            near = max(near, texture(ov_BaseTexture, vUv + vec2(float(dx) * pixelW, float(dy) * pixelH)).a);\n"
                "        }\n"
                "    }\n"
                "    outColour = mix(vec4(0.05, 0.05, 0.08, near), base, base.a) * vColour;\n"
                "}\n";
            EXPECT_EQ(device_->CreatePixelShader(source.data(), source.size(), nullptr, &shader), S_OK);
        }
        const float steps[4] = {r.step / kSize, r.step / kSize, 0, 0};
        context_->UpdateSubresource(reached_.constants, 0, nullptr, steps, 0, 0);
        context_->VSSetShader(reached_.vs, nullptr, 0);
        context_->IASetInputLayout(reached_.layout);
        context_->PSSetShader(shader, nullptr, 0);
        context_->PSSetConstantBuffers(0, 1, &reached_.constants);
        D3D11_SAMPLER_DESC desc = {};
        desc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        desc.AddressU = desc.AddressV = desc.AddressW = r.address;
        desc.MaxLOD = 1000;
        ID3D11SamplerState* sampler = nullptr;
        EXPECT_EQ(device_->CreateSamplerState(&desc, &sampler), S_OK);
        context_->PSSetShaderResources(0, 1, &b_.view);
        context_->PSSetSamplers(0, 1, &sampler);
        SafeRelease(sampler);
        std::vector<Vertex2D> quad = Quad2D(r.x0, r.y0, r.x1, r.y1, 0.5f, kWhite);
        if (r.flipped)
            for (Vertex2D& v : quad) v.u = 1 - v.u;
        if (r.topology == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST) quad = {quad[0], quad[1], quad[2], quad[2], quad[1], quad[3]};
        DrawVertices(quad, r.topology);
        ID3D11ShaderResourceView* none = nullptr;
        context_->PSSetShaderResources(0, 1, &none);
        Opaque();
        EXPECT_TRUE(DisplayDevice_KnownPixels(context_, target_, changed));
        return ReadBack(target_);
    }

    Surface a_, b_, final_;
    ID3D11Texture2D* window_ = nullptr;
    std::map<std::string, ID3D11PixelShader*> outlines_;
    struct {
        ID3D11VertexShader* vs = nullptr;
        ID3D11InputLayout* layout = nullptr;
        ID3D11Buffer* constants = nullptr;
        std::map<int, ID3D11PixelShader*> outlines;
    } reached_;
};

TEST_F(UnchangedFramesTest, ARepeatedFrameMakesNoDrawAndReadsTheSame) {
    // Also with surface a only cleared when b is drawn from it, and then cleared to that colour
    // again before b is drawn into it: a view left empty that the next pass reads.
    FrameInputs cleared;
    cleared.quadDrawn = false;
    const float blue[4] = {0, 0, 1, 1};
    std::copy(blue, blue + 4, cleared.clearA);
    for (const FrameInputs& in : {FrameInputs{}, cleared}) {
        SCOPED_TRACE(in.quadDrawn ? "drawn" : "only cleared");
        const testimage::Image first = MadeFrame(in);
        EXPECT_TRUE(testimage::Matches(Frame(in), first, {}, "first_kept_frame"));
        Settle(in);
        uint64_t before = Made();
        EXPECT_TRUE(testimage::Matches(Frame(in), first, {}, "second_frame"));
        EXPECT_EQ(Made() - before, 0u);
        EXPECT_TRUE(testimage::Matches(Frame(in), first, {}, "third_frame"));
        EXPECT_EQ(Made() - before, 0u);

        // Pixels written outside the frame's draws are drawn over again.
        Scribble();
        before = Made();
        EXPECT_TRUE(testimage::Matches(Frame(in), first, {}, "after_an_upload"));
        EXPECT_EQ(Made() - before, kDrawsPerFrame - (in.quadDrawn ? 0 : 1));
    }
}

// Each change of what a draw reads gives the frame that making every draw from scratch gives.
TEST_F(UnchangedFramesTest, EachChangeOfWhatADrawReadsIsDrawn) {
    const std::pair<const char*, std::function<void(FrameInputs&)>> cases[] = {
        {"clear_colour", [](FrameInputs& in) { in.clearA[1] = 0.5f; }},
        {"vertex_colour", [](FrameInputs& in) { in.quad = kWhite; }},
        {"constant_bytes", [](FrameInputs& in) { in.ortho = 48; }},
        {"tint_of_a_pass_reading_this_frame", [](FrameInputs& in) { in.tint = 0xff808080; }},
        {"viewport", [](FrameInputs& in) { in.lastViewport = 40; }},
        {"sampler_filter", [](FrameInputs& in) { in.filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR; }},
        {"blend_state", [](FrameInputs& in) {
             in.blend = true;
             in.tint = 0x80ffffff;
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        const FrameInputs base;
        const testimage::Image before = Frame(base);
        Settle(base);
        FrameInputs changed = base;
        change(changed);
        const testimage::Image kept = Frame(changed);
        EXPECT_TRUE(testimage::Matches(kept, MadeFrame(changed), {}, name));
        EXPECT_FALSE(testimage::Matches(kept, before, {}, std::string(name) + "_unchanged"));
    }
}

// A draw that samples only surfaces known to hold transparent black everywhere runs its shader
// with the samples made constant: each frame gives what sampling the surface gives.
TEST_F(UnchangedFramesTest, ADrawFromASurfaceKnownTransparentGivesWhatSamplingItGives) {
    const float clear[4] = {0, 0, 0, 0}, grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const auto into = [this](const float colour[4]) {
        Opaque();
        Into(b_, colour);
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"cleared_not_drawn", [&] { into(clear); }},
        {"drawn_after_a_clear", [&] {
             into(clear);
             Solid(20, 20, 30, 30, kYellow);
         }},
        {"cleared_twice", [&] {
             into(clear);
             Solid(20, 20, 30, 30, kYellow);
             into(clear);
         }},
        {"partly_drawn", [&] {
             into(clear);
             context_->LimitNextDraw({0, 0, 32, 64});
             Solid(20, 20, 44, 44, kYellow);
         }},
        {"drawn_wholly_outside", [&] {
             into(clear);
             context_->LimitNextDraw({-20, -20, -4, -4});  // as a batch draw bounds one off the target
             Solid(-20, -20, -4, -4, kYellow);
         }},
        {"read_back", [&] {
             into(clear);
             ReadBack(b_.texture);
         }},
        {"cleared_to_a_colour", [&] { into(grey); }},
        {"uploaded_after_a_clear", [&] {
             into(clear);
             const std::vector<uint32_t> none(kSize * kSize, 0);
             context_->UpdateSubresource(b_.texture, 0, nullptr, none.data(), kSize * 4, 0);
         }},
    };
    // Seeing nothing, the first outline writes a colour the blend shows; the second one of alpha
    // 0, which blending keeps out of the target and which drawn unblended replaces it.
    const std::pair<const char*, Outline> outlines[] = {
        {"shown", {"vec4(0.25, 0.5, 0.75, 0.25 + 0.5 * near)", true}},
        {"clear", {"vec4(0.05, 0.05, 0.08, near)", true}},
        {"clear_unblended", {"vec4(0.05, 0.05, 0.08, near)", false}},
    };
    for (const auto& [kind, outline] : outlines) {
        for (const auto& [name, layer] : cases) {
            const std::string label = std::string(kind) + "_" + name;
            SCOPED_TRACE(label);
            DisplayDevice_SetZeroSampling(false);
            const testimage::Image sampled = OutlinedFrame(outline, layer);
            DisplayDevice_SetZeroSampling(true);
            EXPECT_TRUE(testimage::Matches(OutlinedFrame(outline, layer), sampled, {}, "outlined_" + label));
            EXPECT_TRUE(testimage::Matches(OutlinedFrame(outline, layer), sampled, {}, "outlined_again_" + label));
        }
    }
}

// A pass over a layer that holds something in one place changes only the pixels whose samples
// can reach it, and those exactly as drawing all of it does.
TEST_F(UnchangedFramesTest, APassOverALayerHeldInOnePlaceGivesWhatSamplingItAllGives) {
    constexpr auto kStrip = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, kList = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    constexpr auto kClamp = D3D11_TEXTURE_ADDRESS_CLAMP;
    const float n = kSize;
    struct Case {
        const char* name;
        Reached pass;
        bool bounded;
    };
    const Case cases[] = {
        // First, and so before the same pass over all of the target: the target's middle lies
        // outside the layer, and what the pass does is told at a pixel of the layer.
        {"off_the_middle", {{20, 20, 30, 30}, 0, 0, 24, 24, false, 1, 1, kClamp, kStrip, {}}, true},
        {"middle", {{20, 20, 30, 30}, 0, 0, n, n, false, 1, 1, kClamp, kStrip, {}}, true},
        {"three_texels_twice", {{20, 20, 30, 30}, 0, 0, n, n, false, 3, 2, kClamp, kStrip, {}}, true},
        {"at_the_first_corner", {{0, 0, 6, 6}, 0, 0, n, n, false, 1, 1, kClamp, kStrip, {}}, true},
        {"at_the_last_corner", {{58, 58, 64, 64}, 0, 0, n, n, false, 1, 1, kClamp, kStrip, {}}, true},
        {"shrunk_and_moved", {{20, 20, 30, 30}, 10, 30, 42, 62, false, 1, 1, kClamp, kStrip, {}}, true},
        {"mirrored", {{4, 20, 14, 30}, 0, 0, n, n, true, 1, 1, kClamp, kStrip, {}}, true},
        {"larger_than_the_target", {{20, 20, 30, 30}, -32, -16, 96, 80, false, 1, 1, kClamp, kStrip, {}}, true},
        {"triangle_list", {{46, 40, 56, 50}, 0, 0, n, n, false, 1, 1, kClamp, kList, {}}, true},  // in the second triangle
        // Far apart, the two are reached each on its own: what lies between is not drawn.
        {"two_apart", {{4, 4, 10, 10}, 0, 0, n, n, false, 1, 1, kClamp, kStrip, {50, 48, 60, 58}}, true},
        // Repeating brings the far edge's content next to the near edge: drawn whole.
        {"repeating", {{0, 20, 6, 30}, 0, 0, n, n, false, 1, 1, D3D11_TEXTURE_ADDRESS_WRAP, kStrip, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnownPixels all{}, changed{};
        DisplayDevice_SetZeroSampling(false);
        const testimage::Image whole = ReachedFrame(c.pass, &all);
        DisplayDevice_SetZeroSampling(true);
        EXPECT_TRUE(testimage::Matches(ReachedFrame(c.pass, &changed), whole, {}, std::string("reached_") + c.name));
        const auto area = [](const D3D11_RECT& r) { return (r.right - r.left) * (r.bottom - r.top); };
        int parts = 0;
        for (UINT i = 0; i < changed.partCount; ++i) parts += area(changed.parts[i]);
        EXPECT_EQ(area(all.changed), int(kSize * kSize));
        if (c.bounded) EXPECT_LT(parts, area(all.changed) / 2) << changed.changed.left << "," << changed.changed.top << " " << changed.changed.right << "," << changed.changed.bottom;
        else EXPECT_EQ(area(changed.changed), area(all.changed));
    }
}

// A kept draw reads its textures as they were when it was asked for, whatever is done to them
// before the draw's target is read.
TEST_F(UnchangedFramesTest, AKeptDrawReadsWhatItsTexturesHeldWhenItWasAsked) {
    const float black[4] = {0, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    const FrameInputs in;
    Settle(in);
    Into(a_, green);  // a holds green, b is drawn from it and not read yet
    Opaque();
    Into(b_, black);
    Textured(a_, 0, 0, kSize, kSize, kWhite);
    const std::vector<uint32_t> whites(kSize * kSize, kWhite);
    context_->UpdateSubresource(a_.texture, 0, nullptr, whites.data(), kSize * 4, 0);
    testimage::Image greens{kSize, kSize, std::vector<uint8_t>(size_t(kSize) * kSize * 4)};
    for (size_t i = 0; i < greens.rgba.size(); i += 4) std::memcpy(&greens.rgba[i], "\x00\xff\x00\xff", 4);
    EXPECT_TRUE(testimage::Matches(ReadBack(b_.texture), greens, {}, "source_uploaded_after"));

    Into(b_, black);
    Textured(a_, 0, 0, kSize, kSize, kWhite);  // b from the white a
    Into(a_, green);
    Solid(0, 0, 8, 8, kRed);
    testimage::Image white{kSize, kSize, std::vector<uint8_t>(size_t(kSize) * kSize * 4, 0xff)};
    EXPECT_TRUE(testimage::Matches(ReadBack(b_.texture), white, {}, "redrawn_source"));
}

// Draws kept for a target are bounded; a target that goes with draws kept for it lets them go.
TEST_F(UnchangedFramesTest, ManyDrawsAndATargetThatGoesAreHandled) {
    const float black[4] = {0, 0, 0, 1};
    Settle(FrameInputs{});
    Opaque();
    Into(final_, black);
    const uint64_t before = Made();
    for (int i = 0; i < 5000; ++i) Solid(float(i % 64), 0, float(i % 64 + 1), 64, i % 2 ? kWhite : kRed);
    const testimage::Image many = ReadBack(target_);
    EXPECT_EQ(Made() - before, 5000u);
    for (uint32_t x = 0; x < kSize; ++x) {
        uint32_t pixel;  // the last draw over column x is odd when x is
        std::memcpy(&pixel, &many.rgba[(size_t(32) * kSize + x) * 4], 4);
        EXPECT_EQ(pixel, x % 2 ? kWhite : kRed) << "column " << x;
    }

    Surface gone;
    gone.texture = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr, D3D11_BIND_RENDER_TARGET);
    ASSERT_EQ(device_->CreateRenderTargetView(gone.texture, nullptr, &gone.target), S_OK);
    for (int i = 0; i < 3; ++i) {  // the third run of draws repeats the second and is kept
        Into(gone, black);
        Solid(0, 0, 8, 8, kRed);
    }
    context_->OMSetRenderTargets(1, &targetView_, depthView_);
    SafeRelease(gone.target);
    SafeRelease(gone.texture);
    EXPECT_TRUE(testimage::Matches(ReadBack(target_), many, {}, "untouched"));
}

}  // namespace
}  // namespace devicetest
