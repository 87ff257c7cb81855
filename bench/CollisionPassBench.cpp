// The collision index and the collision pass: box movers at a fixed density (half of an object
// with a collision event with the other, solid, half; the event turns the mover back), the motion and collision passes of a frame
// against the motion pass alone, with the candidate pairs and collisions per frame as counters;
// the tree's search against a brute-force scan of the same boxes; and a placement test against
// 1,000 static solids through the tree against the direct scan of them; the same for the
// instance_place and collision_rectangle_list builtins called as compiled code calls them.
#include "core/collision/CollisionPass.h"
#include "core/collision/CollisionTree.h"
#include "core/collision/TemporaryPlacement.h"
#include "core/instances/MotionPass.h"
#include "core/startup/BuiltinRegistration.h"
#include "data/structures/CDSList.h"
#include "data/structures/DSHandleTables.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/VMCall.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/InstanceLists.h"
#include "sprites/Sprite.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A 16 x 16 box sprite.
std::vector<datafile::SpriteDef> Sprites() {
    datafile::SpriteDef box;
    box.name = "spr_box";
    box.width = box.height = 16;
    box.bboxRight = box.bboxBottom = 15;
    return {box};
}

// obj_a has a collision event with obj_b, which is solid.
std::vector<datafile::ObjectDef> Objects() {
    datafile::ObjectDef a, b;
    a.name = "obj_a";
    a.sprite = 0;
    a.events = {{4, 1, 0}};
    b.name = "obj_b";
    b.sprite = 0;
    b.solid = true;
    return {a, b};
}

// One box per 48 x 48 pixels.
constexpr float kCell = 48;

float Side(int64_t count) { return std::ceil(std::sqrt(float(count))) * kCell; }

// One instance per cell, shifted a little within it, so that no two start overlapping.
void Scatter(BenchRoom& room, bool moving) {
    std::mt19937 random(7);
    const int64_t columns = int64_t(Side(int64_t(room.instances.size())) / kCell);
    std::uniform_real_distribution<float> jitter(0, kCell - 20), speed(-1, 1);
    int64_t cell = 0;
    for (CInstance* instance : room.instances) {
        instance->SetPosition(float(cell % columns) * kCell + jitter(random), float(cell / columns) * kCell + jitter(random));
        ++cell;
        // A solid pair goes back to its previous positions, which must not be the placement's.
        instance->xPrevious = instance->x;
        instance->yPrevious = instance->y;
        if (moving) {
            instance->SetHSpeed(speed(random));
            instance->SetVSpeed(speed(random));
        }
    }
    Collision_EventPass();
}

// What the step does before the passes: remember the position, and wrap the room's edges.
void BeginFrame(BenchRoom& room, float side) {
    for (CInstance* instance : room.instances) {
        if (instance->x < 0 || instance->x > side) instance->SetPosition(std::fmod(instance->x + side, side), instance->y);
        if (instance->y < 0 || instance->y > side) instance->SetPosition(instance->x, std::fmod(instance->y + side, side));
        instance->xPrevious = instance->x;
        instance->yPrevious = instance->y;
    }
}

void BM_MotionPass(benchmark::State& state) {
    BenchRoom room(int32_t(state.range(0)), Sprites(), Objects());
    Scatter(room, true);
    const float side = Side(state.range(0));
    for (auto _ : state) {
        BeginFrame(room, side);
        Run_MotionPass();
    }
}

void BM_MotionAndCollisionPass(benchmark::State& state) {
    BenchRoom room(int32_t(state.range(0)), Sprites(), Objects());
    Scatter(room, true);
    const float side = Side(state.range(0));
    int64_t candidates = 0, collided = 0;
    for (auto _ : state) {
        BeginFrame(room, side);
        Run_MotionPass();
        Collision_EventPass();
        candidates += Collision_Stats.candidates;
        collided += Collision_Stats.collided;
    }
    state.counters["pairs/frame"] = benchmark::Counter(double(candidates) / double(state.iterations()));
    state.counters["collisions/frame"] = benchmark::Counter(double(collided) / double(state.iterations()));
}

BENCHMARK(BM_MotionPass)->Arg(500)->Arg(2000)->Arg(5000);
BENCHMARK(BM_MotionAndCollisionPass)->Arg(500)->Arg(2000)->Arg(5000);

