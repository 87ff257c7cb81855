#pragma once

// The variable defaults that several kinds of entity share; each object's Pre-Create declares its
// own set with one of these.
#include "common/VariableDefaults.h"

namespace game {

// The pairing number of a portal; the lamps and torches carry one too, which they never read.
inline void PortalPairDefaults(const Code& code) { DeclareDefaults(code, {{&Var<"portal_id">, 0}}); }

// The gate that a switch opens, or that a parachute is tagged with.
inline void GateDefaults(const Code& code) { DeclareDefaults(code, {{&Var<"gate_id">, 0}}); }

// A gate block's gate, whether it leads the gate, and the ticks it waits once triggered.
inline void GateBlockDefaults(const Code& code) {
    DeclareDefaults(code, {{&Var<"gate_id">, 0}, {&Var<"first">, false}, {&Var<"unlockduration">, 15}});
}

// The ticks between a turret's shots, and before its first.
inline void TurretDefaults(const Code& code) {
    DeclareDefaults(code, {{&Var<"shoot_interval">, 120}, {&Var<"delay">, 0}});
}

}  // namespace game
