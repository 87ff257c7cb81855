// A goal without a lock, open from the start.
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr int kLightSprite = 177;
constexpr int kNoPulse = -1;

constexpr PortalLook kEndSectionLook{-1, 180, 19, 495, 262, 244, 179};

// Its parent, the level goal, gave it a pulsing light, its collision mask and the list of keys that
// the parent's Clean Up frees with the surfaces; the light stays steady here, and the mask is kept.
void EndSectionCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(10, 30, 200), 0.7, 1);
    code.Set(Var<"light_scale_max">, kNoPulse);
    code.Set(Var<"light_y_offset">, -24);
    code.Set(Var<"_image_speed">, 0);
    code.Set(Var<"portal_active">, true);
    GoalPortal_Reset(code);
    GoalPortal_SetSprites(code, kEndSectionLook);
    GoalPortal_CountTransition(code);
    GoalPortal_ShowOpen(code);
}

GAME_OBJECT(obj_goal_end_section, GAME_HANDLER(Create_0, EndSectionCreate),
            GAME_HANDLER(Other_12, GoalPortal_StepOpening), GAME_HANDLER(Other_15, GoalPortal_EnterShockwave),
            GAME_HANDLER(Draw_0, GoalPortal_Draw));

}  // namespace
