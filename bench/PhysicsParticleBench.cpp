// A world's particles poured into a box: 1,000, 5,000 and 20,000 particles dropped as a square
// block into a box twice as wide, each step one sixtieth of a second of the solver's passes.
// Counters: particles stepped per second, the shares of the pair passes (finding the pairs, the
// behaviours and the spacing) and of the fixture pass in the step, and the step's share of a 16.7 ms frame. The baseline is a plain loop over copies of
// the same position and velocity arrays that only adds gravity and damping and moves, timed in
// the same run.
//
// Then one row per behaviour: 5,000 particles of the behaviour's flag poured the same way (for
// barriers, a floor of barrier walls under plain water; for bodies, plain water with dynamic
// boxes dropped into it), whole steps timed, each as a ratio to the plain-spacing solver on the
// plain pour: the same passes without the behaviours (move, pairs, spacing, fixtures).
#include "simulation/physics/PhysicsWorld.h"

#include "BenchSupport.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <benchmark/benchmark.h>

#include <pmmintrin.h>
#include <xmmintrin.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kScale = 0.1f;           // metres per pixel
constexpr float kRadius = 0.25f;         // metres
constexpr float kStep = 1.0f / 60;       // seconds
constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kPourSteps = 60;           // steps before timing: the block has reached the floor

// A box of static walls around a floor `width` metres wide at y = 50, and a square block of
// `count` particles falling into it.
struct Pour {
    std::unique_ptr<CPhysicsWorld> world = std::make_unique<CPhysicsWorld>(kScale, 60);

