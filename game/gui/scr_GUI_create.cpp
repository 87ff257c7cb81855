// Creates a GUI element as a child of the calling element: the name and the further arguments
// reach the new element's Create through the global _argument array, its parent through the
// creator hand-over. The new element is registered with its parent when this returns.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_create(const Script& s) {
    const Value object = s.Arg(0);
    if (!s.Call<"object_is_ancestor">(object, kGuiParent).Truth()) {
        s.Call<"show_error">("scr_GUI_create can only create objects of type obj_GUI_parent", true);
    }
    const Value id = s.Get(BuiltinVar<"id">);
    if (!s.CallScript<"instance_is_type">(id, kGuiParent).Truth()) {
        s.Call<"show_error">("can't create a GUI object from outside of a GUI object", true);
    }
    // Entries beyond this call's arguments keep what earlier calls left there.
    for (int k = 1; k < s.argc; ++k) s.SetAt(Global<"_argument">, k - 1, s.Arg(k));
    s.Set(Global<"_argument_count">, s.argc - 1);
    s.CallScript<"global_SetCreator">(id);
    return s.Call<"instance_create_layer">(s.Get(BuiltinVar<"x">), s.Get(BuiltinVar<"y">), "GUI", object);
}

GAME_SCRIPT_ASSET(scr_GUI_create, GAME_FUNCTION(scr_GUI_create));

}  // namespace
