// Sets which directions a held key may not leave a child of the calling container by: left, right,
// top and bottom. Only a new press leaves it that way.
#include "gui/ElementDirections.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_element_set_stoppers(const Script& s) {
    SetChildDirections(s, &Direction::stop);
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_element_set_stoppers, GAME_FUNCTION(scr_GUI_element_set_stoppers));

}  // namespace
