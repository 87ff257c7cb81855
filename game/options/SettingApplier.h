#pragma once

// Apply scripts that only carry their setting's validated value into a global variable.
#include "common/GameCode.h"

namespace game {

// Stores the value as it arrives in the named global.
template <FixedName Variable>
Value StoreSetting(const Script& s) {
    s.Set(Global<Variable>, s.Arg(0));
    return Value();
}

}  // namespace game
