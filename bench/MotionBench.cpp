// The motion pass over a room of 10,000 instances with friction, gravity and speed, against the
// same single-precision arithmetic over a plain array of the motion fields, in the same run. The
// ratio is what the instances' setters, snapping and list walk add to the bare arithmetic.
#include "core/instances/MotionPass.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/MotionMath.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Two benchmarks run the same motion over 10,000 objects: BM_MotionPass through instances and
// Run_MotionPass, BM_PlainMotion through a vector of structs. Start gives both the same speeds,
// friction and gravity, so the ratio compares equal work. Neither resets its objects between
// iterations, so each iteration continues from the motion the last one left.
constexpr int32_t kInstances = 10000;

// The motion fields, as the instances hold them.
struct Motion {
    float x, y, hspeed, vspeed, speed, direction, friction, gravity, gravityDirection;
};

// The speeds cycle through -3 to 3: i = 0 gives -3, i = 3 gives 0 and i = 6 gives 3, so both
// directions and rest occur.
void Start(float& hspeed, float& friction, float& gravity, int32_t i) {
    hspeed = float(i % 7) - 3;
    friction = 0.01f;
    gravity = 0.001f;
}

// The pass's arithmetic without instances: friction, then gravity, then the move.
__attribute__((noinline)) void PlainMotion(std::vector<Motion>& motions) {
    for (Motion& m : motions) {
        if (m.friction != 0) {
            const float s = m.speed;
            // Friction pulls the speed towards zero from either side: 3 becomes 2.99, -3 becomes
            // -2.99.
            const float t = s > 0 ? s - m.friction : s + m.friction;
            // A speed of exactly 0 fails all three tests; without that, t would be 0.01 and
            // friction would start a resting object moving.
            if ((s > 0 && t < 0) || (s < 0 && t > 0) || (s != 0 && t != s)) {
                // A sign change means friction overshot: 0.005 - 0.01 is -0.005, which is stored
                // as 0.
                m.speed = (s > 0 && t < 0) || (s < 0 && t > 0) ? 0 : t;
                const float radians = m.direction * kMotionRadiansPerDegree;
                m.hspeed = Motion_Snap(std::cos(radians) * m.speed);
                m.vspeed = Motion_Snap(-std::sin(radians) * m.speed);
            }
        }
        if (m.gravity != 0) {
            const float radians = m.gravityDirection * kMotionRadiansPerDegree;
            // y grows downwards, hence the minus on the sine: at 270 degrees the sine is -1, so
            // vspeed rises by 0.001.
            m.hspeed += std::cos(radians) * m.gravity;
            m.vspeed -= std::sin(radians) * m.gravity;
            const float degrees = std::atan2(m.vspeed, m.hspeed) / kMotionRadiansPerDegree;
            // atan2 is turned into counterclockwise degrees: hspeed 1 with vspeed 1 gives 45,
            // hence 315, and vspeed -1 gives -45, hence 45.
            const float angle = m.hspeed != 0 ? (degrees <= 0 ? -degrees : 360 - degrees) : m.vspeed > 0 ? 270.0f : 90.0f;
            // A tiny positive angle makes 360 - degrees round to 360, which fmod folds to 0.
            m.direction = std::fmod(Motion_Snap(angle), 360.0f);
            m.speed = Motion_Snap(std::sqrt(m.hspeed * m.hspeed + m.vspeed * m.vspeed));
        }
        m.x += m.hspeed;
        m.y += m.vspeed;
    }
}

void BM_MotionPass(benchmark::State& state) {
    BenchRoom room(kInstances);
    if (int32_t(room.instances.size()) != kInstances) state.SkipWithError("the room did not get its instances");
    for (int32_t i = 0; i < int32_t(room.instances.size()); ++i) {
        CInstance& instance = *room.instances[size_t(i)];
        float hspeed, friction, gravity;
        Start(hspeed, friction, gravity, i);
        instance.SetFriction(friction);
        instance.SetGravity(gravity);
        instance.SetHSpeed(hspeed);
    }
    for (auto _ : state) Run_MotionPass();
    // Inverting the rate gives seconds per instance: 100 microseconds an iteration over 10,000
    // instances is 1e-8, or 10 ns.
    state.counters["ns_per_instance"] =
        benchmark::Counter(double(kInstances), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MotionPass);

void BM_PlainMotion(benchmark::State& state) {
    std::vector<Motion> motions(kInstances);
    for (int32_t i = 0; i < kInstances; ++i) {
        Motion& m = motions[size_t(i)];
        m = Motion{0, 0, 0, 0, 0, 0, 0, 0, 270};
        Start(m.hspeed, m.friction, m.gravity, i);
        // Friction rebuilds hspeed from speed and direction, so these must agree with it from the
        // start: -2 becomes speed 2 at 180 degrees.
        m.speed = std::fabs(m.hspeed);
        m.direction = m.hspeed < 0 ? 180.0f : 0.0f;
    }
    for (auto _ : state) {
        PlainMotion(motions);
        benchmark::DoNotOptimize(motions.data());
    }
    state.counters["ns_per_instance"] =
        benchmark::Counter(double(kInstances), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainMotion);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The names are strings, so renaming a benchmark function means changing them here too.
    Bench_RatioReporter reporter({{"motion pass / plain arithmetic", "BM_MotionPass", "BM_PlainMotion"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
