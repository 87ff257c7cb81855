#pragma once

// An object's Pre-Create event: the defaults of the variables that a room's instance code may
// replace before the Create event reads them.
#include "common/GameCode.h"

#include <initializer_list>
#include <utility>

namespace game {

using VariableDefault = std::pair<const VariableName*, Value>;

// The parent's defaults first, then the object's own, in the order given.
inline void DeclareDefaults(const Code& code, std::initializer_list<VariableDefault> defaults) {
    code.EventInherited();
    for (const auto& [variable, value] : defaults) code.Set(*variable, value);
}

}  // namespace game
