#pragma once

// The two arrows of an options row: GUI buttons that step their row's option index down (Sign -1)
// or up (+1) by their change_amount when pressed, and show by their frame whether the index can go
// their way. A row that locks its option disables them; a disabled arrow shows frame 0 and
// ignores the focus and presses.
#include "options/OptionRow.h"

namespace game::options {

template <int Sign>
struct OptionArrow {
    static void Create(const Code& code) {
        code.EventInherited();
        code.Set(BuiltinVar<"image_speed">, 0);
        ShowArrowLook(code, Sign, false);
        code.Set(Var<"change_amount">, 1);
        code.Set(Var<"enabled">, true);
    }

    template <bool Highlighted>
    static void Focus(const Code& code) {
        code.EventInherited();
        if (code.Get(Var<"enabled">).Truth()) ShowArrowLook(code, Sign, Highlighted);
    }

    // The pressed arrow keeps the focus, so it shows its highlighted look; its sibling's look
    // follows the new index too.
    static void Pressed(const Code& code) {
        if (!code.Get(Var<"enabled">).Truth()) return;
        code.EventInherited();
        const Value row = code.Get(Var<"parent">);
        const double step = Sign * code.Get(Var<"change_amount">).Real();
        code.With(row, [step](const Code& owner) { owner.CallScript<"scr_change_option_index">(step); });
        ShowArrowLook(code, Sign, true);
        const Value sibling = code.GetOn(row, Sign < 0 ? Var<"button_right"> : Var<"button_left">);
        code.With(sibling, [](const Code& other) { ShowArrowLook(other, -Sign, false); });
    }

    static void Disable(const Code& code) {
        code.EventInherited();
        code.Set(Var<"enabled">, false);
        code.Set(BuiltinVar<"image_index">, 0);
    }

    static void Enable(const Code& code) {
        code.EventInherited();
        code.Set(Var<"enabled">, true);
        ShowArrowLook(code, Sign, false);
    }
};

}  // namespace game::options

// The handlers of one arrow object.
#define OPTION_ARROW_HANDLERS(Arrow)                                                                                   \
    GAME_HANDLER(Create_0, Arrow::Create), GAME_HANDLER(Other_10, Arrow::Focus<true>),                                 \
        GAME_HANDLER(Other_11, Arrow::Focus<false>), GAME_HANDLER(Other_12, Arrow::Pressed),                           \
        GAME_HANDLER(Other_19, Arrow::Disable), GAME_HANDLER(Other_20, Arrow::Enable)
