// The base of every dialog: an element outside every screen's tree that the menu root keeps on its
// dialog list while it is open. Closing it, however it goes, takes it off that list.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

// A root that never listed the dialog finds it at -1, and deleting -1 removes nothing.
void DialogCleanUp(const Code& code) {
    code.EventInherited();
    const Value id = code.Get(BuiltinVar<"id">);
    code.With(Value(kGuiMenu), [&](const Code& root) {
        const Value dialogs = root.Get(Var<"dialog">);
        root.Call<"ds_list_delete">(dialogs, root.Call<"ds_list_find_index">(dialogs, id));
    });
}

GAME_OBJECT(obj_GUI_dialog, GAME_HANDLER(CleanUp_0, DialogCleanUp));

}  // namespace
