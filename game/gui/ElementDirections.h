#pragma once

// The four directions in which a navigable element hands the focus on: the neighbour variable,
// the stop flag and the menu action of each, in the order in which the active step tries them.
#include "common/GameCode.h"

namespace game::gui {

struct Direction {
    const VariableName* neighbour;
    const VariableName* stop;
    int action;  // "menu_left", "menu_right", "menu_up", "menu_down"
};

inline const Direction kDirections[] = {
    {&Var<"left">, &Var<"left_stop">, 11},
    {&Var<"right">, &Var<"right_stop">, 13},
    {&Var<"top">, &Var<"top_stop">, 10},
    {&Var<"bottom">, &Var<"bottom_stop">, 12},
};

// Run as the container: stores arguments 1 to 4 in the named child's variables of the four
// directions (its neighbours, or its stop flags); a name that is no child ends the game.
void SetChildDirections(const Script& s, const VariableName* Direction::*field);

}  // namespace game::gui
