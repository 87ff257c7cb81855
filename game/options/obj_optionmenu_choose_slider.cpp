// The row of a setting shown as a percentage, from 0 to options_max: the menu keys step it by
// `steps`, the arrows by 10 and the knob of its value bar by 1 as it is dragged. The knob always
// stands at the index's place on its track.
#include "gui/GuiTree.h"
#include "options/OptionRow.h"

#include <tuple>

namespace {

using namespace game;
using namespace game::options;

constexpr int kArrowStep = 10;

Value PercentText(const Code& code, const Value& index) { return Value(code.Call<"string">(index).Text() + "%"); }

// Set directly rather than through the knob's own placing, which would choose the option again.
void PlaceKnob(const Code& code, double value) {
    const Value knob = code.GetOn(code.Get(Var<"scrollbar">), Var<"slider">);
    code.With(knob, [value](const Code& head) {
        head.Set(Var<"value">, value);
        for (const auto& [position, start, end] :
             {std::tuple{&BuiltinVar<"x">, &Var<"start_x">, &Var<"end_x">}, {&BuiltinVar<"y">, &Var<"start_y">, &Var<"end_y">}}) {
            head.Set(*position, head.Call<"round">(head.Call<"lerp">(head.Get(*start), head.Get(*end), value)));
        }
    });
}

Value CreateArrow(const Code& code, int object, const char* name, double x) {
    const Value arrow = code.CallScript<"scr_GUI_create">(object, name, x, 2);
    code.SetOn(arrow, Var<"change_amount">, kArrowStep);
    return arrow;
}

void SliderRowCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text_description_name">, gui::CreationArgument(code, 3));
    code.Set(Var<"get_script">, gui::CreationArgument(code, 4));
    code.Set(Var<"set_script">, gui::CreationArgument(code, 5));
    code.Set(Var<"options_index">, code.CallScriptValue(code.Get(Var<"get_script">), {}));
    code.Set(Var<"options_max">, gui::CreationArgument(code, 6));
    code.Set(Var<"steps">, gui::CreationArgument(code, 7));

    code.Set(Var<"text_description">, CreateDescription(code, code.Get(Var<"text_description_name">)));
    code.Set(Var<"button_left">, CreateArrow(code, kArrowLeft, "Button_Left", 198));
    code.Set(Var<"button_right">, CreateArrow(code, kArrowRight, "Button_Right", 358));
    code.Set(Var<"text_option">,
             CreateRowText(code, kValueText, "Text_Option", 337, 4, PercentText(code, code.Get(Var<"options_index">)),
                           kCentreTop, 3));
    code.Set(Var<"scrollbar">, code.CallScript<"scr_GUI_create">(kValueBar, "Slider", 206, 4));
    PlaceKnob(code, code.Get(Var<"options_index">).Real() / code.Get(Var<"options_max">).Real());
}

void SliderRowRefresh(const Code& code) {
    code.EventInherited();
    const Value index = code.Get(Var<"options_index">);
    const double most = code.Get(Var<"options_max">).Real();
    code.SetOn(code.Get(Var<"text_option">), Var<"text">, PercentText(code, index));
    PlaceKnob(code, index.Real() / most);
    ShowArrowLooks(code);
    code.CallScriptValue(code.Get(Var<"set_script">), {&index, 1});
}

void SliderRowActiveStep(const Code& code) {
    code.EventInherited();
    StepWithMenuKeys(code, code.Get(Var<"steps">).Real());
}

GAME_OBJECT(obj_optionmenu_choose_slider, GAME_HANDLER(Create_0, SliderRowCreate), GAME_HANDLER(Other_18, SliderRowRefresh),
            GAME_HANDLER(Other_22, SliderRowActiveStep));

}  // namespace
