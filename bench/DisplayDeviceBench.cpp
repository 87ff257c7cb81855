// The display device against plain GL: 2,000 blended textured quads per 640 x 360 frame, each its
// own draw with its own texture of two, drawn through the device and through the same GL calls
// made directly with the same sampler and blend (the ratio is what the device's bookkeeping adds;
// it uses its default way of filling vertex buffers, the CPU copy); and the device's two ways of
// filling dynamic vertex buffers against each other (argument 0 maps, 1 copies). Every frame ends reading one pixel back, so
// the rasteriser's work is in the time; both sides clear to a shade that changes every frame, as
// the device leaves out a frame that repeats the last.
#include "platform/window/GameWindow.h"
#include "platform/displaydevice/BuiltinShaders.h"
#include "platform/displaydevice/DisplayDevice.h"

#include "BenchSupport.h"

#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>

using namespace platform;

namespace {

// Both sides size their target, viewport and scissor by these, and WriteQuad keeps its quads
// inside them.
constexpr UINT kWidth = 640, kHeight = 360;
constexpr int kQuads = 2000;
// 589824 bytes, which is exactly 6144 quads of 96 bytes. A frame's 2000 quads take 192000 bytes,
// so they fit without wrapping when they start at 0.
constexpr UINT kRingBytes = 0x90000;

// 24 bytes: texture coordinates at 0, colour at 8, position at 12. The input layout in Start and
// the glVertexAttribPointer calls repeat these offsets, so a change of order must be made in all
// three places.
struct Vertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// One quad of 16 x 16 pixels at a place that moves with its number, as a 4-vertex strip.
void WriteQuad(Vertex* out, int i) {
    // The remainders stay below 624 and 344, so a quad never crosses the right or bottom edge.
    // Quad 20 lands at x = 740 % 624 = 116 and y = 1060 % 344 = 28.
    const float x = float((i * 37) % (kWidth - 16)), y = float((i * 53) % (kHeight - 16));
    const float x0 = x / kWidth * 2 - 1, x1 = (x + 16) / kWidth * 2 - 1;
    // Pixel rows count downwards and clip space upwards, so y is flipped: row 0 becomes 1 and row
    // 180 becomes 0.
    const float y0 = 1 - y / kHeight * 2, y1 = 1 - (y + 16) / kHeight * 2;
    // The top byte, 0x80, is the alpha, about 0.5, so blending has to mix each quad with what lies
    // under it. The corners go top left, top right, bottom left, bottom right, which a strip turns
    // into two triangles.
    out[0] = {0, 0, 0x80ffffff, x0, y0, 0.5f};
    out[1] = {1, 0, 0x80ffffff, x1, y0, 0.5f};
    out[2] = {0, 1, 0x80ffffff, x0, y1, 0.5f};
    out[3] = {1, 1, 0x80ffffff, x1, y1, 0.5f};
}

// The window, the device and everything both runs draw with.
struct Scene {
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ID3D11Texture2D* target = nullptr;
    ID3D11RenderTargetView* targetView = nullptr;
    ID3D11Texture2D* staging = nullptr;
    std::array<ID3D11Texture2D*, 2> textures{};
    std::array<ID3D11ShaderResourceView*, 2> views{};
    ID3D11SamplerState* sampler = nullptr;
    ID3D11BlendState* blend = nullptr;
    ID3D11DepthStencilState* noDepth = nullptr;
    ID3D11VertexShader* vs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11InputLayout* layout = nullptr;
    std::array<ID3D11Buffer*, 4> constants{};
    ID3D11Buffer* ring = nullptr;
    // Byte offset in the ring for the next quad. It carries over from frame to frame and returns
    // to 0 when the ring is remade or full.
    UINT used = 0;
    int frame = 0;

