// The head of the vertical scroll bar. While it has the focus it leads: the page jumps to the
// offset that the head's place on the track stands for. Otherwise it follows the page's offset,
// however the page was scrolled.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

#include <algorithm>

namespace {

using namespace game;
using namespace game::gui;

constexpr int kValueChanged = 2;

void HeadMainPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"min_y">, 0},
                           {&Var<"max_y">, 0},
                           {&Var<"start_x">, 3},
                           {&Var<"end_x">, 3},
                           {&Var<"start_y">, 59},
                           {&Var<"end_y">, 174},
                           {&Var<"steps">, 1},
                           {&Var<"vertical">, true}});
}

void HeadMainCreate(const Code& code) {
    code.Set(Var<"scrollable">, CreationArgument(code, 3));
    code.EventInherited();
}

// Where the offset lies in the range, from 0 to 1. An empty range has no inside: the head rests at
// the start of its track.
double ShareOfRange(double offset, double least, double most) {
    if (most == least) return 0;
    return std::clamp((offset - least) / (most - least), 0.0, 1.0);
}

void HeadMainPass15(const Code& code) {
    code.EventInherited();
    const Value page = code.Get(Var<"scrollable">);
    const double least = code.Get(Var<"min_y">).Real(), most = code.Get(Var<"max_y">).Real();
    if (code.Get(Var<"active">).Truth()) {
        const double offset = code.Get(Var<"value">).Real() * (most - least) + least;
        code.SetOn(page, Var<"target_y">, offset);
        code.SetOn(page, Var<"pos_y">, offset);
        return;
    }
    const double share = ShareOfRange(code.GetOn(page, Var<"pos_y">).Real(), least, most);
    if (Equal(share, code.Get(Var<"value">).Real())) return;
    code.Set(Var<"value">, share);
    code.Call<"event_user">(kValueChanged);
}

GAME_OBJECT(obj_menu_scrollbar_head_main, GAME_HANDLER(PreCreate_0, HeadMainPreCreate),
            GAME_HANDLER(Create_0, HeadMainCreate), GAME_HANDLER(Other_25, HeadMainPass15));

}  // namespace
