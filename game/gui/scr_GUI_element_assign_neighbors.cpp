// Gives a child of the calling container its neighbours to the left, right, top and bottom: paths
// resolved from the container, or noone where that direction leads nowhere.
#include "gui/ElementDirections.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_element_assign_neighbors(const Script& s) {
    SetChildDirections(s, &Direction::neighbour);
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_element_assign_neighbors, GAME_FUNCTION(scr_GUI_element_assign_neighbors));

}  // namespace
