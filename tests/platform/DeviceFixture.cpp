/*
 * Gives device tests an offscreen window, a D3D11-style device that takes GLSL source, and helpers
 * to draw and read pixels back. SetUp brings up video, window and device in that order, and
 * TearDown undoes them in reverse. A test typically calls UsePair, perhaps UseTexture, then
 * DrawVertices, and compares what ReadBack returns. Shaders, constant buffers and the vertex
 * buffer are made on first use and kept in the fixture until ReleaseDevice, after which
 * CreateDevice can start afresh within the same test.
 */
#include "DeviceFixture.h"

#include "platform/window/GameWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace devicetest {

// Copies the bits without converting the value, because the shader reads the register as a float:
// 1.0f is stored as 0x3F800000, not as 1.
void SetFloat(int32_t* word, float value) { std::memcpy(word, &value, 4); }

std::array<float, 16> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// x becomes 2x/w - 1 and y becomes 1 - 2y/h, so with w = h = 64 pixel (0, 0) lands on (-1, 1) and
// (64, 64) on (1, -1). Depth passes through unchanged. Neither size may be 0.
std::array<float, 16> PixelOrtho(float w, float h) { return {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}; }

Constants With(const std::array<float, 16>& wvp) {
    // The registers not set here stay zero, which leaves lighting, fog and the alpha test off.
    Constants c;
    const auto identity = Identity();
    std::copy(identity.begin(), identity.end(), c.matrices.begin());
    std::copy(identity.begin(), identity.end(), c.matrices.begin() + 16);
    std::copy(wvp.begin(), wvp.end(), c.matrices.begin() + 32);
    return c;
}

void DeviceTest::SetUp() {
    // The last argument of 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // A failed ASSERT here skips the test body but still runs TearDown, so TearDown has to cope
    // with members that are still null.
    ASSERT_TRUE(Video_Start(true));
    ASSERT_TRUE(GameWindow_Create({0, 0, int32_t(kSize), int32_t(kSize), false, WindowMode::Windowed}));
    DisplayDevice_SetDebugChecks(true);
    CreateDevice();
}

void DeviceTest::TearDown() {
    // The device goes while its window still exists. The overrides after it are not part of the
    // device, so they are put back here to keep one test's faked failure out of the next.
    ReleaseDevice();
    DisplayDevice_InjectLoss(S_OK, S_OK);
    DisplayDevice_FailCreation(S_OK);
    DisplayDevice_GrantFeatureLevel(D3D_FEATURE_LEVEL(0));
    GameWindow_Destroy();
    Video_Stop();
}

// Overwrites the member pointers without releasing them, so a test that makes a second device must
// call ReleaseDevice first.
void DeviceTest::CreateDevice() {
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
    D3D_FEATURE_LEVEL granted{};
    ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, 2,
                                D3D11_SDK_VERSION, &device_, &granted, &context_),
              S_OK);
    target_ = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr,
                          D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    ASSERT_EQ(device_->CreateRenderTargetView(target_, nullptr, &targetView_), S_OK);
    depth_ = MakeTexture(kSize, kSize, DXGI_FORMAT_D24_UNORM_S8_UINT, nullptr, D3D11_BIND_DEPTH_STENCIL);
    ASSERT_EQ(device_->CreateDepthStencilView(depth_, nullptr, &depthView_), S_OK);
    context_->OMSetRenderTargets(1, &targetView_, depthView_);
    SetViewport(0, 0, kSize, kSize);
    // No depth test unless a test asks for one.
    D3D11_DEPTH_STENCIL_DESC depth = {};
    // Zero is not a valid comparison, so the function is set even though DepthEnable stays 0.
    depth.DepthFunc = D3D11_COMPARISON_ALWAYS;
    ID3D11DepthStencilState* state = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilState(&depth, &state), S_OK);
    context_->OMSetDepthStencilState(state, 0);
    // A bound state is kept alive by the context's own reference, so the local one can go at once.
    state->Release();
    // No culling, so a quad draws whichever way it winds. Depth clipping is on and the scissor
    // test is off.
    D3D11_RASTERIZER_DESC raster = {D3D11_FILL_SOLID, D3D11_CULL_NONE, 0, 0, 0, 0, 1, 0, 0, 0};
    ID3D11RasterizerState* rs = nullptr;
    ASSERT_EQ(device_->CreateRasterizerState(&raster, &rs), S_OK);
    context_->RSSetState(rs);
    rs->Release();
    const float black[4] = {0, 0, 0, 1};
    context_->ClearRenderTargetView(targetView_, black);
    context_->ClearDepthStencilView(depthView_, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    used_ = 0;
}

