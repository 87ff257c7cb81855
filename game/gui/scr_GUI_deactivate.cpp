// Switches the element at a path and its active chain off without a word: no focus hook runs and
// every `state` stays, so the next activation above it finds the recorded chain and runs its
// User Events 1 then. False when the path names no element.
#include "gui/GuiTree.h"

#include <vector>

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_deactivate(const Script& s) {
    const Value element = Find(s, s.Arg(0));
    if (IsNoone(element)) return false;
    s.SetOn(element, Var<"active">, false);
    const std::vector<Value> chain = ActiveChainBelow(s, element);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) s.SetOn(*it, Var<"active">, false);
    return true;
}

GAME_SCRIPT_ASSET(scr_GUI_deactivate, GAME_FUNCTION(scr_GUI_deactivate));

}  // namespace
