// Evaluating a baked curve channel of 65 samples (a bezier of three points) against a plain binary
// search and interpolation over a copy of the same samples, in the same run. The counter "rebakes"
// shows that evaluations without a change never bake again: every bake takes a change stamp.
#include "layers/sequences/AnimCurve.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

CAnimCurveChannel* BakedChannel() {
    static CAnimCurveChannel* channel = [] {
        auto* made = new CAnimCurveChannel();
        made->type = ANIMCURVE_BEZIER;
        made->iterations = 16;
        made->points = static_cast<CCurvePoint**>(MemoryManager_Alloc(sizeof(CCurvePoint*) * 3, __FILE__, __LINE__, true));
        const float points[3][2] = {{0, 0}, {0.4f, 1}, {1, 0.25f}};
        for (const auto& [x, y] : points) {
            auto* point = new CCurvePoint();
            point->posx = x;
            point->value = y;
            point->outHandleX = 0.1f;
            point->inHandleX = -0.1f;
            made->points[made->pointCount++] = point;
        }
        made->Evaluate(0);
        return made;
    }();
    return channel;
}

// The same search and interpolation written plainly over a vector.
float PlainEvaluate(const std::vector<CurveSample>& samples, float x) {
    x = x < 0 ? 0 : (x > 1 ? 1 : x);
    size_t lo = 0, hi = samples.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (samples[mid].x <= x) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const CurveSample& a = samples[lo];
    const CurveSample& b = samples[lo + 1];
    return a.x == b.x ? a.y : a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
}

// Inputs that walk the whole range, so that every branch of the search is taken.
constexpr int kInputs = 256;
float Input(int i) { return float(i % kInputs) / float(kInputs - 1); }

void Evaluate(benchmark::State& state) {
    CAnimCurveChannel* channel = BakedChannel();
    if (channel->bakedCount != 65) state.SkipWithError("the channel did not bake 65 samples");
    const int32_t stamps = SequenceChangeCounter;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(channel->Evaluate(Input(i++)));
    state.counters["rebakes"] = double(SequenceChangeCounter - stamps);
}

void PlainSearch(benchmark::State& state) {
    CAnimCurveChannel* channel = BakedChannel();
    const std::vector<CurveSample> samples(channel->baked, channel->baked + channel->bakedCount);
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PlainEvaluate(samples, Input(i++)));
}

BENCHMARK(Evaluate);
BENCHMARK(PlainSearch);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Bench_RatioReporter reporter({{"Evaluate of 65 samples / plain search", "Evaluate", "PlainSearch"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
