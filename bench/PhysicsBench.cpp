// A room's physics world against the bare engine: piles of 100, 500 and 1,000 boxes falling onto a
// floor, stepped for 30 frames from the same start by CPhysicsWorld::Step (with write-back and the
// boxes' empty collision events) and by a bare b2World of the same bodies, shapes, filters, time
// steps and iterations; a third run is the bare world that records its contacts into the runner's
// contact stack and drains it each frame, so that the share of recording and draining shows
// apart from the share of write-back and events. Counters: bodies stepped per second.
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "simulation/physics/PhysicsFixture.h"
#include "simulation/physics/PhysicsObject.h"
#include "simulation/physics/PhysicsWorld.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr float kScale = 0.1f;      // metres per pixel
constexpr int32_t kFrameRate = 60;  // frames per second
constexpr int kFrames = 30;         // frames stepped per run
constexpr int kColumns = 20;
constexpr int32_t kIterations = 10;

// obj_box has an empty collision event with itself.
std::vector<datafile::ObjectDef> Objects() {
    datafile::ObjectDef box;
    box.name = "obj_box";
    box.events = {{4, 0, 0}};
    return {box};
}

// Box i of the pile, in metres: stacks a metre apart whose boxes (0.9 metres high) start 5
// centimetres apart, the lowest just above the floor (whose top is at y = 20), so that the stacks
// settle into touching from the first frames on.
b2Vec2 PilePlace(int i) {
    return b2Vec2(float(i % kColumns) * 1.0f, 20.0f - 0.5f - float(i / kColumns) * 0.95f);
}

void AddFloor(b2World& world) {
    b2BodyDef definition;
    definition.position.Set(float(kColumns) / 2, 20.5f);
    b2PolygonShape shape;
    shape.SetAsBox(float(kColumns), 0.5f);
    world.CreateBody(&definition)->CreateFixture(&shape, 0);
}

// The runner's world: each box bound from one definition to its instance.
struct RunnerPile {
    std::unique_ptr<CPhysicsWorld> world;

    RunnerPile(BenchRoom& room, int32_t updateSpeed) : world(std::make_unique<CPhysicsWorld>(kScale, updateSpeed)) {
        AddFloor(world->Engine());
        CPhysicsFixture* box = PhysicsFixture_Create();
        box->SetBoxShape(0.45f, 0.45f);
        box->definition.density = 1;
        for (size_t i = 0; i < room.instances.size(); ++i) {
            CInstance* instance = room.instances[i];
            instance->ReleasePhysicsLink();
            const b2Vec2 at = PilePlace(int(i));
            instance->x = at.x / kScale;
            instance->y = at.y / kScale;
            world->BindFixture(*box, instance, 0, 0, false);
        }
        PhysicsFixture_Delete(box->id);
    }
    ~RunnerPile() {
        world.reset();
    }
};

// Records the contacts as the runner's listener does.
class RecordingListener : public b2ContactListener {
public:
    explicit RecordingListener(CPhysicsContactStack& stack) : stack_(stack) {}
    void BeginContact(b2Contact* contact) override {
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) stack_.Add(contact);
    }
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { stack_.Add(contact); }

private:
    CPhysicsContactStack& stack_;
};

// The same bodies in a bare engine world, with the engine's own filter of the same bits.
struct BarePile {
    b2World world{b2Vec2(0, 10)};

    explicit BarePile(int count) {
        AddFloor(world);
        b2PolygonShape shape;
        shape.SetAsBox(0.45f, 0.45f);
        for (int i = 0; i < count; ++i) {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position = PilePlace(i);
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.density = 1;
            fixture.friction = 0.2f;
            fixture.filter.categoryBits = 1;
            fixture.filter.maskBits = 1;
            world.CreateBody(&definition)->CreateFixture(&fixture);
        }
    }
    // The sub-steps of the runner's step at this update speed.
    void Frame(int32_t updateSpeed) {
        const float dt = 1.0f / float(updateSpeed);
        for (float r = float(updateSpeed) / float(kFrameRate); r > 0; r -= 1)
            world.Step(r > 1 ? dt : r * dt, kIterations, kIterations);
        world.ClearForces();
    }
};

void Rate(benchmark::State& state) {
    state.counters["bodies/s"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)) * kFrames, benchmark::Counter::kIsRate);
}

void BM_RunnerWorld(benchmark::State& state) {
    BenchRoom room(int32_t(state.range(0)), {}, Objects());
    const auto updateSpeed = int32_t(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto pile = std::make_unique<RunnerPile>(room, updateSpeed);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) pile->world->Step(kFrameRate, false);
        state.PauseTiming();
        pile.reset();
        state.ResumeTiming();
    }
    Rate(state);
}

void BM_BareWorld(benchmark::State& state) {
    const auto updateSpeed = int32_t(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto pile = std::make_unique<BarePile>(int(state.range(0)));
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) pile->Frame(updateSpeed);
        state.PauseTiming();
        pile.reset();
        state.ResumeTiming();
    }
    Rate(state);
}

void BM_BareWorldRecording(benchmark::State& state) {
    const auto updateSpeed = int32_t(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto pile = std::make_unique<BarePile>(int(state.range(0)));
        CPhysicsContactStack stack;
        RecordingListener listener(stack);
        pile->world.SetContactListener(&listener);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            pile->Frame(updateSpeed);
            while (PhysicsContactRecord* record = stack.Pop()) benchmark::DoNotOptimize(record);
        }
        state.PauseTiming();
        pile.reset();
        state.ResumeTiming();
    }
    Rate(state);
}

void Piles(benchmark::internal::Benchmark* benchmark) {
    for (int64_t count : {100, 500, 1000})
        for (int64_t speed : {60, 120}) benchmark->Args({count, speed});
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RunnerWorld)->Apply(Piles);
BENCHMARK(BM_BareWorld)->Apply(Piles);
BENCHMARK(BM_BareWorldRecording)->Apply(Piles);

void EmptyCollision(TVObjectBase*, TVObjectBase*) {}

}  // namespace

// The boxes' empty collision event.
void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) {
    static NameIdRecord* none[] = {nullptr};
    static ScriptTableEntry scripts[] = {
        {"ovl_Object_obj_box_Collision_0", reinterpret_cast<CodeFunction>(EmptyCollision), nullptr}};
    *table = CompiledCodeLinkTable{nullptr, 0, 1, 1, 1, none, none, scripts, &StackTrace_Head};
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<Bench_Comparison> comparisons;
    for (const char* count : {"100", "500", "1000"}) {
        for (const char* speed : {"60", "120"}) {
            const std::string args = std::string("/") + count + "/" + speed;
            const std::string label = std::string(count) + " boxes at update speed " + speed;
            comparisons.push_back({"runner / bare world, " + label, "BM_RunnerWorld" + args ,
                                   "BM_BareWorld" + args });
            comparisons.push_back({"recording and draining / bare world, " + label,
                                   "BM_BareWorldRecording" + args , "BM_BareWorld" + args });
        }
    }
    Bench_RatioReporter reporter(comparisons);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
