// The head of an option row's value bar: every new place on its track chooses the row's option,
// the share of the track taken as a share of the row's largest option index.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kApplyChoice = 8;

void HeadPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"start_x">, 0},
                           {&Var<"end_x">, 100},
                           {&Var<"start_y">, 0},
                           {&Var<"end_y">, 0},
                           {&Var<"horizontal">, true}});
}

// The row is the bar's parent; a half rounds to the even option.
void HeadValueChanged(const Code& code) {
    code.EventInherited();
    const Value row = code.GetOn(code.Get(Var<"parent">), Var<"parent">);
    const double choice = code.Get(Var<"value">).Real() * code.GetOn(row, Var<"options_max">).Real();
    code.SetOn(row, Var<"options_index">, code.Call<"round">(choice));
    FireUserEvent(code, row, kApplyChoice);
}

GAME_OBJECT(obj_menu_scrollbar_head, GAME_HANDLER(PreCreate_0, HeadPreCreate), GAME_HANDLER(Other_12, HeadValueChanged));

}  // namespace
