#include "BenchSupport.h"

#include "graphics/GraphicsModule.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/VMCall.h"
#include "runtime/values/Value.h"

// What drawing adds on top of the vertex batch, without a display (the batch keeps its vertices on
// the processor): a page-entry draw, unrotated and rotated, against writing the same six vertices
// into the batch by hand; draw_rectangle through the builtin table against its direct entry.

namespace {

const TexturePageEntry& Entry() {
    static const TexturePageEntry entry = [] {
        const int32_t texture = GR_Texture_Create_Empty(256, 256, false, false, SURFACE_RGBA8);
        return TexturePageEntry{16, 16, 32, 32, 2, 2, 32, 32, 36, 36, int16_t(texture)};
    }();
    return entry;
}

// One page-entry draw a run, at an x that moves along a line, turned by `radians`.
void DrawPageEntries(benchmark::State& state, float radians) {
    const TexturePageEntry& entry = Entry();
    float x = 0;
    for (auto _ : state) {
        GR_PageEntry_Draw_Ext(&entry, 16, 16, x, 50, 1, 1, radians, 0xffffff, 1);
        x = x < 1000 ? x + 1 : 0;
    }
    GR_VertexBuilder_Flush();
}

void BM_PageEntryExt(benchmark::State& state) { DrawPageEntries(state, 0); }
BENCHMARK(BM_PageEntryExt);

void BM_PageEntryExtRotated(benchmark::State& state) { DrawPageEntries(state, 0.5f); }
BENCHMARK(BM_PageEntryExtRotated);

// The least a sprite quad can cost: six vertices written straight into the batch.
void BM_SixVerticesByHand(benchmark::State& state) {
    const TexturePageEntry& entry = Entry();
    DeviceTexture* texture = GR_Texture_Get(entry.texturePage, false, false, false, true)->device;
    float x = 0;
    for (auto _ : state) {
        auto* v = reinterpret_cast<VertexTextured*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, 6));
        const float left = x - 14, top = 36, right = left + 32, bottom = top + 32;
        v[0] = {0.0625f, 0.0625f, 0xffffffffu, left, top, GR_Depth};
        v[1] = {0.1875f, 0.0625f, 0xffffffffu, right, top, GR_Depth};
        v[2] = {0.1875f, 0.1875f, 0xffffffffu, right, bottom, GR_Depth};
        v[3] = v[2];
        v[4] = {0.0625f, 0.1875f, 0xffffffffu, left, bottom, GR_Depth};
        v[5] = v[0];
        benchmark::DoNotOptimize(v);
        x = x < 1000 ? x + 1 : 0;
    }
    GR_VertexBuilder_Flush();
}
BENCHMARK(BM_SixVerticesByHand);

void BM_DrawRectangleBuiltin(benchmark::State& state) {
    int32_t id = -1;
    if (!Code_Function_IndexOf("draw_rectangle", &id)) return state.SkipWithError("draw_rectangle is not registered");
    RValue args[5], result;
    const double reals[5] = {10, 10, 40, 30, 0};
    for (int i = 0; i < 5; ++i) Value_InitReal(&args[i], reals[i]);
    RValue* pointers[5] = {&args[0], &args[1], &args[2], &args[3], &args[4]};
    Value_InitUnset(&result);
    for (auto _ : state) VM_CallBuiltin(nullptr, nullptr, result, 5, id, pointers);
    GR_VertexBuilder_Flush();
}
BENCHMARK(BM_DrawRectangleBuiltin);

void BM_DrawRectangleDirect(benchmark::State& state) {
    for (auto _ : state) GR_Draw_Rectangle(10, 10, 40, 30, false);
    GR_VertexBuilder_Flush();
}
BENCHMARK(BM_DrawRectangleDirect);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Function_Graphics_Init();
    Bench_RatioReporter reporter({
        {"page entry unrotated / six vertices by hand", "BM_PageEntryExt", "BM_SixVerticesByHand"},
        {"page entry rotated / six vertices by hand", "BM_PageEntryExtRotated", "BM_SixVerticesByHand"},
        {"draw_rectangle builtin / direct entry", "BM_DrawRectangleBuiltin", "BM_DrawRectangleDirect"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
