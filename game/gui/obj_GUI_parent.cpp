// The base of every GUI element: it learns its parent from the creator hand-over and registers
// with it by name, hands the three GUI passes and the drawing down to its children, and takes its
// subtree with it when it goes.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

void GuiParentPreCreate(const Code& code) { code.Set(Var<"start_state">, kNoChild); }

void GuiParentCreate(const Code& code) {
    code.Set(Var<"active">, false);
    code.Set(Var<"state">, kNoChild);
    code.Set(Var<"parent">, code.CallScript<"global_GetCreator">());
    code.Set(Var<"_name">, code.Get(Global<"_argument">).At(0));

    // A bare obj_GUI_parent holds no children of its own.
    const Value parent = code.Get(Var<"parent">);
    if (code.Call<"instance_exists">(parent).Truth() &&
        code.Call<"object_is_ancestor">(code.GetOn(parent, BuiltinVar<"object_index">), kGuiParent).Truth()) {
        const Value id = code.Get(BuiltinVar<"id">);
        code.Call<"ds_map_set">(code.GetOn(parent, Var<"child_map">), code.Get(Var<"_name">), id);
        code.Call<"ds_list_add">(code.GetOn(parent, Var<"child_list">), id);
    }

    const Value map = code.Call<"ds_map_create">();
    code.Call<"ds_map_set">(map, kNoChild, kNoone);
    code.Set(Var<"child_map">, map);
    code.Set(Var<"child_list">, code.Call<"ds_list_create">());
    code.Set(Var<"destroy">, false);
    code.Set(Var<"locked">, false);
}

// Passes 13 and 15 only go down: an element marked for destruction keeps them from its children.
template <int Pass>
void PassDown(const Code& code) {
    if (code.Get(Var<"destroy">).Truth()) return;
    ForEachChild(code, [&](const Value& child) { FireUserEvent(code, child, Pass); });
}

// Pass 14: the element's own step, then the children's, each told where the mouse is in its
// parent's frame.
void Pass14(const Code& code) {
    code.Call<"event_user">(code.Get(Var<"active">).Truth() ? kActiveStep : kInactiveStep);
    const double mouseX = code.Get(Var<"gui_mouse_x">).Real() - code.Get(BuiltinVar<"x">).Real();
    const double mouseY = code.Get(Var<"gui_mouse_y">).Real() - code.Get(BuiltinVar<"y">).Real();
    if (code.Get(Var<"destroy">).Truth()) {
        code.Call<"instance_destroy">();
        return;
    }
    ForEachChild(code, [&](const Value& child) {
        code.With(child, [&](const Code& element) {
            element.Set(Var<"gui_mouse_x">, mouseX);
            element.Set(Var<"gui_mouse_y">, mouseY);
            element.Call<"event_user">(kPass14);
        });
    });
}

void DrawSelf(const Code& code) {
    if (Equal(code.Get(BuiltinVar<"sprite_index">), Value(-1))) return;
    code.Call<"gpu_push_state">();
    code.CallScript<"gpu_blend">(0);
    code.Call<"draw_self">();
    code.Call<"gpu_pop_state">();
}

void Unregister(const Code& code) {
    const Value parent = code.Get(Var<"parent">);
    if (!code.Call<"instance_exists">(parent).Truth()) return;
    const Value name = code.Get(Var<"_name">);
    const Value id = code.Get(BuiltinVar<"id">);
    if (Equal(code.GetOn(parent, Var<"state">), name)) code.SetOn(parent, Var<"state">, kNoChild);
    // A later sibling of the same name holds the entry now; it stays findable.
    if (Equal(ChildNamed(code, parent, name), id)) {
        code.Call<"ds_map_delete">(code.GetOn(parent, Var<"child_map">), name);
    }
    const Value list = code.GetOn(parent, Var<"child_list">);
    code.Call<"ds_list_delete">(list, code.Call<"ds_list_find_index">(list, id));
}

// The children's own clean-ups see the mass removal and leave this element's list alone, so the
// walk's indices stay put.
void GuiParentCleanUp(const Code& code) {
    if (code.Get(Global<"no_clean_up">).Truth()) return;
    const Value mass = code.Get(Global<"_GUI_mass_removal">);
    if (!mass.Truth()) Unregister(code);
    code.Set(Global<"_GUI_mass_removal">, true);
    const Value list = code.Get(Var<"child_list">);
    for (int i = 0; Less(i, code.Call<"ds_list_size">(list).Real()); ++i) {
        code.Call<"instance_destroy">(code.Call<"ds_list_find_value">(list, i));
    }
    code.Set(Global<"_GUI_mass_removal">, mass);
    code.Call<"ds_list_destroy">(list);
    code.Call<"ds_map_destroy">(code.Get(Var<"child_map">));
    code.Set(Var<"destroy">, true);
}

GAME_OBJECT(obj_GUI_parent, GAME_HANDLER(PreCreate_0, GuiParentPreCreate), GAME_HANDLER(Create_0, GuiParentCreate),
            GAME_HANDLER(Other_23, PassDown<kPass13>), GAME_HANDLER(Other_24, Pass14),
            GAME_HANDLER(Other_25, PassDown<kPass15>), GAME_HANDLER(Other_15, DrawSelf),
            GAME_HANDLER(Other_16, DrawChildren), GAME_HANDLER(CleanUp_0, GuiParentCleanUp));

}  // namespace
