#pragma once

// The title's shortcuts to the first level of a later world: a title-screen button whose violet
// label names the world and whose press goes straight to that world's first level room, with no
// save slot loaded or made. Only the mouse reaches them: their screen gives them no neighbours.
#include "common/GameCode.h"

namespace game::screens {

namespace debug_world {

void Create(const Code& code, int world);
void Press(const Code& code, int world);

}  // namespace debug_world

// The handlers of the button for the world of the 0-based index.
template <int World>
void DebugWorldCreate(const Code& code) {
    debug_world::Create(code, World);
}
template <int World>
void DebugWorldPress(const Code& code) {
    debug_world::Press(code, World);
}

}  // namespace game::screens
