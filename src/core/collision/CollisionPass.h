#pragma once

#include <cstdint>

class CInstance;

// A checker and an instance its box met in the collision pass.
struct CollisionPair {
    CInstance* checker;
    CInstance* found;
};

// What the last collision pass did: tree entries visited, candidate pairs, pairs that collided.
struct CollisionPassStats {
    int64_t visited = 0;
    int64_t candidates = 0;
    int64_t collided = 0;
};
extern CollisionPassStats Collision_Stats;

// The step's collision pass: every queued instance queries the tree, and the pairs whose objects
// have a collision event with each other and really collide get their events.
void Collision_EventPass();
// Both collision events of a candidate pair, with the push-back of solid instances.
void Collision_HandlePair(const CollisionPair& pair);
