// The spring chains of a lava pool: each spring is pulled back to rest and damped, then hands a
// share of its height difference to each neighbour, so that a disturbance spreads as waves and
// calms down.
#include "entities/LavaPool.h"

#include <algorithm>
#include <cmath>

namespace game::lava {

std::vector<double> ReadChainArray(const Code& pool, const VariableName& array) {
    const Value values = pool.Get(array);
    const double length = pool.Call<"array_length">(values).Real();
    std::vector<double> numbers;
    for (int i = 0; i < int(length); ++i) numbers.push_back(values.At(i).Real());
    return numbers;
}

namespace {

void Write(const Code& pool, const VariableName& array, const std::vector<double>& numbers) {
    for (size_t i = 0; i < numbers.size(); ++i) pool.SetAt(array, int(i), numbers[i]);
}

// The three passes over one chain; each finishes before the next begins. The travelling wave moves
// the rest height of the top chain only.
void StepChain(const Code& pool, const Chain& chain, bool travellingWave) {
    const int n = int(pool.Get(*chain.last).Real());
    if (n < 0) return;
    const size_t count = size_t(n) + 1;
    std::vector<double> h = ReadChainArray(pool, *chain.displacement), v = ReadChainArray(pool, *chain.velocity);
    std::vector<double> toPrevious = ReadChainArray(pool, *chain.toPrevious), toNext = ReadChainArray(pool, *chain.toNext);
    for (std::vector<double>* array : {&h, &v, &toPrevious, &toNext}) array->resize(std::max(array->size(), count), 0.0);

    const double k = pool.Get(Var<"k">).Real(), d = pool.Get(Var<"d">).Real(), spread = pool.Get(Var<"spread">).Real();
    const double amplitude = pool.Get(Var<"amplitude">).Real(), freq = pool.Get(Var<"freq">).Real();
    const double phase = pool.Get(Global<"game_tick">).Real() * pool.Get(Var<"timescale">).Real();
    for (int i = 0; i <= n; ++i) {
        const double w = travellingWave ? amplitude * std::sin((i + phase) * freq) : 0.0;
        v[i] += -k * (h[i] + w) - d * v[i];
        h[i] += v[i];
    }
    for (int i = 0; i <= n; ++i) {
        if (i > 0) {
            toPrevious[i] = spread * (h[i] - h[i - 1]);
            v[i - 1] += toPrevious[i];
        }
        if (i < n) {
            toNext[i] = spread * (h[i] - h[i + 1]);
            v[i + 1] += toNext[i];
        }
    }
    for (int i = 0; i <= n; ++i) {
        if (i > 0) h[i - 1] += toPrevious[i];
        if (i < n) h[i + 1] += toNext[i];
    }
    Write(pool, *chain.displacement, h);
    Write(pool, *chain.velocity, v);
    Write(pool, *chain.toPrevious, toPrevious);
    Write(pool, *chain.toNext, toNext);
}

}  // namespace

void StepSprings(const Code& pool) {
    StepChain(pool, kChains[kTop], true);
    if (pool.Get(Var<"only_top">).Truth()) return;
    for (const Edge edge : {kBottom, kLeft, kRight}) StepChain(pool, kChains[edge], false);
}

}  // namespace game::lava
