#pragma once

// What the goals and the hub's goal sections share: the sprites of their portal picture, its
// opening, its drawing with the light that fades in as it opens, the entry shockwave and the
// surfaces they free.
#include "common/GameCode.h"

namespace game {

// The sprites of one look of a portal, and the collision mask that goes with it (-1 where the
// look keeps the mask it finds).
struct PortalLook {
    int mask;
    int inactive, active, maskFrames, inner, cyanBorder, border;
};

// Sets the six portal sprites of the look; with them its collision mask.
void GoalPortal_SetSprites(const Code& code, const PortalLook& look);
void GoalPortal_SetLook(const Code& code, const PortalLook& look);
// The number of opening steps: the frame count of the border sprite.
void GoalPortal_CountTransition(const Code& code);
// The portal's state before it opens: closed, its clock at 1, no surfaces, the shockwave at its
// own position.
void GoalPortal_Reset(const Code& code);
// Shown open from the start, without an opening.
void GoalPortal_ShowOpen(const Code& code);
// One tick of the opening of an open portal: its clock runs down to the step and the mask follows
// as its cube.
void GoalPortal_StepOpening(const Code& code);
// The portal in the playfield view, its light in the light view, faded by how far it is open.
void GoalPortal_Draw(const Code& code);
// The shockwave of a player entering, from where the entering set it.
void GoalPortal_EnterShockwave(const Code& code);
void GoalPortal_FreeSurfaces(const Code& code);

// A world's variant of the level goal: the goal's set-up, then the world's look; a goal without
// locks is open again after the look.
template <const PortalLook& Look>
void GoalPortal_WorldGoalCreate(const Code& code) {
    code.EventInherited();
    GoalPortal_SetLook(code, Look);
    if (Equal(code.Get(Var<"amount_locks">), Value(0))) {
        code.Set(Var<"portal_active">, true);
        GoalPortal_ShowOpen(code);
    }
}

// A hub section of a world: the goal section's set-up, then the world's look.
template <const PortalLook& Look>
void GoalPortal_SectionCreate(const Code& code) {
    code.EventInherited();
    GoalPortal_SetLook(code, Look);
    GoalPortal_CountTransition(code);
}

}  // namespace game
