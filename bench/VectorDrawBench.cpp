#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "datafile/VectorPayload.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/state/RenderStateManager.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <vector>

// One vector frame of about 10,000 triangles (a solid shape tessellated as a 71 x 71 grid of
// points, 9,800 triangles, drawn without fringes) through CSprite::DrawVector, against writing the
// same triangles, already placed, straight into the batch in the same reservations. Frames are not
// presented and the device finishes each with the timer stopped, so both sides time the
// processor's part: the walk, the transform and the vertex writes.

namespace {

constexpr int32_t kWidth = 320, kHeight = 180;
constexpr int32_t kGrid = 71;  // points a side
constexpr float kStep = 40;    // shape units between points: two pixels

struct VectorScene {
    CSprite sprite;
    std::vector<VertexColour> placed;  // the frame's triangles as the draw writes them
};

datafile::VectorPayloadDef GridPayload() {
    datafile::VectorListDef list;
    list.fillStyle = 0;
    for (int32_t y = 0; y < kGrid; ++y)
        for (int32_t x = 0; x < kGrid; ++x) list.fillPoints.push_back({float(x) * kStep, float(y) * kStep});
    for (int32_t y = 0; y + 1 < kGrid; ++y) {
        for (int32_t x = 0; x + 1 < kGrid; ++x) {
            const int32_t a = y * kGrid + x, b = a + 1, c = a + kGrid, d = c + 1;
            list.fillTriangles.insert(list.fillTriangles.end(), {a, b, d, a, d, c});
        }
    }
    datafile::VectorFillDef fill;
    fill.colour = 0xFF3080F0;
    datafile::VectorShapeDef shape;
    shape.subshapes = {{{fill}, {}, {list}}};
    datafile::VectorPayloadDef payload;
    payload.shapes = {shape};
    datafile::VectorObjectDef object;
    payload.frames = {{{0, 2800, 0, 2800}, {object}}};
    payload.bounds[1] = payload.bounds[3] = 2800;
    return payload;
}

VectorScene* Scene() {
    static VectorScene* scene = [] {
        if (!Bench_StartDisplay(kWidth, kHeight)) return static_cast<VectorScene*>(nullptr);
        auto* s = new VectorScene;
        const std::vector<uint8_t> bytes = datafile::VectorPayloadBytes(GridPayload());
        s->sprite.LoadVectorData(bytes.data(), bytes.size(), 0, 0);
        s->sprite.type = SPRITE_TYPE_VECTOR;
        const VectorPrimitiveList& list = s->sprite.vectorShapes[0].subshapes[0].lists[0];
        for (uint16_t index : list.fillTriangles) {
            const VectorPoint p = list.fillPoints[index];
            s->placed.push_back({p.x * VectorUnit + 10, p.y * VectorUnit + 10, GR_Depth, 0xFE2F7FEFu});
        }
        return s;
    }();
    return scene;
}

void DrawFrame(const VectorScene& scene) { scene.sprite.DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1); }

void WriteByHand(const VectorScene& scene) {
    constexpr int32_t kPerReservation = 16384 / 3 * 3;
    const auto total = int32_t(scene.placed.size());
    for (int32_t first = 0; first < total; first += kPerReservation) {
        const int32_t count = std::min(kPerReservation, total - first);
        auto* out = reinterpret_cast<VertexColour*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, count));
        std::copy_n(scene.placed.begin() + first, count, out);
    }
}

void TimeFrames(benchmark::State& state, void (*draw)(const VectorScene&)) {
    const VectorScene* scene = Scene();
    if (!scene) return state.SkipWithError("no display device");
    Bench_FinishDevice();
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        draw(*scene);
        GR_VertexBuilder_Flush();
        state.PauseTiming();
        GR_D3D_Finish_Frame(false);
        Bench_FinishDevice();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(scene->placed.size() / 3);
}

void BM_VectorFrame(benchmark::State& state) { TimeFrames(state, DrawFrame); }
BENCHMARK(BM_VectorFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SameTrianglesByHand(benchmark::State& state) { TimeFrames(state, WriteByHand); }
BENCHMARK(BM_SameTrianglesByHand)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"vector frame / the same triangles by hand (9,800)", "BM_VectorFrame/real_time",
         "BM_SameTrianglesByHand/real_time"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
