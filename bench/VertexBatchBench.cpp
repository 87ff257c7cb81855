#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/textures/TextureTable.h"
#include "platform/displaydevice/DisplayDevice.h"

#include <cstring>
#include <vector>

// The vertex batch against the least the same work can cost through the display device: 100,000
// quads a frame written through GR_VertexBuilder_Alloc and flushed, against the same vertex bytes
// copied with memcpy into one dynamic buffer that is kept from frame to frame (mapped without
// discarding its store, which would make the device allocate and touch a fresh one every frame)
// and drawn with one device draw; and one batch boundary (flush, ring, draw) against one device
// draw of the same few vertices. Times are wall times; the device finishes every frame of the
// quads with the timer stopped, so that neither side leaves the other a backlog and the kept
// buffer is never written while a draw still reads it.

using namespace platform;

namespace {

constexpr int32_t kQuads = 100000;
constexpr int32_t kWidth = 320, kHeight = 180;

bool Started() {
    static const bool started = Bench_StartDisplay(kWidth, kHeight);
    return started;
}

// A quad of two triangles, as sprite drawing writes it.
void WriteQuad(VertexTextured* v, float x, float y) {
    v[0] = {0, 0, 0xFFFFFFFFu, x, y, 0};
    v[1] = {1, 0, 0xFFFFFFFFu, x + 1, y, 0};
    v[2] = {0, 1, 0xFFFFFFFFu, x, y + 1, 0};
    v[3] = {1, 0, 0xFFFFFFFFu, x + 1, y, 0};
    v[4] = {1, 1, 0xFFFFFFFFu, x + 1, y + 1, 0};
    v[5] = {0, 1, 0xFFFFFFFFu, x, y + 1, 0};
}

// Ends a frame of quads: the device finishes it with the timer stopped.
void FinishUntimed(benchmark::State& state) {
    state.PauseTiming();
    Bench_FinishDevice();
    state.ResumeTiming();
}

void BM_QuadsThroughTheBatch(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    DeviceTexture* white = GR_White_Texture();
    Bench_FinishDevice();
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        for (int32_t i = 0; i < kQuads; ++i)
            WriteQuad(reinterpret_cast<VertexTextured*>(
                          GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, white, VERTEX_FORMAT_TEXTURED, 6)),
                      float(i % kWidth), float(i / kWidth % kHeight));
        GR_D3D_Finish_Frame(false);
        FinishUntimed(state);
    }
}
BENCHMARK(BM_QuadsThroughTheBatch)->Unit(benchmark::kMillisecond)->MinTime(Bench_MinTime(1))->UseRealTime();

// The same bytes in one dynamic buffer kept from frame to frame, drawn once per frame.
void BM_QuadsCopiedAndDrawnOnce(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    std::vector<VertexTextured> vertices(size_t(kQuads) * 6);
    for (int32_t i = 0; i < kQuads; ++i) WriteQuad(&vertices[size_t(i) * 6], float(i % kWidth), float(i / kWidth % kHeight));
    DeviceVertexBuffer buffer;
    GR_DeviceVertexBuffer_Create(&buffer, VERTEX_FORMAT_TEXTURED, kQuads * 6, DEVICE_VERTEX_BUFFER_DYNAMIC);
    Bench_FinishDevice();
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        D3D11_MAPPED_SUBRESOURCE mapped{};
        g_Display.context->Map(buffer.buffer, 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped);
        std::memcpy(mapped.pData, vertices.data(), vertices.size() * sizeof(VertexTextured));
        g_Display.context->Unmap(buffer.buffer, 0);
        GR_D3D_Draw(PRIMITIVE_TRIANGLE_LIST, kQuads * 6, 0, VERTEX_FORMAT_TEXTURED, buffer.buffer);
        GR_D3D_Finish_Frame(false);
        FinishUntimed(state);
    }
    SafeRelease(buffer.buffer);
}
BENCHMARK(BM_QuadsCopiedAndDrawnOnce)->Unit(benchmark::kMillisecond)->MinTime(Bench_MinTime(1))->UseRealTime();

// Batches of one quad each, every one ended by a strip that is never extended.
void BM_OneBatchBoundary(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    GR_D3D_Start_Frame();
    for (auto _ : state) {
        WriteQuad(reinterpret_cast<VertexTextured*>(
                      GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_TEXTURED, 6)),
                  0, 0);
        GR_VertexBuilder_Flush();
    }
    GR_D3D_Finish_Frame(false);
    Bench_FinishDevice();
}
BENCHMARK(BM_OneBatchBoundary);

void BM_OneDeviceDraw(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    DeviceVertexBuffer buffer;
    GR_DeviceVertexBuffer_Create(&buffer, VERTEX_FORMAT_TEXTURED, 6, 0);
    VertexTextured quad[6];
    WriteQuad(quad, 0, 0);
    GR_DeviceVertexBuffer_Update(&buffer, quad, sizeof quad);
    GR_D3D_Start_Frame();
    for (auto _ : state) GR_D3D_Draw(PRIMITIVE_TRIANGLE_LIST, 6, 0, VERTEX_FORMAT_TEXTURED, buffer.buffer);
    GR_D3D_Finish_Frame(false);
    Bench_FinishDevice();
    SafeRelease(buffer.buffer);
}
BENCHMARK(BM_OneDeviceDraw);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"batch / memcpy into a kept buffer and one draw (100,000 quads a frame)",
         "BM_QuadsThroughTheBatch/min_time:1.000/real_time", "BM_QuadsCopiedAndDrawnOnce/min_time:1.000/real_time"},
        {"batch boundary / device draw", "BM_OneBatchBoundary", "BM_OneDeviceDraw"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
