// Ends the active chain below the element at a path, deepest first with each one's User Event 1;
// the element itself stays as it is, with no active child. False when the path names no element.
#include "gui/GuiTree.h"

#include <vector>

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_deactivate_fully(const Script& s) {
    const Value element = Find(s, s.Arg(0));
    if (IsNoone(element)) return false;
    const std::vector<Value> chain = ActiveChainBelow(s, element);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) Deactivate(s, *it);
    return true;
}

GAME_SCRIPT_ASSET(scr_GUI_deactivate_fully, GAME_FUNCTION(scr_GUI_deactivate_fully));

}  // namespace