// Releases what was made from the device before the context and the device itself. The pointers
// must end up null, since UsePair and DrawVertices take null as the sign to create again, and
// TearDown may run this a second time.
void DeviceTest::ReleaseDevice() {
    for (Pair& pair : pairs_) {
        SafeRelease(pair.vs);
        SafeRelease(pair.ps);
        SafeRelease(pair.layout);
    }
    for (auto*& buffer : constants_) SafeRelease(buffer);
    SafeRelease(vertices_);
    for (DeviceObject* object : held_) object->Release();
    // Emptied so that a second call does not release the same views again.
    held_.clear();
    SafeRelease(targetView_);
    SafeRelease(target_);
    SafeRelease(depthView_);
    SafeRelease(depth_);
    SafeRelease(context_);
    SafeRelease(device_);
}

// The caller owns the result, which is null after a failed creation. Failures are recorded with
// EXPECT because ASSERT cannot be used in a function that returns a value.
ID3D11Texture2D* DeviceTest::MakeTexture(UINT width, UINT height, DXGI_FORMAT format, const void* pixels, UINT bind,
                                         UINT samples) {
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc = {samples, 0};
    desc.BindFlags = bind;
    // Bytes per texel, used for the row pitch of tightly packed input: 2 texels of
    // R16G16B16A16_FLOAT make 16. A format that is not 4 bytes wide needs its own case when pixels
    // are passed.
    UINT bytes = 4;
    switch (format) {
    case DXGI_FORMAT_B4G4R4A4_UNORM:
    case DXGI_FORMAT_R16_FLOAT: bytes = 2; break;
    case DXGI_FORMAT_R16G16B16A16_FLOAT: bytes = 8; break;
    case DXGI_FORMAT_R32G32B32A32_FLOAT: bytes = 16; break;
    default: break;
    }
    const D3D11_SUBRESOURCE_DATA data = {pixels, width * bytes, 0};
    ID3D11Texture2D* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture2D(&desc, pixels ? &data : nullptr, &texture), S_OK);
    return texture;
}