// 5,000 boxes; each query is a 64 x 64 rectangle.
constexpr int kSearchBoxes = 5000;

struct Boxes {
    std::vector<CollisionTree::Rect> rects;
    CollisionTree tree{COLLISION_TREE_BLOCK};
    std::vector<CollisionTree::Rect> queries;
    Boxes() {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> position(0, Side(kSearchBoxes));
        for (int i = 0; i < kSearchBoxes; ++i) {
            const float x = position(random), y = position(random);
            rects.push_back({{x, y}, {x + 16, y + 16}});
            tree.Insert(rects.back(), reinterpret_cast<CInstance*>(intptr_t(i + 1)));
        }
        for (int i = 0; i < 256; ++i) {
            const float x = position(random), y = position(random);
            queries.push_back({{x, y}, {x + 64, y + 64}});
        }
    }
};

void BM_TreeSearch(benchmark::State& state) {
    static Boxes boxes;
    size_t next = 0;
    for (auto _ : state) {
        int found = 0;
        boxes.tree.Search(boxes.queries[next++ & 255], [&](CInstance*) {
            ++found;
            return true;
        });
        benchmark::DoNotOptimize(found);
    }
}

void BM_BruteForceSearch(benchmark::State& state) {
    static Boxes boxes;
    size_t next = 0;
    for (auto _ : state) {
        const CollisionTree::Rect& query = boxes.queries[next++ & 255];
        int found = 0;
        for (const CollisionTree::Rect& rect : boxes.rects) found += CollisionTree::Overlap(rect, query);
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_TreeSearch);
BENCHMARK(BM_BruteForceSearch);

// Instance 0 is placed in turn at 256 places over 1,000 static solids spread over the room.
constexpr int32_t kSolids = 1000;

void PlaceSolids(BenchRoom& room) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> position(0, Side(kSolids));
    for (size_t i = 0; i < room.instances.size(); ++i) {
        room.instances[i]->SetSpriteIndex(0);
        if (i == 0) continue;
        room.instances[i]->instanceFlags |= INSTANCE_FLAG_SOLID;
        room.instances[i]->SetPosition(position(random), position(random));
    }
    Collision_FlushDirtyInstances();
}

// The i-th of the 256 places instance 0 is put at in turn.
float PlaceX(int64_t i) { return float(i * 37 % 256) / 256 * Side(kSolids); }
float PlaceY(int64_t i) { return float(i * 91 % 256) / 256 * Side(kSolids); }

void BM_PlaceMeetingTree(benchmark::State& state) {
    BenchRoom room(kSolids + 1, Sprites());
    PlaceSolids(room);
    CInstance* mover = room.instances[0];
    int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mover->PlaceMeeting(PlaceX(i), PlaceY(i), INSTANCE_TARGET_ALL));
        ++i;
    }
}

void BM_PlaceMeetingScan(benchmark::State& state) {
    BenchRoom room(kSolids + 1, Sprites());
    PlaceSolids(room);
    CInstance* mover = room.instances[0];
    int64_t i = 0;
    for (auto _ : state) {
        bool met = false;
        Collision_WithInstanceAt(mover, PlaceX(i), PlaceY(i), [&] {
            for (size_t j = 1; j < room.instances.size() && !met; ++j) met = room.instances[j]->CollideInstance(mover, true);
        });
        benchmark::DoNotOptimize(met);
        ++i;
    }
}

BENCHMARK(BM_PlaceMeetingTree);
BENCHMARK(BM_PlaceMeetingScan);

// The builtins as compiled code calls them, against the same questions asked by a direct scan.
struct BuiltinRoom {
    BenchRoom room{kSolids + 1, Sprites()};
    int32_t instancePlace = -1, rectangleList = -1, list = -1;
    BuiltinRoom() {
        Runner_RegisterBuiltins();
        PlaceSolids(room);
        Code_Function_IndexOf("instance_place", &instancePlace);
        Code_Function_IndexOf("collision_rectangle_list", &rectangleList);
        int32_t create = -1;
        Code_Function_IndexOf("ds_list_create", &create);
        RValue handle;
        Value_InitUnset(&handle);
        list = int32_t(Call(create, {}, handle).real);
    }
    ~BuiltinRoom() { Code_Function_FreeAll(); }
    RValue& Call(int32_t id, const std::vector<double>& reals, RValue& result) {
        RValue args[9];
        RValue* pointers[9];
        for (size_t i = 0; i < reals.size(); ++i) {
            Value_InitReal(&args[i], reals[i]);
            pointers[i] = &args[i];
        }
        return VM_CallBuiltin(room.instances[0], room.instances[0], result, int(reals.size()), id, pointers);
    }
};

