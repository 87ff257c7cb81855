#pragma once

// What the two custom containers share: a panel that fades, eases toward its targets, takes the
// focus by itself a number of steps after a delayed scheduling, and may keep the mouse out of its
// children while it is not in use. They differ only in what the easing moves.
#include "common/GameCode.h"

namespace game::gui {

// What a container's easing moves toward (target_x, target_y).
enum class Eased { kScrollOffset, kPosition };

void ContainerPreCreate(const Code& code);
void ContainerCreate(const Code& code);
// Pass 14: the inherited pass, then the count since the delayed scheduling, the self-scheduling and
// the easing.
void ContainerStep(const Code& code, Eased eased);
// Focus gained and lost: a container that keeps hover to itself lets its children hover only while
// it has the focus.
void ContainerHover(const Code& code, bool gained);

}  // namespace game::gui
