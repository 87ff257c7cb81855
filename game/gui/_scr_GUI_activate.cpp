// Makes the element at a path the end of the active chain: the elements that leave the chain hear
// User Event 1, deepest first, before those that join it hear User Event 0, top down, and the
// target's start states are then followed down. Only a menu root runs it, from its passes; the
// other code asks the root through scr_GUI_schedule.
#include "gui/GuiTree.h"

#include <vector>

namespace {

using namespace game;
using namespace game::gui;

Value _scr_GUI_activate(const Script& s) {
    const Value object = s.Get(BuiltinVar<"object_index">);
    if (!s.Call<"object_is_ancestor">(object, kGuiMenu).Truth()) {
        s.Call<"show_error">("You are not allowed to call _scr_GUI_activate, use scr_GUI_schedule instead", true);
        return Value();
    }
    const Value path = s.Arg(0);
    Value target = kNoone;
    s.With(s.Arg(1), [&](const Code& source) { target = source.CallScript<"scr_GUI_get">(path); });
    if (IsNoone(target)) {
        ReportNotFound(path);
        return false;
    }
    if (s.GetOn(target, Var<"locked">).Truth()) return Value();

    // The climb to the first active element, the pivot; the nearest to it is activated first. The
    // root ends the climb even while it is off: only the menu switch turns it on.
    std::vector<Value> joining;
    Value pivot = target;
    while (!s.GetOn(pivot, Var<"active">).Truth() && !IsNoone(s.GetOn(pivot, Var<"parent">))) {
        joining.push_back(pivot);
        pivot = s.GetOn(pivot, Var<"parent">);
    }
    const std::vector<Value> leaving = ActiveChainBelow(s, pivot);
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) Deactivate(s, *it);
    for (auto it = joining.rbegin(); it != joining.rend(); ++it) Activate(s, *it);

    for (Value current = target;;) {
        const Value start = s.GetOn(current, Var<"start_state">);
        if (Equal(start, Value(kNoChild))) break;
        const Value child = ChainChild(s, current, start);
        if (IsNoone(child)) break;
        Activate(s, child);
        current = child;
    }
    return true;
}

GAME_SCRIPT_ASSET(_scr_GUI_activate, GAME_FUNCTION(_scr_GUI_activate));

}  // namespace
