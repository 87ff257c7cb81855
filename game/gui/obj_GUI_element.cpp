// The element that holds the focus and hands it on: to the neighbour that a menu direction names
// while it is active, and to itself when the pointer hovers it in mouse mode while it is not. Both
// go through the menu root's schedule, so the focus moves at the start of the third pass.
#include "common/VariableDefaults.h"
#include "gui/ElementDirections.h"
#include "gui/GuiTree.h"

#include <utility>

namespace {

using namespace game;
using namespace game::gui;

void ElementPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"activate_on_mouse_hover">, false}}); }

void ElementCreate(const Code& code) {
    code.EventInherited();
    // A call without a position leaves the element where it was created: at its creator's.
    for (const auto& [k, axis] : {std::pair{1, &BuiltinVar<"x">}, std::pair{2, &BuiltinVar<"y">}}) {
        const Value position = CreationArgument(code, k);
        if (!position.IsUndefined()) code.Set(*axis, position);
    }
    for (const Direction& direction : kDirections) {
        code.Set(*direction.neighbour, kNoone);
        code.Set(*direction.stop, false);
    }
    // A container that keeps hover to itself decides whether its elements hover.
    const Value parent = code.Get(Var<"parent">);
    const bool inContainer = code.Call<"instance_exists">(parent).Truth() &&
                             code.CallScript<"instance_is_type">(parent, kGuiCustomContainer).Truth();
    code.Set(Var<"activate_on_mouse_hover_enabled">,
             inContainer ? code.GetOn(parent, Var<"can_hover_other_containers">) : Value(true));
}

// Every direction that fires schedules its neighbour; the root keeps the last, so bottom wins over
// top over right over left.
void ElementActiveStep(const Code& code) {
    code.EventInherited();
    for (const Direction& direction : kDirections) {
        if (!code.CallScript<"nav_input_check">(direction.action).Truth()) continue;
        const Value neighbour = code.Get(*direction.neighbour);
        if (IsNoone(neighbour)) continue;
        if (code.Get(Var<"active">).Truth() && code.Get(*direction.stop).Truth() &&
            !code.CallScript<"nav_input_check_pressed">(direction.action).Truth()) {
            continue;
        }
        code.CallScript<"scr_GUI_schedule">(neighbour, code.Get(Var<"parent">));
    }
}

bool Hovered(const Code& code) {
    return code.GetOn(Value(kGuiMenu), Var<"mouse_mode">).Truth() && code.Get(Var<"activate_on_mouse_hover">).Truth() &&
           code.Get(Var<"activate_on_mouse_hover_enabled">).Truth() && PointerOnElement(code);
}

void ElementInactiveStep(const Code& code) {
    code.EventInherited();
    if (Hovered(code)) code.CallScript<"scr_GUI_schedule">(code.Get(Var<"_name">), code.Get(Var<"parent">));
}

GAME_OBJECT(obj_GUI_element, GAME_HANDLER(PreCreate_0, ElementPreCreate), GAME_HANDLER(Create_0, ElementCreate),
            GAME_HANDLER(Other_22, ElementActiveStep), GAME_HANDLER(Other_21, ElementInactiveStep));

}  // namespace
