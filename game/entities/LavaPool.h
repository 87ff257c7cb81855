#pragma once

// What a lava pool's surface, its contacts and its drawing share: the four spring chains along its
// edges, a spring every four pixels.
#include "common/GameCode.h"

#include <array>
#include <vector>

namespace game::lava {

constexpr double kSpringSpacing = 4;

// One edge's chain: displacements, velocities, the hand-overs to the previous and the next spring,
// and the field that holds the chain's last index.
struct Chain {
    const VariableName* displacement;
    const VariableName* velocity;
    const VariableName* toPrevious;
    const VariableName* toNext;
    const VariableName* last;
};

enum Edge { kTop, kBottom, kLeft, kRight, kEdges };

inline const std::array<Chain, kEdges> kChains{{
    {&Var<"springs">, &Var<"springsVelocity">, &Var<"springDeltaL">, &Var<"springDeltaR">, &Var<"springCount">},
    {&Var<"springs2">, &Var<"springs2Velocity">, &Var<"spring2DeltaL">, &Var<"spring2DeltaR">, &Var<"springCount">},
    {&Var<"springsL">, &Var<"springsLVelocity">, &Var<"springLDeltaL">, &Var<"springLDeltaR">, &Var<"springCount_v">},
    {&Var<"springsR">, &Var<"springsRVelocity">, &Var<"springRDeltaL">, &Var<"springRDeltaR">, &Var<"springCount_v">},
}};

constexpr int kBubbleObject = 68;

// The body once as each bubble of the pool, in instance order.
template <class Body>
void ForEachBubble(const Code& pool, Body&& body) {
    const Value id = pool.Get(BuiltinVar<"id">);
    pool.With(Value(kBubbleObject), [&](const Code& bubble) {
        if (Equal(bubble.Get(Var<"lavablock">), id)) body(bubble);
    });
}

// The numbers of an array field of the pool; an entry past the array's end reads as 0.
std::vector<double> ReadChainArray(const Code& pool, const VariableName& array);

// One tick of every simulated chain.
void StepSprings(const Code& pool);

// The pool's Draw event: the waved body and its bubbles in the playfield view, its glow in the
// light view.
void DrawPool(const Code& pool);

}  // namespace game::lava
