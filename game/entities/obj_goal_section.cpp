// A hub's portal to a world, counted from 0: open when the save slot has unlocked that world, with
// a tooltip that shows the confirm button while the player stands in it.
#include "common/VariableDefaults.h"
#include "entities/GoalPortal.h"

namespace {

using namespace game;

constexpr int kPlayer = 290, kTooltip = 131;
constexpr int kLightSprite = 177;
constexpr int kMenuConfirm = 9;

constexpr PortalLook kSectionLook{212, 212, 593, 482, 445, 584, 488};

void GoalSectionPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"world_index">, 0}, {&Var<"portal_active">, true}});
}

// A portal open from the start shows no opening.
void GoalSectionCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(10, 30, 200), 0.7, 1);
    code.Set(Var<"light_y_offset">, -24);
    code.Set(Var<"portal_active">, code.CallScript<"scr_check_if_world_is_unlocked">(code.Get(Var<"world_index">)));
    code.Set(Var<"_image_speed">, 0);
    GoalPortal_Reset(code);
    code.Set(Var<"tooltip_object">, code.Call<"instance_create_layer">(code.Get(BuiltinVar<"x">),
                                                                      code.Get(BuiltinVar<"y">).Real() - 72, "GUI",
                                                                      kTooltip));
    if (code.Get(Var<"portal_active">).Truth()) GoalPortal_ShowOpen(code);
    GoalPortal_SetLook(code, kSectionLook);
    GoalPortal_CountTransition(code);
}

// The tooltip hides unless the hub's handling, later in the tick, finds the player still in the
// open portal and shows it again.
void GoalSectionStep(const Code& code) {
    GoalPortal_StepOpening(code);
    const Value tooltip = code.Get(Var<"tooltip_object">);
    if (code.GetOn(tooltip, Var<"touching">).Truth() &&
        code.Call<"place_meeting">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), kPlayer).Truth()) {
        code.SetOn(tooltip, Var<"touching">, false);
    }
}

void GoalSectionPlayerInside(const Code& code) {
    const Value tooltip = code.Get(Var<"tooltip_object">);
    code.SetOn(tooltip, Var<"tooltip_image">,
               code.CallScript<"scr_get_action_to_firstimage">(kMenuConfirm, code.Get(Global<"controller_type">)));
    code.SetOn(tooltip, Var<"touching">, true);
}

void GoalSectionCleanUp(const Code& code) {
    code.EventInherited();
    GoalPortal_FreeSurfaces(code);
}

}  // namespace

GAME_OBJECT(obj_goal_section, GAME_HANDLER(PreCreate_0, GoalSectionPreCreate), GAME_HANDLER(Create_0, GoalSectionCreate),
            GAME_HANDLER(Other_12, GoalSectionStep), GAME_HANDLER(Other_15, GoalPortal_EnterShockwave),
            GAME_HANDLER(Other_16, GoalSectionPlayerInside), GAME_HANDLER(Draw_0, GoalPortal_Draw),
            GAME_HANDLER(CleanUp_0, GoalSectionCleanUp));
