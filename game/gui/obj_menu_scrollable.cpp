// One page of the options screen: a menu scrollable that also scrolls with the mouse wheel within
// its vertical range, and that puts the screen's highlight box in place when it is entered.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"
#include "gui/MenuScrolling.h"

#include <algorithm>

namespace {

using namespace game;
using namespace game::gui;

void OptionsPagePreCreate(const Code& code) {
    DeclareDefaults(code, {});
    MenuScrollableDefaults(code);
    code.Set(Var<"start_state">, "display_mode");
}

void OptionsPageCreate(const Code& code) {
    code.EventInherited();
    MenuScrollableTargets(code);
    code.Set(Var<"highlight_x">, 0);
    code.Set(Var<"highlight_y">, 0);
    code.Set(Var<"state_before_rebind">, kNoone);
    code.Set(Var<"changed_tab">, true);
    code.Set(Var<"scroll_wheel_speed">, 16);
    code.Set(Var<"min_y">, 0);
    code.Set(Var<"max_y">, 0);
}

// The wheel moves every page of the screen, focused or not; the focus rule then pulls a focused
// page back as far as its row needs, and the range has the last word.
void OptionsPagePass15(const Code& code) {
    const double wheel = code.Get(Var<"scroll_wheel_speed">).Real();
    if (code.Call<"mouse_wheel_up">().Truth()) code.Set(Var<"target_y">, code.Get(Var<"target_y">).Real() - wheel);
    if (code.Call<"mouse_wheel_down">().Truth()) code.Set(Var<"target_y">, code.Get(Var<"target_y">).Real() + wheel);
    KeepFocusInView(code);
    const double least = code.Get(Var<"min_y">).Real(), most = code.Get(Var<"max_y">).Real();
    code.Set(Var<"target_y">, std::max(least, std::min(code.Get(Var<"target_y">).Real(), most)));
    EaseScroll(code);
    code.EventInherited();
}

// Puts the box at the point; with `settle` its glide's start too, so that it stands there without
// moving.
void PlaceBox(const Code& code, const Value& box, const Value& x, const Value& y, bool settle) {
    code.With(box, [&](const Code& element) {
        element.Set(BuiltinVar<"x">, x);
        element.Set(BuiltinVar<"y">, y);
        element.Set(Var<"target_x">, x);
        element.Set(Var<"target_y">, y);
        if (!settle) return;
        element.Set(Var<"old_target_x">, x);
        element.Set(Var<"old_target_y">, y);
    });
}

// Places the highlight box: on the row that had the focus when the page comes back from the
// rebinding window, without sliding; at the page's first place after a change of tab.
void OptionsPageEntered(const Code& code) {
    const Value rebound = code.Get(Var<"state_before_rebind">);
    if (!IsNoone(rebound)) {
        code.Set(Var<"state">, rebound);
        const Value row = Find(code, rebound), box = Find(code, "highlight_box");
        if (!IsNoone(row) && !IsNoone(box)) {
            PlaceBox(code, box, code.GetOn(row, BuiltinVar<"x">), code.GetOn(row, BuiltinVar<"y">), true);
        }
        code.Set(Var<"state_before_rebind">, kNoone);
        return;
    }
    if (!code.Get(Var<"changed_tab">).Truth()) return;
    const Value box = Find(code, "highlight_box");
    if (!IsNoone(box)) PlaceBox(code, box, code.Get(Var<"highlight_x">), code.Get(Var<"highlight_y">), false);
    code.Set(Var<"changed_tab">, false);
}

GAME_OBJECT(obj_menu_scrollable, GAME_HANDLER(PreCreate_0, OptionsPagePreCreate), GAME_HANDLER(Create_0, OptionsPageCreate),
            GAME_HANDLER(Other_25, OptionsPagePass15), GAME_HANDLER(Other_10, OptionsPageEntered));

}  // namespace
