// CInstance::CollideInstance for two overlapping instances of 32 x 32 sprites that meet: box
// sprites (the box test alone), rotated-rectangle sprites turned by 30 degrees (the separating-axis
// test after the box), and precise sprites with solid masks (the per-pixel test, which meets a
// solid pixel only where the overlap starts), each as a ratio to the box-only pair in the same run.
#include "runtime/gc/GlobalRoots.h"
#include "sprites/Sprite.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

enum PairKind { BOX, ROTATED, PRECISE };

// Sprite 0 is a box sprite, 1 a rotated rectangle, 2 precise with a mask that is solid only in its
// bottom-right quarter, so that the pixel test walks most of the overlap before it meets.
std::vector<datafile::SpriteDef> Sprites() {
    std::vector<datafile::SpriteDef> sprites(3);
    const int32_t kinds[] = {SPRITE_COLLISION_BOX, SPRITE_COLLISION_ROTATED, SPRITE_COLLISION_PRECISE};
    for (int i = 0; i < 3; ++i) {
        datafile::SpriteDef& s = sprites[size_t(i)];
        s.name = "spr_" + std::to_string(i);
        s.width = s.height = 32;
        s.bboxRight = s.bboxBottom = 31;
        s.collisionKind = kinds[i];
    }
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (int y = 16; y < 32; ++y) rows[size_t(y)] = std::string(16, '.') + std::string(16, '#');
    sprites[2].masks = {datafile::MaskFromRows(rows)};
    return sprites;
}

void BM_CollideInstance(benchmark::State& state) {
    const auto kind = PairKind(state.range(0));
    BenchRoom room(2, Sprites());
    CInstance& a = *room.instances[0];
    CInstance& b = *room.instances[1];
    for (CInstance* instance : {&a, &b}) {
        instance->SetSpriteIndex(int32_t(kind));
        if (kind == ROTATED) instance->SetImageAngle(30);
    }
    a.SetPosition(0, 0);
    b.SetPosition(4, 4);
    a.UpdateBoundingBox(true);
    b.UpdateBoundingBox(true);
    if (!a.CollideInstance(&b, true)) state.SkipWithError("the pair does not collide");
    for (auto _ : state) benchmark::DoNotOptimize(a.CollideInstance(&b, true));
}
BENCHMARK(BM_CollideInstance)->Arg(BOX)->Arg(ROTATED)->Arg(PRECISE);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({{"rotated pair / box pair", "BM_CollideInstance/1", "BM_CollideInstance/0"},
                                  {"precise pair / box pair", "BM_CollideInstance/2", "BM_CollideInstance/0"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
