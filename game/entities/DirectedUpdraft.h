#pragma once

// The Create of an updraft that pushes one way: the updraft's own Create, then its direction.
#include "common/GameCode.h"

namespace game {

inline void DirectedUpdraftCreate(const Code& code, int hsp, int vsp) {
    code.EventInherited();
    if (hsp != 0) code.Set(Var<"hsp_dir">, hsp);
    if (vsp != 0) code.Set(Var<"vsp_dir">, vsp);
}

}  // namespace game
