#include "runtime/gc/GCPolicy.h"

#include "runtime/gc/GCGeneration.h"

namespace {

// Below this much work a collection is cheap whatever it finds: stay with the young generation.
constexpr int32_t kMinimumVisits = 200;
constexpr int64_t kMinimumTraversalMicroseconds = 500;
// Survivors grown to more than this many times those of the reference collection.
constexpr double kGrowthThreshold = 2.0;
// A collection that frees less than this share of what its free ratio led to expect.
constexpr double kFreeRatioLimit = 4.0;
constexpr double kFreeRatioFactor = 0.5;
constexpr float kFreeRatioGrowth = 1.1f;
// Marking that costs this many times what it costs for the generation below.
constexpr double kTimeRatio = 2.0;
// Generation 4 is only ever collected on request.
constexpr int32_t kOldestAutomatic = 3;

bool ShouldPromote(int32_t generation) {
    GCGeneration* generations = GC_Generations();
    GCGeneration& record = generations[generation];
    if (record.referenceVisited == 0 ||
        (record.visited <= kMinimumVisits && record.traversalTime <= kMinimumTraversalMicroseconds)) {
        return false;
    }
    const int32_t referenceSurvivors = record.referenceVisited - record.referenceFreed;
    const double growth =
        referenceSurvivors > 0 ? double(record.visited - record.freed) / double(referenceSurvivors) : 0.0;
    if (growth > kGrowthThreshold) return true;

    if (generation < kOldestAutomatic && record.visited > 0) {
        if (record.freeRatio == 0.0f) return true;
        if (record.freeRatio > 0.0f) {
            const double freed = double(record.freed) / double(record.visited);
            const bool fewFreed = freed < kFreeRatioLimit && freed / record.freeRatio < kFreeRatioFactor;
            record.freeRatio *= kFreeRatioGrowth;
            if (fewFreed) return true;
        }
    }
    if (generation == 1 || generation == 2) {
        const int64_t below = generations[generation - 1].traversalTime;
        if (below >= 1 && double(record.traversalTime) / double(below) > kTimeRatio) return true;
    }
    return false;
}

}  // namespace

int32_t GC_ChooseNextGeneration(int32_t generation) {
    if (!ShouldPromote(generation)) return 0;
    if (generation + 1 <= kOldestAutomatic) return generation + 1;
    GCGeneration& oldest = GC_Generations()[kOldestAutomatic];
    oldest.referenceVisited = oldest.visited;
    return kOldestAutomatic;
}
