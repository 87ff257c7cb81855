#pragma once

// A hub object that the player uses with the confirm button: it glows in its own colour and owns a
// prompt above itself, which shows while the player stands at it.
#include "gui/TooltipOwner.h"

namespace game {

struct HubStandLook {
    int red, green, blue;
    double promptAbove;
};

// After the parent's Create: the light and the prompt.
void HubStand_Create(const Code& code, const HubStandLook& look);
// The stand's tick, after the parent's: the prompt goes in the tick the player leaves the stand.
void HubStand_Tick(const Code& code);

}  // namespace game
