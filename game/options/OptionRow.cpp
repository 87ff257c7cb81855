/*
 * Makes and draws the texts of an options row, steps its value from the menu keys and refreshes
 * its arrows. Creation stores font, alignment and offset on the text, and drawing reads them back
 * together with the parent's present position, so a text follows its row. The arrow looks depend
 * on the row's options_max, reached through the arrow's parent.
 */
#include "options/OptionRow.h"

#include "gui/GuiTree.h"

namespace game::options {

namespace {

constexpr int kMenuLeft = 11, kMenuRight = 13;
constexpr int kAlignments = 9;

}  // namespace

Value CreateRowText(const Code& code, int object, const char* name, double x, double y, const Value& text, int alignment,
                    int sizeClass) {
    const Value font = code.CallScript<"scr_get_font">(sizeClass);
    const double correction = code.CallScript<"scr_get_font_y_offset">().Real();
    return code.CallScript<"scr_GUI_create">(object, name, x, y + correction, text, alignment, kWhite, font);
}

Value CreateDescription(const Code& code, const Value& text) {
    return CreateRowText(code, kDescriptionText, "Text_Description", 0, 2, text, kLeftTop, 2);
}

// Unlike the framework's labels the row texts stand on their parent's point, not on its sprite box.
void DrawRowText(const Code& code, double shift) {
    code.Call<"gpu_push_state">();
    code.Call<"draw_set_font">(code.Get(Var<"font">));
    const Value alignment = code.Get(Var<"_alignment">);
    // Alignments 0 to 8 form a grid of three columns and three rows: 5 gives 5 % 3 = 2, right, and
    // 5 / 3 = 1, middle. An alignment outside the grid draws no text, though the children are
    // still drawn.
    for (int a = 0; a < kAlignments; ++a) {
        if (!Equal(alignment, Value(a))) continue;
        code.Call<"draw_set_halign">(a % 3);
        code.Call<"draw_set_valign">(a / 3);
        const Value parent = code.Get(Var<"parent">);
        const double x = code.GetOn(parent, BuiltinVar<"x">).Real() + code.Get(Var<"offset_x">).Real() + shift;
        double y = code.GetOn(parent, BuiltinVar<"y">).Real() + code.Get(Var<"offset_y">).Real();
        // Middle and bottom alignments keep the correction that creation added.
        if (a / 3 == 0) y -= code.CallScript<"scr_get_font_y_offset">().Real();
        const Value colour = code.Get(Var<"color">);
        code.Call<"draw_text_color">(x, y, code.Get(Var<"text">), colour, colour, colour, colour,
                                     code.Get(BuiltinVar<"image_alpha">));
    }
    gui::DrawChildren(code);
    code.Call<"gpu_pop_state">();
}

// Both keys are tested whatever the first gave, so left and right in one step clamp and then
// step back, each change reaching the setter.
void StepWithMenuKeys(const Code& code, double step) {
    // Read once before both keys, so a setter that disables the row on the left step does not stop
    // the right one.
    if (!code.Get(Var<"enabled">).Truth()) return;
    if (code.CallScript<"scr_action_check_pressed">(kMenuLeft).Truth()) code.CallScript<"scr_change_option_index">(-step);
    if (code.CallScript<"scr_action_check_pressed">(kMenuRight).Truth()) code.CallScript<"scr_change_option_index">(step);
}

void ShowArrowLook(const Code& arrow, int sign, bool highlighted) {
    // The right arrow asks for its look while it is being created, so the row must hold
    // options_max before it makes that arrow.
    const Value limit = sign < 0 ? Value(0) : arrow.GetOn(arrow.Get(Var<"parent">), Var<"options_max">);
    arrow.CallScript<"scr_check_option_limit_reached">(limit, highlighted);
}

void ShowArrowLooks(const Code& row) {
    row.With(row.Get(Var<"button_left">), [](const Code& arrow) { ShowArrowLook(arrow, -1, false); });
    row.With(row.Get(Var<"button_right">), [](const Code& arrow) { ShowArrowLook(arrow, +1, false); });
}

}  // namespace game::options
