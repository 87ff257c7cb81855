// A hub's portal to a world, counted from 0: open when the save slot has unlocked that world, with
// a tooltip that shows the confirm button while the player stands in it.
#include "common/VariableDefaults.h"
#include "entities/GoalPortal.h"
#include "gui/TooltipOwner.h"

namespace {

using namespace game;

constexpr double kPromptAbove = 72;
constexpr int kLightSprite = 177;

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
    TooltipOwner_Create(code, kPromptAbove);
    if (code.Get(Var<"portal_active">).Truth()) GoalPortal_ShowOpen(code);
    GoalPortal_SetLook(code, kSectionLook);
    GoalPortal_CountTransition(code);
}

void GoalSectionStep(const Code& code) {
    GoalPortal_StepOpening(code);
    TooltipOwner_Tick(code);
}

void GoalSectionCleanUp(const Code& code) {
    code.EventInherited();
    GoalPortal_FreeSurfaces(code);
}

}  // namespace

GAME_OBJECT(obj_goal_section, GAME_HANDLER(PreCreate_0, GoalSectionPreCreate), GAME_HANDLER(Create_0, GoalSectionCreate),
            GAME_HANDLER(Other_12, GoalSectionStep), GAME_HANDLER(Other_15, GoalPortal_EnterShockwave),
            GAME_HANDLER(Other_16, TooltipOwner_PlayerAt), GAME_HANDLER(Draw_0, GoalPortal_Draw),
            GAME_HANDLER(CleanUp_0, GoalSectionCleanUp));