ID3D11ShaderResourceView* DeviceTest::MakeView(ID3D11Texture2D* texture) {
    ID3D11ShaderResourceView* view = nullptr;
    EXPECT_EQ(device_->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    // The fixture owns the view from here on, so callers must not release it.
    if (view) held_.push_back(view);
    return view;
}

DrawnSurface DeviceTest::MakeSurface() {
    DrawnSurface s;
    s.texture = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr,
                            D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    EXPECT_EQ(device_->CreateRenderTargetView(s.texture, nullptr, &s.target), S_OK);
    s.view = MakeView(s.texture);
    return s;
}

// Leaves surface.view alone, as held_ owns it until ReleaseDevice.
void DeviceTest::ReleaseSurface(DrawnSurface& surface) {
    SafeRelease(surface.target);
    SafeRelease(surface.texture);
}

std::vector<uint8_t> DeviceTest::ReadBytes(ID3D11Texture2D* texture) {
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    // A staging texture can be mapped for reading but may not have bind flags, so both change
    // together while size and format stay those of the source.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    EXPECT_EQ(device_->CreateTexture2D(&desc, nullptr, &staging), S_OK);
    if (!staging) return {};
    context_->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped;
    EXPECT_EQ(context_->Map(staging, 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    const auto* bytes = static_cast<const uint8_t*>(mapped.pData);
    // Copied out before Unmap, which ends the life of pData. The length follows the mapped row
    // pitch, so any padding between rows would be included.
    std::vector<uint8_t> out(bytes, bytes + size_t(mapped.RowPitch) * desc.Height);
    context_->Unmap(staging, 0);
    staging->Release();
    return out;
}

testimage::Image DeviceTest::ReadBack(ID3D11Texture2D* texture) {
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    return {desc.Width, desc.Height, ReadBytes(texture)};
}

void DeviceTest::UsePair(BuiltinShader which, const Constants& constants) {
    Pair& pair = pairs_[size_t(which)];
    const BuiltinShaderSource& source = BuiltinShader_Source(which);
    // Shaders and layout are built once per pair and device, with vs as the marker for all three.
    // The constants below are uploaded on every call.
    if (!pair.vs) {
        ASSERT_EQ(device_->CreateVertexShader(source.vertex, std::strlen(source.vertex), nullptr, &pair.vs), S_OK);
        ASSERT_EQ(device_->CreatePixelShader(source.pixel, std::strlen(source.pixel), nullptr, &pair.ps), S_OK);
        // The offsets mirror Vertex2D (24 bytes) here and Vertex3D (36 bytes) below, and must
        // change with them.
        static const D3D11_INPUT_ELEMENT_DESC k2D[] = {
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0},
            {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 8, 0, 0},
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, 0, 0},
        };
        static const D3D11_INPUT_ELEMENT_DESC k3D[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0},
            {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, 0, 0},
            {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 24, 0, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 28, 0, 0},
        };
        const bool flat = which == BuiltinShader::Textured2D || which == BuiltinShader::Untextured;
        ASSERT_EQ(device_->CreateInputLayout(flat ? k2D : k3D, flat ? 3 : 4, source.vertex, std::strlen(source.vertex),
                                             &pair.layout),
                  S_OK);
    }
    // Byte sizes of the four Constants arrays, such as 48 floats * 4 = 192. They must follow any
    // change there, because the upload reads this many bytes from each array.
    const UINT sizes[] = {192, 16, 528, 32};
    const void* bytes[] = {constants.matrices.data(), constants.vertexMaterial.data(), constants.lights.data(),
                           constants.pixelMaterial.data()};
    for (size_t i = 0; i < 4; ++i) {
        if (!constants_[i]) {
            const D3D11_BUFFER_DESC desc = {sizes[i], D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
            ASSERT_EQ(device_->CreateBuffer(&desc, nullptr, &constants_[i]), S_OK);
        }
        context_->UpdateSubresource(constants_[i], 0, nullptr, bytes[i], 0, 0);
    }
    // The first three buffers go to vertex slots 0 to 2, the fourth to pixel slot 0.
    context_->VSSetConstantBuffers(0, 3, constants_.data());
    context_->PSSetConstantBuffers(0, 1, &constants_[3]);
    context_->VSSetShader(pair.vs, nullptr, 0);
    context_->PSSetShader(pair.ps, nullptr, 0);
    context_->IASetInputLayout(pair.layout);
}

void DeviceTest::UseTexture(ID3D11ShaderResourceView* view, D3D11_FILTER filter) {
    D3D11_SAMPLER_DESC desc = {};
    desc.Filter = filter;
    desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    // A limit of 0 would pin sampling to the top mip level.
    desc.MaxLOD = 1000;
    ID3D11SamplerState* sampler = nullptr;
    ASSERT_EQ(device_->CreateSamplerState(&desc, &sampler), S_OK);
    context_->PSSetShaderResources(0, 1, &view);
    context_->PSSetSamplers(0, 1, &sampler);
    sampler->Release();
}

// Appends to one 64 KB dynamic buffer and starts over at 0 when a batch does not fit. A single
// batch must itself fit in kBytes.
template <class V>
void DeviceTest::DrawVertices(const std::vector<V>& vertices, D3D11_PRIMITIVE_TOPOLOGY topology) {
    constexpr UINT kBytes = 1 << 16;
    const UINT size = UINT(vertices.size() * sizeof(V));
    if (!vertices_) {
        const D3D11_BUFFER_DESC desc = {kBytes, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        ASSERT_EQ(device_->CreateBuffer(&desc, nullptr, &vertices_), S_OK);
        used_ = 0;
    }
    // Rounds up to a whole number of vertices, since batches of both types share the buffer: after
    // a 96-byte Vertex2D quad, a Vertex3D batch starts at 108.
    used_ = (used_ + UINT(sizeof(V)) - 1) / UINT(sizeof(V)) * UINT(sizeof(V));
    if (used_ + size > kBytes) used_ = 0;
    D3D11_MAPPED_SUBRESOURCE mapped;
    // At offset 0 the old contents are discarded. Elsewhere the map promises not to touch earlier
    // vertices, which queued draws may still be reading.
    ASSERT_EQ(context_->Map(vertices_, 0, used_ ? D3D11_MAP_WRITE_NO_OVERWRITE : D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + used_, vertices.data(), size);
    context_->Unmap(vertices_, 0);
    const UINT stride = sizeof(V);
    context_->IASetVertexBuffers(0, 1, &vertices_, &stride, &used_);
    context_->IASetPrimitiveTopology(topology);
    // The first vertex is 0 because used_ was already bound as the buffer's byte offset.
    context_->Draw(UINT(vertices.size()), 0);
    used_ += size;
}
// The template body is visible in this source file alone, so a further vertex type needs its own
// instantiation here to link.
template void DeviceTest::DrawVertices(const std::vector<Vertex2D>&, D3D11_PRIMITIVE_TOPOLOGY);
template void DeviceTest::DrawVertices(const std::vector<Vertex3D>&, D3D11_PRIMITIVE_TOPOLOGY);

void DeviceTest::SetViewport(float x, float y, float width, float height) {
    const D3D11_VIEWPORT viewport = {x, y, width, height, 0, 1};
    context_->RSSetViewports(1, &viewport);
    const D3D11_RECT scissor = {int32_t(x), int32_t(y), int32_t(x + width), int32_t(y + height)};
    context_->RSSetScissorRects(1, &scissor);
}

// Creates but does not bind, and the caller releases both objects. The shader takes its position
// from the third matrix of Constants, so UsePair must have bound the constants before a draw.
void DeviceTest::MakePlacedVertexStage(ID3D11VertexShader** shader, ID3D11InputLayout** layout) {
    static const char vs[] =
        "#version 330 core\n"
        "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[3]; };\n"
        "in vec2 TEXCOORD0;\n"
        "in vec4 COLOR0;\n"
        "in vec3 POSITION0;\n"
        "out vec4 vColour;\n"
        "out vec2 vUv;\n"
        "void main() {\n"
        "    gl_Position = ov_Matrices[2] * vec4(POSITION0, 1.0);\n"
        "    vColour = COLOR0;\n"
        "    vUv = TEXCOORD0;\n"
        "}\n";
    static const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 8, 0, 0},
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, 0, 0},
    };
    // The length leaves out the terminating zero, as strlen does in UsePair.
    EXPECT_EQ(device_->CreateVertexShader(vs, sizeof vs - 1, nullptr, shader), S_OK);
    EXPECT_EQ(device_->CreateInputLayout(elements, 3, vs, sizeof vs - 1, layout), S_OK);
}

