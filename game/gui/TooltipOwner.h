#pragma once

// What a hub object does with the prompt it owns (an obj_tooltip in `tooltip_object`): it makes the
// prompt above itself, shows the confirm button's glyph on it while the player stands at it, and
// lets it go once the player has left.
#include "common/GameCode.h"

namespace game {

// The prompt, on the room layer "GUI", the height above the owner's position.
void TooltipOwner_Create(const Code& code, double height);
// The hub's handling found the player at the owner in this tick: the prompt shows the glyph of the
// confirm action's first binding for the current controller.
void TooltipOwner_PlayerAt(const Code& code);
// The owner's own tick: a shown prompt goes once the player no longer meets the owner's mask.
void TooltipOwner_Tick(const Code& code);

}  // namespace game
