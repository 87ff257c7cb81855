// Opens a dialog over the current screen of the first menu root: an element of a dialog object that
// belongs to no screen's tree, at the root's position, put last on the root's dialog list (which
// gives it the step from now on) and active at once. The name and further arguments reach the
// dialog's Create as scr_GUI_create hands them over. Without a menu root nothing opens.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kGuiDialog = 1140;  // obj_GUI_dialog

Value scr_GUI_dialog(const Script& s) {
    const Value object = s.Arg(0);
    if (!s.Call<"object_is_ancestor">(object, kGuiDialog).Truth()) {
        s.Call<"show_error">("scr_GUI_dialog can only create objects of type obj_GUI_dialog", true);
    }
    if (!s.CallScript<"instance_is_type">(s.Get(BuiltinVar<"id">), kGuiParent).Truth()) {
        s.Call<"show_error">("can't create a GUI object from outside of a GUI object", true);
    }
    for (int k = 1; k < s.argc; ++k) s.SetAt(Global<"_argument">, k - 1, s.Arg(k));
    s.Set(Global<"_argument_count">, s.argc - 1);
    s.CallScript<"global_SetCreator">(kNoone);

    // Only the first root opens it: the others keep their screens.
    Value dialog;
    bool opened = false;
    s.With(Value(kGuiMenu), [&](const Code& root) {
        if (opened) return;
        opened = true;
        dialog = root.Call<"instance_create_layer">(root.Get(BuiltinVar<"x">), root.Get(BuiltinVar<"y">), "GUI", object);
        root.With(dialog, [&](const Code& open) {
            open.Call<"ds_list_add">(root.Get(Var<"dialog">), open.Get(BuiltinVar<"id">));
            open.Set(Var<"active">, true);
            open.Call<"event_user">(kFocusGained);
            open.CallScript<"scr_GUI_schedule">("|");
        });
    });
    return dialog;
}

GAME_SCRIPT_ASSET(scr_GUI_dialog, GAME_FUNCTION(scr_GUI_dialog));

}  // namespace