    bool Start() {
        // The last argument, 0, keeps a driver already chosen in the environment. It must be set
        // before Video_Start, as SDL reads it when its video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!Video_Start(true) || !GameWindow_Create({0, 0, int32_t(kWidth), int32_t(kHeight), false, WindowMode::Windowed}))
            return false;
        const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
        if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1, D3D11_SDK_VERSION, &device,
                                     nullptr, &context)))
            return false;
        // Frames are drawn into this texture and not into the window's back buffer; neither side
        // presents anything.
        D3D11_TEXTURE2D_DESC desc = {kWidth, kHeight, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, 0, 0};
        device->CreateTexture2D(&desc, nullptr, &target);
        device->CreateRenderTargetView(target, nullptr, &targetView);
        // The processor cannot map the default-usage target, so ReadOnePixel copies one pixel into
        // this 1 x 1 staging texture and maps that.
        desc = {1, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
        device->CreateTexture2D(&desc, nullptr, &staging);
        std::vector<uint32_t> pixels(16 * 16);
        for (int t = 0; t < 2; ++t) {
            // The two textures differ in base colour, and i fills the lowest byte. With 256 texels
            // it runs from 0 to 255 and never carries into the next byte.
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = t ? 0xff00ff00 + uint32_t(i) : 0xffff0000 + uint32_t(i);
            desc = {16, 16, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
            // 64 is the length of a row in bytes: 16 texels of 4 bytes.
            const D3D11_SUBRESOURCE_DATA data = {pixels.data(), 64, 0};
            device->CreateTexture2D(&desc, &data, &textures[size_t(t)]);
            device->CreateShaderResourceView(textures[size_t(t)], nullptr, &views[size_t(t)]);
        }
        // The direct run sets the same filters, clamping and upper level limit on its own sampler;
        // the two must change together for the ratio to stay fair.
        D3D11_SAMPLER_DESC sd = {};
        sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        sd.MaxLOD = 1000;
        device->CreateSamplerState(&sd, &sampler);
        D3D11_BLEND_DESC bd = {};
        // Blending is on, with source * alpha + destination * (1 - alpha) for colour and alpha
        // alike, and 0xf writes all four channels. The direct run's glBlendFuncSeparate has the
        // same factors.
        bd.RenderTarget[0] = {1, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD,
                              D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, 0xf};
        device->CreateBlendState(&bd, &blend);
        // DepthEnable stays zero, so there is no depth test, and LayerFrame binds no depth view.
        // The comparison is still set because zero is not one of Direct3D's comparison values.
        D3D11_DEPTH_STENCIL_DESC dd = {};
        dd.DepthFunc = D3D11_COMPARISON_ALWAYS;
        device->CreateDepthStencilState(&dd, &noDepth);
        const BuiltinShaderSource& source = BuiltinShader_Source(BuiltinShader::Textured2D);
        // The shader goes in as source text, with its length without the ending null. The direct
        // run compiles the same two texts, so both sides run the same shading.
        device->CreateVertexShader(source.vertex, std::strlen(source.vertex), nullptr, &vs);
        device->CreatePixelShader(source.pixel, std::strlen(source.pixel), nullptr, &ps);
        const D3D11_INPUT_ELEMENT_DESC elements[] = {{"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0},
                                                     {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 8, 0, 0},
                                                     {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, 0, 0}};
        device->CreateInputLayout(elements, 3, source.vertex, std::strlen(source.vertex), &layout);
        // Buffers 0 to 2 go to the vertex shader and buffer 3 to the pixel shader. The first, 192
        // bytes, holds three matrices of 16 floats.
        const UINT sizes[] = {192, 16, 528, 32};
        std::array<float, 48> matrices{};
        // Ones on the diagonals make three identity matrices: 16 * m + 5 * d gives 0, 5, 10, 15
        // for the first and 16, 21, 26, 31 for the second. WriteQuad's positions are already in
        // clip space.
        for (int m = 0; m < 3; ++m)
            for (int d = 0; d < 4; ++d) matrices[size_t(16 * m + 5 * d)] = 1;
        for (size_t i = 0; i < 4; ++i) {
            const D3D11_BUFFER_DESC bufferDesc = {sizes[i], D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
            const D3D11_SUBRESOURCE_DATA data = {i == 0 ? static_cast<const void*>(matrices.data()) : nullptr, 0, 0};
            device->CreateBuffer(&bufferDesc, i == 0 ? &data : nullptr, &constants[i]);
        }
        // These pointers start as null, so one that was not filled makes Start fail, and TheScene
        // then aborts.
        return vs && ps && layout && target && staging;
    }

    // Gives each benchmark run a buffer of its own, made after the upload way is chosen. Setting
    // used to 0 makes the first Map of the run a discard.
    void MakeRing() {
        SafeRelease(ring);
        const D3D11_BUFFER_DESC desc = {kRingBytes, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        device->CreateBuffer(&desc, nullptr, &ring);
        used = 0;
    }

    void ReadOnePixel() {
        // The right, bottom and back edges are exclusive, so this box is the single texel at (0,
        // 0).
        const D3D11_BOX box = {0, 0, 0, 1, 1, 1};
        context->CopySubresourceRegion(staging, 0, 0, 0, 0, target, 0, &box);
        D3D11_MAPPED_SUBRESOURCE mapped;
        // Mapping for reading without a do-not-wait flag returns once the copy is done, and the
        // copy needs the frame's drawing finished. That wait is what brings the drawing into the
        // time.
        context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped);
        benchmark::DoNotOptimize(*static_cast<volatile uint32_t*>(mapped.pData));
        context->Unmap(staging, 0);
    }

    // One frame through the device, as the vertex batch draws: map, write, unmap, draw.
    void LayerFrame() {
        // Runs through 1/255 to 199/255, then 0, so two frames in a row never share a shade.
        const float shade = float(++frame % 200) / 255;
        const float clear[4] = {shade, shade, shade, 1};
        context->ClearRenderTargetView(targetView, clear);
        // The state from here to the samplers is set once a frame, as in the direct run; only the
        // vertices, the texture and the vertex buffer binding change per quad.
        context->OMSetRenderTargets(1, &targetView, nullptr);
        const D3D11_VIEWPORT viewport = {0, 0, float(kWidth), float(kHeight), 0, 1};
        context->RSSetViewports(1, &viewport);
        const D3D11_RECT scissor = {0, 0, int32_t(kWidth), int32_t(kHeight)};
        context->RSSetScissorRects(1, &scissor);
        const float factor[4] = {0, 0, 0, 0};
        context->OMSetBlendState(blend, factor, 0xffffffff);
        context->OMSetDepthStencilState(noDepth, 0);
        context->VSSetShader(vs, nullptr, 0);
        context->PSSetShader(ps, nullptr, 0);
        context->VSSetConstantBuffers(0, 3, constants.data());
        context->PSSetConstantBuffers(0, 1, &constants[3]);
        context->IASetInputLayout(layout);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        context->PSSetSamplers(0, 1, &sampler);
        const UINT stride = sizeof(Vertex), bytes = 4 * sizeof(Vertex);
        for (int i = 0; i < kQuads; ++i) {
            // After 6144 quads used is 589824 and another 96 bytes would not fit, so writing
            // starts again at 0.
            if (used + bytes > kRingBytes) used = 0;
            D3D11_MAPPED_SUBRESOURCE mapped;
            // At offset 0 the discard asks for fresh storage, so draws still pending keep their
            // old vertices. Elsewhere no-overwrite promises not to touch bytes already handed to a
            // draw, which holds because used only moves forward between discards.
            context->Map(ring, 0, used ? D3D11_MAP_WRITE_NO_OVERWRITE : D3D11_MAP_WRITE_DISCARD, 0, &mapped);
            WriteQuad(reinterpret_cast<Vertex*>(static_cast<uint8_t*>(mapped.pData) + used), i);
            context->Unmap(ring, 0);
            // Alternates the two textures, so every draw comes with a texture change.
            context->PSSetShaderResources(0, 1, &views[size_t(i & 1)]);
            // The quad's place is given as the binding's byte offset, so Draw starts at vertex 0.
            context->IASetVertexBuffers(0, 1, &ring, &stride, &used);
            context->Draw(4, 0);
            used += bytes;
        }
        ReadOnePixel();
    }
};

// Start runs once, on the first call, and later calls return the same scene. A failed start ends
// the program, as no benchmark here can run without it.
Scene& TheScene() {
    static Scene scene;
    static const bool started = scene.Start();
    if (!started) std::abort();
    return scene;
}

void BM_QuadsThroughTheDevice(benchmark::State& state) {
    Scene& scene = TheScene();
    // Set before MakeRing, so the ring is made and filled under the way being timed. Both steps
    // are outside the timed loop.
    DisplayDevice_SetVertexUpload(state.range(0) ? VertexUpload::CpuShadow : VertexUpload::MapBuffer);
    scene.MakeRing();
    for (auto _ : state) scene.LayerFrame();
    // Puts the default back, so the choice does not carry over to what runs next.
    DisplayDevice_SetVertexUpload(VertexUpload::CpuShadow);
}
// The argument and the minimum time become part of the reported name, as in
// "BM_QuadsThroughTheDevice/1/min_time:2.000". The names in main must follow any change here.
BENCHMARK(BM_QuadsThroughTheDevice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(Bench_MinTime(2));

// The same frame in GL calls made directly, on GL objects of its own made once.
void BM_QuadsInDirectGl(benchmark::State& state) {
    // Called for its effect alone: the GL calls in Direct's constructor need the context that
    // comes with the window and device.
    TheScene();
    // Static because the library may call this function several times while it settles the
    // iteration count; the objects are made on the first call only, outside the timed loop.
    static struct Direct {
        GLuint program = 0, framebuffer = 0, target = 0, textures[2] = {}, sampler = 0, buffer = 0, ubo = 0, vao = 0;
        Direct() {
            const BuiltinShaderSource& source = BuiltinShader_Source(BuiltinShader::Textured2D);
            GLuint stages[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
            const char* texts[2] = {source.vertex, source.pixel};
            program = glCreateProgram();
            for (int i = 0; i < 2; ++i) {
                glShaderSource(stages[i], 1, &texts[i], nullptr);
                glCompileShader(stages[i]);
                glAttachShader(program, stages[i]);
            }
            // Attribute locations take effect at linking, so they must be bound before
            // glLinkProgram. The numbers are the ones used by the glVertexAttribPointer calls
            // below.
            glBindAttribLocation(program, 0, "POSITION0");
            glBindAttribLocation(program, 1, "COLOR0");
            glBindAttribLocation(program, 2, "TEXCOORD0");
            glLinkProgram(program);
            // The binding points 0, 1 and 14 are those the frame's glBindBufferRange calls fill.
            glUniformBlockBinding(program, glGetUniformBlockIndex(program, "VSConstants0"), 0);
            glUniformBlockBinding(program, glGetUniformBlockIndex(program, "VSConstants1"), 1);
            glUniformBlockBinding(program, glGetUniformBlockIndex(program, "PSConstants0"), 14);
            glGenTextures(1, &target);
            glBindTexture(GL_TEXTURE_2D, target);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
            std::vector<uint32_t> pixels(16 * 16, 0xffff0000);
            // Both textures get the same pixels but are separate objects, so alternating them
            // still costs a bind per draw.
            glGenTextures(2, textures);
            for (GLuint t : textures) {
                glBindTexture(GL_TEXTURE_2D, t);
                // Only level 0 is given. Without this limit the mipmapped minifying filter would
                // make the texture incomplete.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            }
            // The sampler the device makes from the same description.
            glGenSamplers(1, &sampler);
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
                glSamplerParameteri(sampler, wrap, GL_CLAMP_TO_EDGE);
            glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, 0);
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, 1000);
            glGenBuffers(1, &buffer);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_DYNAMIC_DRAW);
            std::array<float, 48 + 4 + 8> constants{};
            for (int m = 0; m < 3; ++m)
                for (int d = 0; d < 4; ++d) constants[size_t(16 * m + 5 * d)] = 1;
            glGenBuffers(1, &ubo);
            glBindBuffer(GL_UNIFORM_BUFFER, ubo);
            // Holds the three blocks at 0, 256 and 512. Offsets given to glBindBufferRange must be
            // multiples of the driver's alignment, which GL allows to be 256 at most.
            glBufferData(GL_UNIFORM_BUFFER, 1024, nullptr, GL_STATIC_DRAW);
            glBufferSubData(GL_UNIFORM_BUFFER, 0, 192, constants.data());
            glGenVertexArrays(1, &vao);
        }
    } direct;
    int frame = 0;
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, direct.framebuffer);
        // The scissor test also limits clears in GL, so it is off until the whole target has been
        // cleared.
        glDisable(GL_SCISSOR_TEST);
        const float shade = float(++frame % 200) / 255;
        const float clear[4] = {shade, shade, shade, 1};
        glClearBufferfv(GL_COLOR, 0, clear);
        glEnable(GL_SCISSOR_TEST);
        glViewport(0, 0, kWidth, kHeight);
        glScissor(0, 0, kWidth, kHeight);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(direct.program);
        glBindBufferRange(GL_UNIFORM_BUFFER, 0, direct.ubo, 0, 192);
        glBindBufferRange(GL_UNIFORM_BUFFER, 1, direct.ubo, 256, 16);
        glBindBufferRange(GL_UNIFORM_BUFFER, 14, direct.ubo, 512, 32);
        glBindVertexArray(direct.vao);
        // glVertexAttribPointer records the buffer bound at the time of the call, so this bind and
        // the vertex array's must come first.
        glBindBuffer(GL_ARRAY_BUFFER, direct.buffer);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
        // GL_TRUE scales the bytes to 0..1, so the alpha 0x80 arrives as about 0.502.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(8));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        glActiveTexture(GL_TEXTURE0);
        // A bound sampler object overrides the texture's own filter and wrap settings.
        glBindSampler(0, direct.sampler);
        // Starts at 0 every frame, so the first quad of each frame takes new storage.
        GLuint used = 0;
        for (int i = 0; i < kQuads; ++i) {
            const GLuint bytes = 4 * sizeof(Vertex);
            if (used + bytes > kRingBytes) used = 0;
            // Respecifying the buffer with no data lets the driver hand out new storage while
            // earlier draws finish with the old. The unsynchronized mapping below depends on it,
            // as it does not wait for those draws.
            if (used == 0) glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_DYNAMIC_DRAW);
            void* at = glMapBufferRange(GL_ARRAY_BUFFER, used, bytes, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
            WriteQuad(static_cast<Vertex*>(at), i);
            // The buffer must be unmapped before the draw reads from it.
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glBindTexture(GL_TEXTURE_2D, direct.textures[i & 1]);
            // The attribute pointers stay at the buffer's start, so the quad's place is given as
            // its first vertex: the second quad, at byte 96, starts at vertex 96 / 24 = 4.
            glDrawArrays(GL_TRIANGLE_STRIP, GLint(used / sizeof(Vertex)), 4);
            used += bytes;
        }
        uint32_t pixel = 0;
        // Reading into the processor's memory waits for the frame's drawing, the counterpart of
        // ReadOnePixel.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        benchmark::DoNotOptimize(pixel);
    }
    // Unbinds the vertex array, so vertex setup done after this run cannot alter it.
    glBindVertexArray(0);
}
BENCHMARK(BM_QuadsInDirectGl)->Unit(benchmark::kMillisecond)->MinTime(Bench_MinTime(2));

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each row holds a label, then the benchmark whose time is divided, then the one it is divided
    // by. The copying run serves in both rows, first against direct GL and then against mapping.
    Bench_RatioReporter reporter({
        {"device / direct GL (2,000 blended textured quads per frame)", "BM_QuadsThroughTheDevice/1/min_time:2.000", "BM_QuadsInDirectGl/min_time:2.000"},
        {"CPU copy / mapped buffer (dynamic vertex upload)", "BM_QuadsThroughTheDevice/1/min_time:2.000", "BM_QuadsThroughTheDevice/0/min_time:2.000"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
