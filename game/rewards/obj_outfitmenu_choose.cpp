// A chooser of the outfit page: a label, the current choice between two arrows, and menu_left and
// menu_right to step through the entries it offers. Each change is shown, applied and saved at
// once through the chooser's set script. The texts of the entries are the chooser's own list.
#include "gui/GuiTree.h"

#include <array>

namespace {

using namespace game;
using namespace game::gui;

constexpr int kDescriptionText = 31, kArrowLeft = 128, kArrowRight = 206, kOptionText = 406;
constexpr int kCentreTop = 1;
constexpr int kWhite = 0xFFFFFF;
constexpr int kMenuLeft = 11, kMenuRight = 13;
constexpr int kDsList = 2;

Value Size(const Code& code, const Value& list) { return code.Call<"ds_list_size">(list); }

Value Font(const Code& code, int size) { return code.CallScript<"scr_get_font">(size); }

Value ShownChoice(const Code& code) {
    return code.Call<"ds_list_find_value">(code.Get(Var<"list_text">), code.Get(Var<"options_index">));
}

void ChooseCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text_description_name">, CreationArgument(code, 3));
    code.Set(Var<"get_script">, CreationArgument(code, 4));
    code.Set(Var<"set_script">, CreationArgument(code, 5));
    const Value options = CreationArgument(code, 6);
    code.Set(Var<"list_options">, options);
    const Value texts = code.Call<"ds_list_create">();
    code.Set(Var<"list_text">, texts);
    for (int i = 0; Less(i, Size(code, options).Real()); ++i) {
        code.Call<"ds_list_add">(texts, code.GetOn(code.Call<"ds_list_find_value">(options, i), Var<"key_name">));
    }
    code.Set(Var<"options_index">, code.CallScriptValue(code.Get(Var<"get_script">), {}));
    code.Set(Var<"options_max">, Size(code, texts).Real() - 1);
    code.Set(Var<"value_multiplier">, 1);

    const double yoff = code.CallScript<"scr_get_font_y_offset">().Real();
    code.Set(Var<"text_description">, code.CallScript<"scr_GUI_create">(kDescriptionText, "Text_Description", 0, -20 + yoff,
                                                                         code.Get(Var<"text_description_name">), kCentreTop,
                                                                         kWhite, Font(code, 2)));
    code.Set(Var<"button_left">, code.CallScript<"scr_GUI_create">(kArrowLeft, "Button_Left", -70, 2));
    code.Set(Var<"button_right">, code.CallScript<"scr_GUI_create">(kArrowRight, "Button_Right", 70, 2));
    code.Set(Var<"text_option">, code.CallScript<"scr_GUI_create">(kOptionText, "Text_Option", 0, 5 + yoff / 2, ShownChoice(code),
                                                                    kCentreTop, kWhite, Font(code, 3)));
}

// Shows the choice and the arrows' ends, then applies and saves the choice.
void ChooseShow(const Code& code) {
    code.SetOn(code.Get(Var<"text_option">), Var<"text">, ShownChoice(code));
    code.With(code.Get(Var<"button_left">), [](const Code& arrow) { arrow.CallScript<"scr_check_option_limit_reached">(0, false); });
    code.With(code.Get(Var<"button_right">), [](const Code& arrow) {
        arrow.CallScript<"scr_check_option_limit_reached">(arrow.GetOn(arrow.Get(Var<"parent">), Var<"options_max">), false);
    });
    const Value index = code.Get(Var<"options_index">);
    code.CallScriptValue(code.Get(Var<"set_script">), std::array<Value, 1>{index});
}

// The base's focus glide, then the same target once more.
void ChooseFocus(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_GUI_movable_sprite_set_target">("../highlight_box", code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">));
}

// Both keys in one step: down, then up.
void ChooseActiveStep(const Code& code) {
    code.EventInherited();
    if (code.CallScript<"scr_action_check_pressed">(kMenuLeft).Truth()) code.CallScript<"scr_change_option_index">(-1);
    if (code.CallScript<"scr_action_check_pressed">(kMenuRight).Truth()) code.CallScript<"scr_change_option_index">(1);
}

// The texts' list is the chooser's own, and goes with it.
void ChooseCleanUp(const Code& code) {
    const Value texts = code.Get(Var<"list_text">);
    if (code.Call<"ds_exists">(texts, kDsList).Truth()) code.Call<"ds_list_destroy">(texts);
    code.EventInherited();
}

GAME_OBJECT(obj_outfitmenu_choose, GAME_HANDLER(Create_0, ChooseCreate), GAME_HANDLER(Other_18, ChooseShow),
            GAME_HANDLER(Other_10, ChooseFocus), GAME_HANDLER(Other_22, ChooseActiveStep), GAME_HANDLER(CleanUp_0, ChooseCleanUp));

}  // namespace
