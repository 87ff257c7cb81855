#include "simulation/physics/PhysicsParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// Passes over the pairs each step: the second settles most of what the first push moved into
// another particle's way. Pairs with a particle of static pressure take more, so that a deep
// pool of them keeps its spacing under the weight above.
constexpr int kSpacingPasses = 2;
constexpr int kStaticPressurePasses = 6;
// Pairs are found this many diameters apart or closer: the pushes of spacing need those closer
// than one diameter, the behaviours of the flags also the neighbours just past touching.
constexpr float kPairReach = 1.5f;

// Cell numbers are held in this range, so that far-flung particles share the edge cells rather
// than overflow; a cell farther out is simply crowded.
constexpr float kFarthestCell = float(1 << 30);

int32_t CellNumber(float coordinate) {
    const float cell = std::floor(coordinate);
    if (!(cell > -kFarthestCell)) return -(1 << 30);
    return cell < kFarthestCell ? int32_t(cell) : 1 << 30;
}

// Cells side by side in a row take neighbouring buckets, and a row's cells lie one row stride
// after the row above, so that the search walks the table mostly forward.
uint32_t CellHash(int32_t x, int32_t y, uint32_t rowStride) { return uint32_t(x) + uint32_t(y) * rowStride; }

}  // namespace

// The particles are counted into buckets of a hash table by their cell, and their cells and
// places copied out in bucket order, so that a bucket's particles are read one after another.
// Each particle pairs with the later particles of its own cell and with every particle of four of
// the eight cells around it (right, and the three below), so that every pair is found once; the
// cell of each candidate is compared, since two cells may share a bucket.
void CPhysicsParticleSystem::FindPairs() {
    pairs_.clear();
    const int32_t count = Count();
    if (count < 2) return;
    const float reach = kPairReach * 2 * radius, perCell = 1 / reach;
    uint32_t buckets = 1;
    while (buckets < 2 * uint32_t(count)) buckets <<= 1;
    const uint32_t mask = buckets - 1;
    // Twice the square root of the table, or more: the rows of a pile up to four times as wide as
    // it is high lie side by side in the table without overlapping.
    uint32_t rowStride = 1;
    while (rowStride * rowStride < 4 * buckets) rowStride <<= 1;
    cellOf_.resize(size_t(count));
    cellStart_.assign(size_t(buckets) + 1, 0);
    for (int32_t i = 0; i < count; i++) {
        const b2Vec2& p = positions_[size_t(i)];
        const Cell cell{CellNumber(p.x * perCell), CellNumber(p.y * perCell)};
        const uint32_t bucket = CellHash(cell.x, cell.y, rowStride) & mask;
        cellOf_[size_t(i)] = int32_t(bucket);
        cellStart_[bucket]++;
    }
    // Running sums leave each bucket's end in its entry; the fill counts them down to its start.
    // Filled from the highest index down, each bucket lists its particles in rising order.
    for (uint32_t b = 1; b < buckets; b++) cellStart_[b] += cellStart_[b - 1];
    cellStart_[buckets] = count;
    sorted_.resize(size_t(count));
    for (int32_t i = count - 1; i >= 0; i--) {
        const b2Vec2& p = positions_[size_t(i)];
        sorted_[size_t(--cellStart_[size_t(cellOf_[size_t(i)])])] = {
            p, {CellNumber(p.x * perCell), CellNumber(p.y * perCell)}, i};
    }
    static constexpr Cell kForward[4] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    const float reach2 = reach * reach;
    for (int32_t k = 0; k < count; k++) {
        const SortedParticle& a = sorted_[size_t(k)];
        const auto pairWith = [&](const SortedParticle& b, Cell cell) {
            if (b.cell.x != cell.x || b.cell.y != cell.y) return;
            const float distance2 = b2DistanceSquared(a.position, b.position);
            if (distance2 >= reach2) return;
            const bool aFirst = a.index < b.index;
            const b2Vec2 apart = aFirst ? b.position - a.position : a.position - b.position;
            const float distance = std::sqrt(distance2);
            // Two particles on one spot part along x, the lower index to the left.
            const b2Vec2 normal = distance > b2_epsilon ? (1 / distance) * apart : b2Vec2(1, 0);
            pairs_.push_back({aFirst ? a.index : b.index, aFirst ? b.index : a.index, 1 - distance / reach, normal});
        };
        const int32_t bucketEnd = cellStart_[size_t(cellOf_[size_t(a.index)]) + 1];
        for (int32_t m = k + 1; m < bucketEnd; m++) pairWith(sorted_[size_t(m)], a.cell);
        for (const Cell& step : kForward) {
            const Cell cell{a.cell.x + step.x, a.cell.y + step.y};
            const uint32_t bucket = CellHash(cell.x, cell.y, rowStride) & mask;
            for (int32_t m = cellStart_[bucket]; m < cellStart_[bucket + 1]; m++) pairWith(sorted_[size_t(m)], cell);
        }
    }
}

