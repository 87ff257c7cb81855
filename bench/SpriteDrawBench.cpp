#include "BenchDisplay.h"
#include "BenchSprite.h"
#include "BenchSupport.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDrawBuiltins.h"
#include "sprites/SpriteTable.h"

#include <chrono>
#include <cstring>
#include <vector>

// Sprites per frame: draw_sprite_ext's road (frame choice, culling, page-entry quad into the batch)
// for 10,000 and 50,000 sprites of a 32 x 32 page entry a frame, offscreen at 640 x 360, against
// writing the same six vertices by hand into the batch; and the whole frame with present against
// one device draw of the same vertices built beforehand. Every time is wall time. The frames that
// are not presented time the processor's part: the device finishes each of them with the timer
// stopped. The presented frames time everything: the device finishes each inside the timer, so a
// frame is over when its pixels are. Their counter "sprites_in_16.7ms" is how many sprites such
// frames would hold in 16.7 ms of wall time at the measured rate (for information only).

using namespace platform;

namespace {

constexpr int32_t kWidth = 640, kHeight = 360;
constexpr double kFrameSeconds = 0.0167;

using SpriteScene = BenchSprite;

SpriteScene* Scene() {
    static SpriteScene* scene = [] {
        if (!Bench_StartDisplay(kWidth, kHeight)) return static_cast<SpriteScene*>(nullptr);
        auto* s = new SpriteScene;
        Bench_MakeCentredSprite(*s);
        // The first presented frame sets the swap chain up; it is not measured.
        GR_D3D_Start_Frame();
        GR_D3D_Finish_Frame(true);
        return s;
    }();
    return scene;
}

float SpriteX(int32_t i) { return float(16 + i * 7 % (kWidth - 32)); }
float SpriteY(int32_t i) { return float(16 + i * 13 % (kHeight - 32)); }

void DrawSprites(const SpriteScene& scene, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        Graphics_DrawSpriteExt(nullptr, scene.sprite, 0, SpriteX(i), SpriteY(i), 1, 1, 0, 0xFFFFFF, 1);
}

void WriteQuad(VertexTextured* v, float x, float y) {
    const float l = x - 16, t = y - 16, r = x + 16, b = y + 16;
    v[0] = {0, 0, 0xFFFFFFFFu, l, t, 0};
    v[1] = {1, 0, 0xFFFFFFFFu, r, t, 0};
    v[2] = {1, 1, 0xFFFFFFFFu, r, b, 0};
    v[3] = {1, 1, 0xFFFFFFFFu, r, b, 0};
    v[4] = {0, 1, 0xFFFFFFFFu, l, b, 0};
    v[5] = {0, 0, 0xFFFFFFFFu, l, t, 0};
}

void WriteQuadsByHand(const SpriteScene& scene, int32_t count) {
    DeviceTexture* device = GR_Texture_Get_If_Exists(scene.texture)->device;
    for (int32_t i = 0; i < count; ++i)
        WriteQuad(reinterpret_cast<VertexTextured*>(
                      GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, device, VERTEX_FORMAT_TEXTURED, 6)),
                  SpriteX(i), SpriteY(i));
}

using Clock = std::chrono::steady_clock;

// Sprites a frame times 16.7 ms over the wall time of one frame, measured around the loop.
void FitCounter(benchmark::State& state, Clock::duration loop) {
    const double frameSeconds = std::chrono::duration<double>(loop).count() / double(state.iterations());
    state.counters["sprites_in_16.7ms"] = double(state.range(0)) * kFrameSeconds / frameSeconds;
}

// Times frames of state.range(0) sprites put in the batch by `draw`; a presented frame is timed up
// to the device's finish, one that is not presented is finished with the timer stopped. The run
// is skipped when there is no display device.
void TimeFrames(benchmark::State& state, void (*draw)(const SpriteScene&, int32_t), bool present) {
    const SpriteScene* scene = Scene();
    if (!scene) return state.SkipWithError("no display device");
    Bench_FinishDevice();
    const auto count = int32_t(state.range(0));
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        draw(*scene, count);
        GR_D3D_Finish_Frame(present);
        if (present) {
            Bench_FinishDevice();
        } else {
            state.PauseTiming();
            Bench_FinishDevice();
            state.ResumeTiming();
        }
    }
    if (present) FitCounter(state, Clock::now() - start);
}

// The cost on the processor: both sides hand the batch the same vertices, which it sends to the
// device as it fills, in frames that are not presented.
void BM_DrawSpriteExt(benchmark::State& state) { TimeFrames(state, DrawSprites, false); }
BENCHMARK(BM_DrawSpriteExt)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SixVerticesByHand(benchmark::State& state) { TimeFrames(state, WriteQuadsByHand, false); }
BENCHMARK(BM_SixVerticesByHand)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole frame: start, the sprites, flush, present and the device's finish.
void BM_FrameWithPresent(benchmark::State& state) { TimeFrames(state, DrawSprites, true); }
BENCHMARK(BM_FrameWithPresent)->Arg(2000)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same vertices built once, drawn with one device draw in a presented frame.
void BM_PrebuiltOneDraw(benchmark::State& state) {
    const SpriteScene* scene = Scene();
    if (!scene) return state.SkipWithError("no display device");
    const auto count = int32_t(state.range(0));
    std::vector<VertexTextured> vertices(size_t(count) * 6);
    for (int32_t i = 0; i < count; ++i) WriteQuad(&vertices[size_t(i) * 6], SpriteX(i), SpriteY(i));
    DeviceVertexBuffer buffer;
    GR_DeviceVertexBuffer_Create(&buffer, VERTEX_FORMAT_TEXTURED, count * 6, 0);
    GR_DeviceVertexBuffer_Update(&buffer, vertices.data(), int32_t(vertices.size() * sizeof(VertexTextured)));
    Bench_FinishDevice();
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        GR_D3D_Draw(PRIMITIVE_TRIANGLE_LIST, count * 6, 0, VERTEX_FORMAT_TEXTURED, buffer.buffer);
        GR_D3D_Finish_Frame(true);
        Bench_FinishDevice();
    }
    SafeRelease(buffer.buffer);
}
BENCHMARK(BM_PrebuiltOneDraw)->Arg(2000)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"draw_sprite_ext / six vertices by hand (10,000 a frame)", "BM_DrawSpriteExt/10000/real_time", "BM_SixVerticesByHand/10000/real_time"},
        {"draw_sprite_ext / six vertices by hand (50,000 a frame)", "BM_DrawSpriteExt/50000/real_time", "BM_SixVerticesByHand/50000/real_time"},
        {"frame with present / one prebuilt draw (2,000)", "BM_FrameWithPresent/2000/real_time", "BM_PrebuiltOneDraw/2000/real_time"},
        {"frame with present / one prebuilt draw (10,000)", "BM_FrameWithPresent/10000/real_time", "BM_PrebuiltOneDraw/10000/real_time"},
        {"frame with present / one prebuilt draw (50,000)", "BM_FrameWithPresent/50000/real_time", "BM_PrebuiltOneDraw/50000/real_time"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
