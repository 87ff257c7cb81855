// A line of the controls page: an action's description, the glyphs of its bindings for the row's
// controller type right-aligned before the row's add and remove buttons, and the keys that open
// the rebind window (confirm) or clear the row's removable bindings (special). The row owns its
// two glyph lists and rebuilds them whenever a binding of its action changes.
#include "gui/GuiTree.h"
#include "options/OptionRow.h"

namespace {

using namespace game;
using namespace game::options;

constexpr int kAddKeyButton = 1411;     // obj_button_options_add_key
constexpr int kRemoveKeyButton = 1412;  // obj_button_options_remove_key
constexpr int kListKind = 2;
// The strip ends 9 pixels before the add button, which the remove button follows 17 further on.
constexpr double kStripEnd = 326, kAddButtonX = 335, kRemoveButtonX = 352, kButtonY = 2;
constexpr int kMenuConfirm = 9, kMenuSpecial = 18;

// The glyphs of the action's bindings that suit the row, and for each the width of the strip from
// it to its end, a pixel after every glyph: worked out once here, not while drawing.
void BuildGlyphs(const Code& code) {
    const Value images = code.CallScript<"scr_get_action_to_images">(code.Get(Var<"action_name">),
                                                                   code.Get(Var<"controller_type_name">));
    const Value widths = code.Call<"ds_list_create">();
    code.Set(Var<"list_images">, images);
    code.Set(Var<"list_images_widths">, widths);
    double width = 0;
    for (int i = int(code.Call<"ds_list_size">(images).Real()) - 1; i >= 0; --i) {
        width += code.Call<"sprite_get_width">(code.Call<"ds_list_find_value">(images, i)).Real() + 1;
        code.Call<"ds_list_set">(widths, i, width);
    }
}

void DestroyGlyphLists(const Code& code) {
    for (const VariableName* list : {&Var<"list_images">, &Var<"list_images_widths">}) {
        const Value handle = code.Get(*list);
        if (code.Call<"ds_exists">(handle, kListKind).Truth()) code.Call<"ds_list_destroy">(handle);
    }
}

// The creation arguments are all read before the first child rewrites them.
void KeyMappingCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"description_name">, gui::CreationArgument(code, 3));
    code.Set(Var<"action_name">, gui::CreationArgument(code, 4));
    code.Set(Var<"controller_type_name">, gui::CreationArgument(code, 5));
    code.Set(Var<"text_description">, CreateDescription(code, code.Get(Var<"description_name">)));
    const Value id = code.Get(BuiltinVar<"id">);
    code.Set(Var<"button_add_key">, code.CallScript<"scr_GUI_create">(kAddKeyButton, "Button_Add_Key", kAddButtonX, kButtonY, id));
    code.Set(Var<"button_remove_key">,
             code.CallScript<"scr_GUI_create">(kRemoveKeyButton, "Button_Remove_Key", kRemoveButtonX, kButtonY, id));
    code.Set(Var<"images_pos_x">, kStripEnd);
    BuildGlyphs(code);
}

void KeyMappingRefresh(const Code& code) {
    DestroyGlyphLists(code);
    BuildGlyphs(code);
}

void KeyMappingDraw(const Code& code) {
    code.EventInherited();
    const Value images = code.Get(Var<"list_images">), widths = code.Get(Var<"list_images_widths">);
    const double end = code.Get(BuiltinVar<"x">).Real() + code.Get(Var<"images_pos_x">).Real();
    const Value y = code.Get(BuiltinVar<"y">);
    for (int i = 0; Less(i, code.Call<"ds_list_size">(images).Real()); ++i) {
        code.Call<"draw_sprite">(code.Call<"ds_list_find_value">(images, i), 0,
                                 end - code.Call<"ds_list_find_value">(widths, i).Real(), y);
    }
}

// Confirm wins over special in the same step: the window opens and nothing is cleared.
void KeyMappingActiveStep(const Code& code) {
    code.EventInherited();
    if (!code.Get(Var<"enabled">).Truth()) return;
    if (code.CallScript<"scr_action_check_pressed">(kMenuConfirm).Truth()) {
        code.CallScript<"scr_create_rebind_window">();
    } else if (code.CallScript<"scr_action_check_pressed">(kMenuSpecial).Truth()) {
        code.CallScript<"scr_unbind">(code.Get(Var<"action_name">), code.Get(Var<"controller_type_name">),
                                      code.Get(BuiltinVar<"id">));
    }
}

void KeyMappingCleanUp(const Code& code) {
    code.EventInherited();
    DestroyGlyphLists(code);
}

GAME_OBJECT(obj_optionmenu_choose_keymapping, GAME_HANDLER(Create_0, KeyMappingCreate),
            GAME_HANDLER(Other_18, KeyMappingRefresh), GAME_HANDLER(Other_15, KeyMappingDraw),
            GAME_HANDLER(Other_22, KeyMappingActiveStep), GAME_HANDLER(CleanUp_0, KeyMappingCleanUp));

}  // namespace
