// A button that toggles its `checked` flag on every press.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

void CheckboxCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"checked">, false);
}

void CheckboxPress(const Code& code) {
    code.EventInherited();
    code.Set(Var<"checked">, !code.Get(Var<"checked">).Truth());
}

GAME_OBJECT(obj_GUI_checkbox, GAME_HANDLER(Create_0, CheckboxCreate), GAME_HANDLER(Other_12, CheckboxPress));

}  // namespace
