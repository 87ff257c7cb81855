#pragma once

// The rows that pick one option out of a list given at creation (creation arguments 6 on): the
// description, the left arrow at x W, the right arrow S further, and between them the option's
// value. The menu keys and the arrows step one option; every step reaches the setter.
#include "gui/GuiTree.h"
#include "options/OptionRow.h"

namespace game::options {

template <int W, int S>
struct ChoiceRow {
    static void Create(const Code& code) {
        code.EventInherited();
        code.Set(Var<"text_description_name">, gui::CreationArgument(code, 3));
        code.Set(Var<"get_script">, gui::CreationArgument(code, 4));
        code.Set(Var<"set_script">, gui::CreationArgument(code, 5));
        // Every child made below rewrites the arguments: the options are read first.
        const Value list = code.Call<"ds_list_create">();
        code.Set(Var<"list_options">, list);
        const double count = code.Get(Global<"_argument_count">).Real();
        for (int i = 6; Less(i, count); ++i) code.Call<"ds_list_add">(list, gui::CreationArgument(code, i));
        code.Set(Var<"options_index">, code.CallScriptValue(code.Get(Var<"get_script">), {}));
        code.Set(Var<"options_max">, code.Call<"ds_list_size">(list).Real() - 1);

        code.Set(Var<"text_description">, CreateDescription(code, code.Get(Var<"text_description_name">)));
        code.Set(Var<"button_left">, code.CallScript<"scr_GUI_create">(kArrowLeft, "Button_Left", W, 2));
        code.Set(Var<"button_right">, code.CallScript<"scr_GUI_create">(kArrowRight, "Button_Right", W + S, 2));
        code.Set(Var<"text_option">, CreateRowText(code, kValueText, "Text_Option", W + S / 2.0, 4, CurrentOption(code),
                                                   kCentreTop, 3));
    }

    static void Refresh(const Code& code) {
        code.EventInherited();
        code.SetOn(code.Get(Var<"text_option">), Var<"text">, CurrentOption(code));
        ShowArrowLooks(code);
        const Value index = code.Get(Var<"options_index">);
        code.CallScriptValue(code.Get(Var<"set_script">), {&index, 1});
    }

    static void ActiveStep(const Code& code) {
        code.EventInherited();
        StepWithMenuKeys(code, 1);
    }

    // After the base's lock or unlock of the description, the value follows it.
    template <bool Enabled>
    static void Enable(const Code& code) {
        code.EventInherited();
        code.SetOn(code.Get(Var<"text_option">), Var<"color">, Enabled ? kWhite : kGrey);
    }

    static void CleanUp(const Code& code) {
        code.Call<"ds_list_destroy">(code.Get(Var<"list_options">));
        code.EventInherited();
    }

private:
    static Value CurrentOption(const Code& code) {
        return code.Call<"ds_list_find_value">(code.Get(Var<"list_options">), code.Get(Var<"options_index">));
    }
};

}  // namespace game::options

// The handlers of one choice row object.
#define CHOICE_ROW_HANDLERS(Row)                                                                                      \
    GAME_HANDLER(Create_0, Row::Create), GAME_HANDLER(Other_18, Row::Refresh), GAME_HANDLER(Other_22, Row::ActiveStep), \
        GAME_HANDLER(Other_19, Row::Enable<false>), GAME_HANDLER(Other_20, Row::Enable<true>),                         \
        GAME_HANDLER(CleanUp_0, Row::CleanUp)
