// The element at a GUI path followed by all of its descendants, breadth first, in a new list that
// the caller destroys; an empty list when the path names no element.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_get_childs(const Script& s) {
    const Value element = Find(s, s.Arg(0));
    const Value list = s.Call<"ds_list_create">();
    if (IsNoone(element)) return list;
    s.Call<"ds_list_add">(list, element);
    for (int i = 0; Less(i, s.Call<"ds_list_size">(list).Real()); ++i) {
        const Value children = s.GetOn(s.Call<"ds_list_find_value">(list, i), Var<"child_list">);
        for (int k = 0; Less(k, s.Call<"ds_list_size">(children).Real()); ++k) {
            s.Call<"ds_list_add">(list, s.Call<"ds_list_find_value">(children, k));
        }
    }
    return list;
}

GAME_SCRIPT_ASSET(scr_GUI_get_childs, GAME_FUNCTION(scr_GUI_get_childs));

}  // namespace
