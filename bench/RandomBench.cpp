// The generator and the UTF-8 helpers against plain loops over the same work, timed in the same
// iteration. The reported time is the helper's; "ratio" is helper time over plain-loop time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "functions/Random.h"
#include "runtime/values/UTF8.h"

namespace {

constexpr int kBatch = 4096;

template <typename Helper, typename Plain>
void TimeAgainstPlainLoop(benchmark::State& state, int64_t itemsPerBatch, Helper helper, Plain plain) {
    using Clock = std::chrono::steady_clock;
    double helperSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        helper();
        auto t1 = Clock::now();
        plain();
        auto t2 = Clock::now();
        double seconds = std::chrono::duration<double>(t1 - t0).count();
        helperSeconds += seconds;
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * itemsPerBatch);
    state.counters["ratio"] = plainSeconds > 0 ? helperSeconds / plainSeconds : 0;
}

// One multiply-add per item: the cheapest generator step there is.
void PlainLcg() {
    uint32_t x = 1;
    for (int i = 0; i < kBatch; ++i) {
        x = x * 1664525u + 1013904223u;
        benchmark::DoNotOptimize(x);
    }
}

void BM_RandomNext(benchmark::State& state) {
    Random_SetSeed(1);
    TimeAgainstPlainLoop(state, kBatch, [] {
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(Random_Next());
    }, PlainLcg);
}
BENCHMARK(BM_RandomNext)->UseManualTime();

void BM_RandomIRandom(benchmark::State& state) {
    Random_SetSeed(1);
    TimeAgainstPlainLoop(state, kBatch, [] {
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(Random_IRandom(99));
    }, PlainLcg);
}
BENCHMARK(BM_RandomIRandom)->UseManualTime();

// About 64 KiB of mostly ASCII text with 2-, 3- and 4-byte characters mixed in.
const std::string& MixedText() {
    static const std::string text = [] {
        const char* parts[] = {"The quick brown fox ", "caf\xC3\xA9 ", "12\xE2\x82\xAC ", "jumps ",
                                "\xF0\x9F\x98\x80 ", "over the lazy dog. ", "\xE6\x97\xA5\xE6\x9C\xAC "};
        std::string s;
        for (size_t i = 0; s.size() < 65536; ++i) s += parts[(i * 3) % 7];
        return s;
    }();
    return text;
}

void BM_UTF8Length(benchmark::State& state) {
    const char* text = MixedText().c_str();
    TimeAgainstPlainLoop(state, static_cast<int64_t>(MixedText().size()),
        [text] { benchmark::DoNotOptimize(UTF8_Length(text)); },
        [text] {
            uint32_t n = 0;
            for (const char* p = text; *p; ++p) n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
            benchmark::DoNotOptimize(n);
        });
}
BENCHMARK(BM_UTF8Length)->UseManualTime();

// A character index to its byte near the end of the text, against stepping as many bytes.
void BM_UTF8IndexToByte(benchmark::State& state) {
    const char* text = MixedText().c_str();
    uint32_t index = UTF8_Length(text) - 1;
    TimeAgainstPlainLoop(state, index,
        [text, index] { benchmark::DoNotOptimize(UTF8_SkipChars(text, index)); },
        [text, index] {
            const char* p = text;
            for (uint32_t n = index; n > 0 && *p; --n) ++p;
            benchmark::DoNotOptimize(p);
        });
}
BENCHMARK(BM_UTF8IndexToByte)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
