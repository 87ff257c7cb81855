// The tooltip above a hub object: a GUI element of its own, and what its owners read of it from
// its creation on, until the tooltip draws itself.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

// Not made by scr_GUI_create: it names itself and has no creator, so it belongs to no tree.
void TooltipCreate(const Code& code) {
    code.SetAt(Global<"_argument">, 0, "tooltip");
    code.Set(Global<"_creator">, kNoone);
    code.EventInherited();
    code.Set(Var<"touching">, false);
    code.Set(Var<"tooltip_image">, -1);
}

GAME_OBJECT(obj_tooltip, GAME_HANDLER(Create_0, TooltipCreate));

}  // namespace