// Each pair closer than one diameter is pushed apart to one diameter, the push shared by how
// freely each moves (a wall not at all), and loses the speed at which its two approach. Members
// of one rigid group are held by their group instead. A pair with powder in it also rubs: the
// way its two slid past each other in the step shrinks by up to the friction times the first
// push.
void CPhysicsParticleSystem::KeepSpacing() {
    const float diameter = 2 * radius;
    const bool staticPressure = std::any_of(flags_.begin(), flags_.end(), [](uint32_t flags) {
        return flags & PHYSICS_PARTICLE_STATIC_PRESSURE;
    });
    const int passes = staticPressure ? kStaticPressurePasses : kSpacingPasses;
    for (int pass = 0; pass < passes; pass++) {
        for (const Pair& pair : pairs_) {
            const size_t a = size_t(pair.a), b = size_t(pair.b);
            const uint32_t either = flags_[a] | flags_[b];
            if (pass >= kSpacingPasses && !(either & PHYSICS_PARTICLE_STATIC_PRESSURE)) continue;
            const bool wallA = flags_[a] & PHYSICS_PARTICLE_WALL, wallB = flags_[b] & PHYSICS_PARTICLE_WALL;
            if (wallA && wallB) continue;
            if (groups_[a] && groups_[a] == groups_[b] && (groups_[a]->flags & PHYSICS_GROUP_RIGID)) continue;
            const b2Vec2 apart = positions_[b] - positions_[a];
            const float distance = apart.Length();
            if (distance >= diameter) continue;
            const b2Vec2 normal = distance > b2_epsilon ? (1 / distance) * apart : pair.normal;
            const float shareA = wallA ? 0.0f : wallB ? 1.0f : 0.5f;
            const float shareB = 1 - shareA;
            const float overlap = diameter - distance;
            positions_[a] -= (overlap * shareA) * normal;
            positions_[b] += (overlap * shareB) * normal;
            const float approach = b2Dot(velocities_[b] - velocities_[a], normal);
            if (approach < 0) {
                velocities_[a] += (approach * shareA) * normal;
                velocities_[b] -= (approach * shareB) * normal;
            }
            // Friction acts once a step, on the first push.
            if (pass > 0 || !(either & PHYSICS_PARTICLE_POWDER)) continue;
            const b2Vec2 slid = (positions_[b] - stepStart_[b]) - (positions_[a] - stepStart_[a]);
            const b2Vec2 tangent = slid - b2Dot(slid, normal) * normal;
            const float length = tangent.Length();
            if (length <= b2_epsilon) continue;
            const b2Vec2 undo = (std::min(length, PHYSICS_POWDER_FRICTION * overlap) / length) * tangent;
            positions_[a] += shareA * undo;
            positions_[b] -= shareB * undo;
        }
    }
}