void DeviceTest::SetBlend(const D3D11_RENDER_TARGET_BLEND_DESC& target) {
    D3D11_BLEND_DESC desc = {};
    desc.RenderTarget[0] = target;
    ID3D11BlendState* state = nullptr;
    ASSERT_EQ(device_->CreateBlendState(&desc, &state), S_OK);
    // With a constant colour of 0, BLEND_FACTOR weighs as 0 and INV_BLEND_FACTOR as 1.
    const float zero[4] = {0, 0, 0, 0};
    context_->OMSetBlendState(state, zero, 0xffffffff);
    state->Release();
}

// With a PixelOrtho matrix the corners are pixels instead, and the top is y0 = 0.
std::vector<Vertex2D> Quad2D(float x0, float y0, float x1, float y1, float z, uint32_t colour) {
    // Clip space has y up: the top of the target is y0 = +1.
    return {{0, 0, colour, x0, y0, z}, {1, 0, colour, x1, y0, z}, {0, 1, colour, x0, y1, z}, {1, 1, colour, x1, y1, z}};
}

// Covers the whole target under identity matrices, with the same normal at all four corners.
std::vector<Vertex3D> Quad3D(float z, uint32_t colour, std::array<float, 3> n) {
    return {{-1, 1, z, n[0], n[1], n[2], colour, 0, 0},
            {1, 1, z, n[0], n[1], n[2], colour, 1, 0},
            {-1, -1, z, n[0], n[1], n[2], colour, 0, 1},
            {1, -1, z, n[0], n[1], n[2], colour, 1, 1}};
}

}  // namespace devicetest
