// Destroys the element at a GUI path, with its subtree, at once; false when the path names none.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_destroy(const Script& s) {
    const Value element = s.CallScript<"scr_GUI_get">(s.Arg(0));
    if (Equal(element, Value(kNoone))) return false;
    s.Call<"instance_destroy">(element);
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_destroy, GAME_FUNCTION(scr_GUI_destroy));

}  // namespace