    explicit Pour(int64_t count, uint32_t flags = 0) {
        world->SetParticleRadius(kRadius / kScale);
        const float side = std::ceil(std::sqrt(float(count))) * 2 * kRadius;
        const float width = side * 2;
        Wall(25, 51, width / 2 + 1, 1);
        Wall(25 - width / 2 - 1, 50 - side, 1, side * 1.5f);
        Wall(25 + width / 2 + 1, 50 - side, 1, side * 1.5f);
        world->SetParticleMaxCount(int32_t(count));
        // Pixels for the world's builder: the block's centre and half size.
        world->BeginParticleGroup(flags, 0, 25 / kScale, (48 - side / 2) / kScale, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
        world->SetParticleGroupBox(side / 2 / kScale, side / 2 / kScale);
        world->EndParticleGroup();
        for (int i = 0; i < kPourSteps; i++) Step();
    }
    void Wall(float x, float y, float halfWidth, float halfHeight) {
        b2BodyDef definition;
        definition.position.Set(x, y);
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        world->Engine().CreateBody(&definition)->CreateFixture(&box, 0);
    }
    void Step() { world->Particles().Step(world->Engine(), kStep); }
};

// The rows of behaviours: what is added to the plain pour.
struct Behaviour {
    const char* name;
    uint32_t flags;
};
constexpr Behaviour kBehaviours[] = {
    {"water", 0},
    {"spring", PHYSICS_PARTICLE_SPRING},
    {"elastic", PHYSICS_PARTICLE_ELASTIC},
    {"viscous", PHYSICS_PARTICLE_VISCOUS},
    {"powder", PHYSICS_PARTICLE_POWDER},
    {"tensile", PHYSICS_PARTICLE_TENSILE},
    {"colour_mixing", PHYSICS_PARTICLE_COLOUR_MIXING},
    {"static_pressure", PHYSICS_PARTICLE_STATIC_PRESSURE},
    {"barrier", PHYSICS_PARTICLE_BARRIER},
    {"bodies", 0},
};
constexpr int64_t kBehaviourCount = 5000;

// The plain pour with the behaviour's additions, poured and settled like the others.
std::unique_ptr<Pour> BehaviourPour(const Behaviour& behaviour) {
    const std::string name = behaviour.name;
    if (name == "barrier") {
        auto pour = std::make_unique<Pour>(kBehaviourCount);
        // A floor of barrier walls a metre over the box's floor, across the whole box.
        CPhysicsWorld& world = *pour->world;
        world.SetParticleMaxCount(0);
        world.BeginParticleGroup(PHYSICS_PARTICLE_BARRIER | PHYSICS_PARTICLE_WALL, 0, 25 / kScale, 49 / kScale, 0, 0, 0,
                                 0, 0xFFFFFF, 1, 1, 0);
        world.SetParticleGroupBox(40 / kScale, kRadius / kScale);
        world.EndParticleGroup();
        return pour;
    }
    if (name == "bodies") {
        auto pour = std::make_unique<Pour>(kBehaviourCount);
        for (int i = 0; i < 10; i++) {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position.Set(25 - 10 + 2.0f * float(i), 10);
            b2PolygonShape box;
            box.SetAsBox(0.75f, 0.75f);
            pour->world->Engine().CreateBody(&definition)->CreateFixture(&box, 1);
        }
        for (int i = 0; i < kPourSteps; i++) {
            pour->world->Engine().Step(kStep, 10, 10);
            pour->Step();
        }
        return pour;
    }
    return std::make_unique<Pour>(kBehaviourCount, behaviour.flags);
}

// The plain-spacing solver: the passes of a step without the behaviours.
void BM_PlainSpacing(benchmark::State& state) {
    Pour pour(kBehaviourCount);
    CPhysicsParticleSystem& particles = pour.world->Particles();
    b2World& engine = pour.world->Engine();
    for (auto _ : state) {
        particles.RemoveZombies();
        particles.Move(engine.GetGravity(), kStep);
        particles.FindPairs();
        particles.KeepSpacing();
        particles.CollideWithFixtures(engine, kStep);
        particles.KeepToMoves(kStep);
    }
}

// Whole steps of the behaviour's pour, the engine's step included where bodies take part.
void BM_Behaviour(benchmark::State& state) {
    const Behaviour& behaviour = kBehaviours[state.range(0)];
    state.SetLabel(behaviour.name);
    const std::unique_ptr<Pour> pour = BehaviourPour(behaviour);
    const bool bodies = std::string(behaviour.name) == "bodies";
    for (auto _ : state) {
        if (bodies) pour->world->Engine().Step(kStep, 10, 10);
        pour->Step();
    }
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

void BM_ParticleStep(benchmark::State& state) {
    Pour pour(state.range(0));
    CPhysicsParticleSystem& particles = pour.world->Particles();
    b2World& engine = pour.world->Engine();
    double spacing = 0, fixtures = 0, total = 0;
    // The step's passes one by one, in its order, so that each can be timed.
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        particles.RemoveZombies();
        particles.Move(engine.GetGravity(), kStep);
        particles.MoveRigidGroups(kStep);
        const Clock::time_point beforeSpacing = Clock::now();
        particles.FindPairs();
        particles.ApplyPairBehaviours(kStep);
        particles.HoldSprings();
        particles.HoldElasticShapes();
        particles.KeepSpacing();
        particles.StopAtBarriers();
        const Clock::time_point beforeFixtures = Clock::now();
        particles.CollideWithFixtures(engine, kStep);
        const Clock::time_point afterFixtures = Clock::now();
        particles.KeepToMoves(kStep);
        particles.FitRigidGroups();
        const Clock::time_point end = Clock::now();
        spacing += Seconds(beforeSpacing, beforeFixtures);
        fixtures += Seconds(beforeFixtures, afterFixtures);
        total += Seconds(start, end);
    }
    const double steps = double(state.iterations());
    state.counters["particles/s"] = benchmark::Counter(steps * double(particles.Count()), benchmark::Counter::kIsRate);
    state.counters["spacing_share"] = spacing / total;
    state.counters["fixture_share"] = fixtures / total;
    state.counters["frame_share"] = total / steps / kFrameSeconds;
}

// Gravity, damping and the move alone, over copies of the pour's arrays.
void BM_PlainLoop(benchmark::State& state) {
    Pour pour(state.range(0));
    const CPhysicsParticleSystem& particles = pour.world->Particles();
    std::vector<b2Vec2> positions(particles.Positions(), particles.Positions() + particles.Count());
    std::vector<b2Vec2> velocities(particles.Velocities(), particles.Velocities() + particles.Count());
    const b2Vec2 pull = (particles.gravityScale * kStep) * pour.world->Engine().GetGravity();
    const float keep = std::max(0.0f, 1.0f - particles.damping * kStep);
    for (auto _ : state) {
        for (size_t i = 0; i < positions.size(); i++) {
            velocities[i] = keep * (velocities[i] + pull);
            positions[i] += kStep * velocities[i];
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.counters["particles/s"] =
        benchmark::Counter(double(state.iterations()) * double(positions.size()), benchmark::Counter::kIsRate);
}

void Counts(benchmark::internal::Benchmark* benchmark) {
    for (int64_t count : {1000, 5000, 20000}) benchmark->Arg(count);
    benchmark->Unit(benchmark::kMicrosecond);
}

// Four seconds of the pour after the drop, the same for every count, so that each times the same
// stretch of the block's collapse into a pile.
BENCHMARK(BM_ParticleStep)->Apply(Counts)->Iterations(Bench_Count(240));
BENCHMARK(BM_PlainLoop)->Apply(Counts);
BENCHMARK(BM_PlainSpacing)->Iterations(Bench_Count(240))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Behaviour)
    ->DenseRange(0, int64_t(std::size(kBehaviours)) - 1)
    ->Iterations(Bench_Count(240))
    ->Unit(benchmark::kMicrosecond);

}  // namespace


int main(int argc, char** argv) {
    // Speeds that damping has shrunk for thousands of steps turn denormal, which the processor
    // handles slowly; both loops flush them to zero so that neither measures that slow path.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    benchmark::Initialize(&argc, argv);
    std::vector<Bench_Comparison> comparisons;
    for (const char* count : {"1000", "5000", "20000"})
        comparisons.push_back({std::string("particle step / plain move, ") + count + " particles",
                               std::string("BM_ParticleStep/") + count + "/iterations:240",
                               std::string("BM_PlainLoop/") + count});
    for (size_t i = 0; i < std::size(kBehaviours); i++)
        comparisons.push_back({std::string(kBehaviours[i].name) + " step / plain spacing, 5000 particles",
                               "BM_Behaviour/" + std::to_string(i) + "/iterations:240",
                               "BM_PlainSpacing/iterations:240"});
    Bench_RatioReporter reporter(comparisons);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
