#include "audio/effects/WavetableLFO.h"

#include "audio/effects/EffectClamp.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

float InverseRamp(float x) { return 1.0f - x; }
float Ramp(float x) { return x; }
// Starts at 0 and peaks at the half period, like the other shapes but the inverse ramp.
float Sine(float x) { return (std::sin(x * 6.2831855f - 1.5707964f) + 1.0f) * 0.5f; }
float Square(float x) { return x < 0.5f ? 0.0f : 1.0f; }
float Triangle(float x) { return x < 0.5f ? 2.0f * x : 2.0f - 2.0f * x; }

using ShapeFunction = float (*)(float);
constexpr ShapeFunction kShapes[WAVETABLE_SHAPE_COUNT] = {InverseRamp, Ramp, Sine, Square, Triangle};

// The tables of every oscillator, built on the main thread by the first one initialised and read by
// the mixer thread; they live until the process ends. A table whose allocation failed stays null
// (its oscillators output 1) and is tried again at the next initialisation.
std::atomic<float*> s_tables[WAVETABLE_SHAPE_COUNT] = {};
bool s_tablesBuilt = false;

void BuildTables() {
    for (int32_t s = 0; s < WAVETABLE_SHAPE_COUNT; ++s) {
        if (s_tables[s].load(std::memory_order_relaxed)) continue;
        auto* table = static_cast<float*>(
            MemoryManager_Alloc(sizeof(float) * WAVETABLE_LENGTH, __FILE__, __LINE__, true));
        if (!table) return;
        for (int32_t i = 0; i < WAVETABLE_LENGTH; ++i) table[i] = kShapes[s](float(i) / float(WAVETABLE_LENGTH));
        s_tables[s].store(table, std::memory_order_release);
    }
    s_tablesBuilt = true;
}

// The phase brought back into [0, 1) in one step, however far it went.
float Wrap(float phase) { return phase - std::floor(phase); }

}  // namespace

void WavetableLFO::Init() {
    *this = WavetableLFO();
    if (!s_tablesBuilt) BuildTables();
}

float WavetableLFO::Next() {
    const float* table = s_tables[shape].load(std::memory_order_acquire);
    if (!table) return 1.0f;
    const float p = Effect_Clamp(phase, 0.0f, 1.0f) * float(WAVETABLE_LENGTH);
    const int32_t i = int32_t(p);
    const float f = p - float(i);
    const int32_t i0 = i >= WAVETABLE_LENGTH ? i - WAVETABLE_LENGTH : i;
    const int32_t i1 = i + 1 >= WAVETABLE_LENGTH ? i - (WAVETABLE_LENGTH - 1) : i + 1;
    const float value = table[i0] + (table[i1] - table[i0]) * f;
    phase += increment;
    if (phase >= 1.0f) phase = Wrap(phase);
    return value;
}

void WavetableLFO::SetRate(float hertz) {
    rate = Effect_Clamp(hertz, 0.0f, 20.0f);
    increment = rate / float(sampleRate);
}

void WavetableLFO::SetSampleRate(int64_t newRate) {
    sampleRate = newRate;
    increment = rate / float(newRate);
}

void WavetableLFO::SetOffset(float newOffset) {
    const float o = Effect_Clamp(newOffset, 0.0f, 1.0f);
    phase = phase + o - offset;
    offset = o;
    if (phase >= 1.0f || phase < 0.0f) phase = Wrap(phase);
}

void WavetableLFO::SetShape(int32_t newShape) { shape = std::clamp(newShape, 0, WAVETABLE_SHAPE_COUNT - 1); }
