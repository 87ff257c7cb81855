#pragma once

// The two small buttons at the end of a key-mapping row, alike in all but their press: the add
// button opens the rebind window for the row, the remove button clears the row's removable
// bindings. Only a click presses them, never the confirm key; they show frame 1 of their sprite,
// and frame 2 while they have the focus.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace game::options {

template <void (*Press)(const Code& row)>
struct KeyBindingButton {
    static void PreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"prevent_menu_confirm_click">, true}}); }

    static void Create(const Code& code) {
        code.EventInherited();
        code.Set(BuiltinVar<"image_speed">, 0);
        code.Set(BuiltinVar<"image_index">, 1);
        code.Set(Var<"choose_object">, gui::CreationArgument(code, 3));
    }

    template <int Frame>
    static void Focus(const Code& code) {
        code.EventInherited();
        code.Set(BuiltinVar<"image_index">, Frame);
    }

    static void Pressed(const Code& code) {
        code.EventInherited();
        code.With(code.Get(Var<"choose_object">), Press);
    }
};

}  // namespace game::options

// The handlers of one button object.
#define KEY_BINDING_BUTTON_HANDLERS(Button)                                                                          \
    GAME_HANDLER(PreCreate_0, Button::PreCreate), GAME_HANDLER(Create_0, Button::Create),                             \
        GAME_HANDLER(Other_10, Button::Focus<2>), GAME_HANDLER(Other_11, Button::Focus<1>),                           \
        GAME_HANDLER(Other_12, Button::Pressed)
