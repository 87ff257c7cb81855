// One frame of 1,000 instances each posing its own skeleton of 20 bones (an animation turning every
// bone, the state's update and apply, the world transforms and bounds), against the same number of
// plain 2 x 3 affine products (one per bone of every instance), in the same run.
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kInstances = 1000;
constexpr int kBones = 20;

// A chain of 20 bones, each turned back and forth by a looping one-second animation.
const CSkeletonSprite& ChainSkeleton() {
    static const CSkeletonSprite* sprite = [] {
        std::string json = R"({"bones": [{"name": "b0"})";
        std::string timelines;
        for (int i = 1; i < kBones; ++i)
            json += ",{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string(i - 1) +
                    "\", \"x\": 8, \"rotation\": 5}";
        for (int i = 0; i < kBones; ++i)
            timelines += std::string(i ? "," : "") + "\"b" + std::to_string(i) +
                         R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 20}, {"time": 1, "angle": 0}]})";
        json += R"(], "animations": [{"name": "sway", "bones": {)" + timelines + "}}]}";
        auto* made = new CSkeletonSprite();
        made->BuildFromTexts("", 0, json.data(), json.size(), "", nullptr);
        return made;
    }();
    return *sprite;
}

void PoseSkeletons(benchmark::State& state) {
    const CSkeletonSprite& sprite = ChainSkeleton();
    if (!sprite.IsLoaded()) state.SkipWithError("the chain skeleton did not load");
    std::vector<std::unique_ptr<CSkeletonInstance>> instances;
    for (int i = 0; i < kInstances; ++i) instances.push_back(std::make_unique<CSkeletonInstance>(&sprite));
    float frame = 0;
    for (auto _ : state) {
        frame += 1;
        for (int i = 0; i < kInstances; ++i) instances[size_t(i)]->Update(frame + float(i % 7), 10, 20, 1, 1, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(instances.back()->skeleton->bones.back().worldX);
    }
    state.counters["bones_per_frame"] = double(kInstances * kBones);
}

// The baseline: each bone's world matrix as its parent's times its local one.
void PlainAffine(benchmark::State& state) {
    struct Affine {
        float a, b, c, d, x, y;
    };
    std::vector<Affine> locals(size_t(kInstances * kBones)), worlds(locals.size());
    for (size_t i = 0; i < locals.size(); ++i) {
        const float angle = float(i % 13) * 0.1f;
        locals[i] = {std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle), 8, 0};
    }
    for (auto _ : state) {
        for (int n = 0; n < kInstances; ++n) {
            const size_t first = size_t(n * kBones);
            worlds[first] = locals[first];
            for (size_t i = first + 1; i < first + kBones; ++i) {
                const Affine& p = worlds[i - 1];
                const Affine& l = locals[i];
                worlds[i] = {p.a * l.a + p.b * l.c, p.a * l.b + p.b * l.d, p.c * l.a + p.d * l.c,
                             p.c * l.b + p.d * l.d,  p.a * l.x + p.b * l.y + p.x, p.c * l.x + p.d * l.y + p.y};
            }
        }
        benchmark::DoNotOptimize(worlds.back().x);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(PoseSkeletons)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainAffine)->Unit(benchmark::kMicrosecond);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Bench_RatioReporter reporter({{"Posing 1,000 skeletons of 20 bones / as many affine products", "PoseSkeletons",
                                   "PlainAffine"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