void BM_InstancePlaceBuiltin(benchmark::State& state) {
    BuiltinRoom world;
    RValue result;
    Value_InitUnset(&result);
    int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.Call(world.instancePlace, {PlaceX(i), PlaceY(i), INSTANCE_TARGET_ALL}, result));
        ++i;
    }
    Value_Free(&result);
}

void BM_InstancePlaceScan(benchmark::State& state) {
    BuiltinRoom world;
    CInstance* mover = world.room.instances[0];
    int64_t i = 0;
    for (auto _ : state) {
        CInstance* found = nullptr;
        Collision_WithInstanceAt(mover, PlaceX(i), PlaceY(i), [&] {
            for (size_t j = 1; j < world.room.instances.size() && !found; ++j)
                if (world.room.instances[j]->CollideInstance(mover, true)) found = world.room.instances[j];
        });
        benchmark::DoNotOptimize(found);
        ++i;
    }
}

// A 64 x 64 rectangle; the list is emptied after each call.
void BM_CollisionRectangleListBuiltin(benchmark::State& state) {
    BuiltinRoom world;
    RValue result;
    Value_InitUnset(&result);
    CDS_List* list = DS_GetList(world.list);
    int64_t i = 0;
    for (auto _ : state) {
        const double x = PlaceX(i), y = PlaceY(i);
        benchmark::DoNotOptimize(
            world.Call(world.rectangleList, {x, y, x + 64, y + 64, INSTANCE_TARGET_ALL, 0, 0, double(world.list), 1}, result));
        list->Clear();
        ++i;
    }
    Value_Free(&result);
}

void BM_CollisionRectangleListScan(benchmark::State& state) {
    BuiltinRoom world;
    std::vector<CInstance*> hits;
    int64_t i = 0;
    for (auto _ : state) {
        const float x = PlaceX(i), y = PlaceY(i);
        hits.clear();
        for (CInstance* instance : world.room.instances)
            if (instance->CollideRectangle(x, y, x + 64, y + 64, false)) hits.push_back(instance);
        benchmark::DoNotOptimize(hits.data());
        ++i;
    }
}

BENCHMARK(BM_InstancePlaceBuiltin);
BENCHMARK(BM_InstancePlaceScan);
BENCHMARK(BM_CollisionRectangleListBuiltin);
BENCHMARK(BM_CollisionRectangleListScan);

// The mover turns back, so that pairs part again as they do in a game.
void TurnBack(TVObjectBase* self, TVObjectBase*) {
    auto* mover = static_cast<CInstance*>(self);
    mover->SetHSpeed(-mover->GetHSpeed());
    mover->SetVSpeed(-mover->GetVSpeed());
}

}  // namespace

// The collision event's handler.
void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) {
    static NameIdRecord* none[] = {nullptr};
    static ScriptTableEntry scripts[] = {{"ovl_Object_obj_a_Collision_0", reinterpret_cast<CodeFunction>(TurnBack), nullptr}};
    *table = CompiledCodeLinkTable{nullptr, 0, 1, 1, 1, none, none, scripts, &StackTrace_Head};
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"motion+collision / motion, 500 movers", "BM_MotionAndCollisionPass/500", "BM_MotionPass/500"},
        {"motion+collision / motion, 2000 movers", "BM_MotionAndCollisionPass/2000", "BM_MotionPass/2000"},
        {"motion+collision / motion, 5000 movers", "BM_MotionAndCollisionPass/5000", "BM_MotionPass/5000"},
        {"brute-force scan / tree search, 5000 boxes", "BM_BruteForceSearch", "BM_TreeSearch"},
        {"place_meeting by direct scan / through the tree, 1000 solids", "BM_PlaceMeetingScan", "BM_PlaceMeetingTree"},
        {"instance_place builtin / direct scan, 1000 solids", "BM_InstancePlaceBuiltin", "BM_InstancePlaceScan"},
        {"collision_rectangle_list builtin / direct scan, 1000 solids", "BM_CollisionRectangleListBuiltin",
         "BM_CollisionRectangleListScan"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
