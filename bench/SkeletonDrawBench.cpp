// One frame of 200 instances of the tests' fixture skeleton, each posed at its own frame and
// drawn (two quads and a two-triangle mesh from two atlas pages: 1,200 triangles), against
// draw_sprite_ext of 600 plain sprites (as many triangles), in the same run; the same 200 with
// the fixture's clipping attachment shown; and the 200 with both atlas pages on one texture, so
// that no page change breaks the batch. Frames are not presented: the device finishes each with
// the timer stopped, so the times are the processor's part (the driver's copies included).
#include "BenchDisplay.h"
#include "BenchSprite.h"
#include "BenchSupport.h"

#include "graphics/device/Display.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/SpriteDrawBuiltins.h"
#include "sprites/skeleton/Skeleton.h"

#include "sprites/SkeletonFixtures.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 360;
constexpr int32_t kSkeletons = 200;
constexpr int32_t kTrianglesPerSkeleton = 6;

// The fixture skeleton over two 64 x 64 page textures, its instances, and the plain sprite.
struct Scene {
    uint8_t pages[2][TEXTURE_PAGE_ENTRY_BYTES] = {};
    CSkeletonSprite skeleton;
    std::vector<std::unique_ptr<CSkeletonInstance>> instances;
    BenchSprite sprite;
};

Scene* TheScene() {
    static Scene* scene = [] {
        if (!Bench_StartDisplay(kWidth, kHeight)) return static_cast<Scene*>(nullptr);
        auto* s = new Scene;
        SkeletonPageTable& table = Skeleton_PageTable;
        table.count = 2;
        table.next = 0;
        table.width = {64, 64};
        table.height = {64, 64};
        table.entry.clear();
        for (uint8_t* page : s->pages) {
            const int32_t texture = GR_Texture_Create_Empty(64, 64, false, false, SURFACE_RGBA8);
            const TexturePageEntry entry{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, int16_t(texture)};
            std::memcpy(page, &entry, sizeof entry);
            table.entry.push_back(page);
        }
        s->skeleton.BuildFromTexts(kSkeletonAtlas, std::strlen(kSkeletonAtlas), kSkeletonJson,
                                   std::strlen(kSkeletonJson), "", nullptr);
        table.count = 0;
        for (int32_t i = 0; i < kSkeletons; ++i) s->instances.push_back(std::make_unique<CSkeletonInstance>(&s->skeleton));
        Bench_MakeCentredSprite(s->sprite);
        skeleton::Bone::SetYDown(true);
        return s;
    }();
    return scene;
}

float PlaceX(int32_t i) { return float(40 + i * 37 % (kWidth - 80)); }
float PlaceY(int32_t i) { return float(40 + i * 53 % (kHeight - 80)); }

// Each instance posed at a frame of its own, one step on from the last, and drawn, as an
// instance's draw does.
void DrawSkeletons(Scene& scene, float frame) {
    for (int32_t i = 0; i < kSkeletons; ++i) {
        CSkeletonInstance& instance = *scene.instances[size_t(i)];
        instance.Update(frame + float(i % 29), PlaceX(i), PlaceY(i), 1, 1, 0, nullptr, nullptr);
        scene.skeleton.DrawSkeleton(*instance.skeleton, 0xFFFFFF, 1, 0, instance.skeleton->x, instance.skeleton->y);
    }
}

void DrawSprites(Scene& scene, float) {
    for (int32_t i = 0; i < kSkeletons * kTrianglesPerSkeleton / 2; ++i)
        Graphics_DrawSpriteExt(nullptr, scene.sprite.sprite, 0, PlaceX(i), PlaceY(i), 1, 1, 0, 0xFFFFFF, 1);
}

enum class Variant { Plain, Clipped, OneTexture };

void TimeFrames(benchmark::State& state, void (*draw)(Scene&, float), Variant variant) {
    Scene* scene = TheScene();
    if (!scene || !scene->skeleton.IsLoaded()) return state.SkipWithError("no display device or no skeleton");
    for (auto& instance : scene->instances)
        instance->SetAttachment("veil", variant == Variant::Clipped ? "window" : nullptr);
    auto* second = static_cast<SkeletonPageTexture*>(scene->skeleton.atlas->Pages()[1]->rendererObject);
    second->pageEntry = scene->pages[variant == Variant::OneTexture ? 0 : 1];
    Bench_FinishDevice();
    float frame = 0;
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        draw(*scene, frame);
        GR_D3D_Finish_Frame(false);
        frame += 1;
        state.PauseTiming();
        Bench_FinishDevice();
        state.ResumeTiming();
    }
}

void BM_Skeletons(benchmark::State& state) { TimeFrames(state, DrawSkeletons, Variant::Plain); }
void BM_ClippedSkeletons(benchmark::State& state) { TimeFrames(state, DrawSkeletons, Variant::Clipped); }
void BM_SkeletonsOneTexture(benchmark::State& state) { TimeFrames(state, DrawSkeletons, Variant::OneTexture); }
void BM_PlainSprites(benchmark::State& state) { TimeFrames(state, DrawSprites, Variant::Plain); }
BENCHMARK(BM_Skeletons)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClippedSkeletons)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkeletonsOneTexture)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSprites)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Bench_RatioReporter reporter({
        {"200 fixture skeletons posed and drawn / 600 draw_sprite_ext (1,200 triangles each)",
         "BM_Skeletons/real_time", "BM_PlainSprites/real_time"},
        {"the same 200 with the clipping attachment shown / 600 draw_sprite_ext", "BM_ClippedSkeletons/real_time",
         "BM_PlainSprites/real_time"},
        {"the same 200 with both pages on one texture / 600 draw_sprite_ext", "BM_SkeletonsOneTexture/real_time",
         "BM_PlainSprites/real_time"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
