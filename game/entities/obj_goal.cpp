// The level's goal: closed while the level holds a key that has not reached it, then opening;
// open from the start in a level without keys. The player ends the level in it while it is open.
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr int kKey = 166;
constexpr int kLightSprite = 177;

constexpr PortalLook kGoalLook{212, 212, 593, 482, 445, 584, 488};

// Keys made before the goal lock it; those made after it never reach it.
void GoalCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(10, 30, 200), 0.6, 1, 0.8, 4, 1);
    code.Set(Var<"light_y_offset">, -24);
    code.Set(Var<"_image_speed">, 0);
    code.Set(Var<"list_keys">, code.Call<"ds_list_create">());
    code.Set(Var<"portal_active">, false);
    GoalPortal_Reset(code);
    code.Set(Var<"amount_locks">, code.Call<"instance_exists">(kKey).Truth() ? 1 : 0);
    GoalPortal_SetLook(code, kGoalLook);
    GoalPortal_CountTransition(code);
    if (Equal(code.Get(Var<"amount_locks">), Value(0))) {
        code.Set(Var<"portal_active">, true);
        GoalPortal_ShowOpen(code);
    }
}

// Opens once every lock holds a delivered key and the last key has arrived and gone.
void GoalStep(const Code& code) {
    const Value locks = code.Get(Var<"amount_locks">);
    if (!Equal(locks, Value(0)) && Equal(locks, code.Call<"ds_list_size">(code.Get(Var<"list_keys">))) &&
        !code.Call<"instance_exists">(kKey).Truth()) {
        code.Set(Var<"portal_active">, true);
        code.Set(BuiltinVar<"sprite_index">, code.Get(Var<"sprite_active">));
    }
    GoalPortal_StepOpening(code);
}

void GoalCleanUp(const Code& code) {
    code.EventInherited();
    code.Call<"ds_list_destroy">(code.Get(Var<"list_keys">));
    GoalPortal_FreeSurfaces(code);
}

GAME_OBJECT(obj_goal, GAME_HANDLER(Create_0, GoalCreate), GAME_HANDLER(Other_12, GoalStep),
            GAME_HANDLER(Other_15, GoalPortal_EnterShockwave), GAME_HANDLER(Draw_0, GoalPortal_Draw),
            GAME_HANDLER(CleanUp_0, GoalCleanUp));

}  // namespace
