// A check box that keeps at most one radio button of its parent checked: checking one presses
// every other checked one of the group, and the parent's `radio_state` names the checked one, or
// "noone". Pressing the checked one leaves none checked.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

void RadioCreate(const Code& code) {
    code.EventInherited();
    const Value parent = code.Get(Var<"parent">);
    if (code.Call<"instance_exists">(parent).Truth()) code.SetOn(parent, Var<"radio_state">, kNoChild);
}

void RadioPress(const Code& code) {
    code.EventInherited();
    const Value parent = code.Get(Var<"parent">);
    if (!code.Call<"instance_exists">(parent).Truth()) return;
    if (!code.Get(Var<"checked">).Truth()) {
        code.SetOn(parent, Var<"radio_state">, kNoChild);
        return;
    }
    const Value self = code.Get(BuiltinVar<"id">);
    code.With(parent, [&](const Code& group) {
        ForEachChild(group, [&](const Value& sibling) {
            if (Equal(sibling, self) || !group.CallScript<"instance_is_type">(sibling, kGuiRadioButton).Truth()) return;
            if (group.GetOn(sibling, Var<"checked">).Truth()) FireUserEvent(group, sibling, kPressed);
        });
    });
    code.SetOn(parent, Var<"radio_state">, code.Get(Var<"_name">));
}

GAME_OBJECT(obj_GUI_radiobutton, GAME_HANDLER(Create_0, RadioCreate), GAME_HANDLER(Other_12, RadioPress));

}  // namespace
