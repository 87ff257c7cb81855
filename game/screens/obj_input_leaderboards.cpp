// The glyph of an action's first binding for the device in use, beside a board's paging and
// category hints. A wide glyph stands a quarter of its width further left.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

// The creation argument fixes which action is shown, a repeated pass looks up the matching sprite,
// and the draw places it by its width. The instance's own position is left alone by all three.
constexpr int kNarrowGlyph = 18;
constexpr int kBlendNormal = 0;

void InputLeaderboardsCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"tooltip_image">, -1);
    code.Set(Var<"action_input">, CreationArgument(code, 3));
    code.Set(Var<"_xstart">, code.Get(BuiltinVar<"x">));
}

void InputLeaderboardsPass14(const Code& code) {
    code.EventInherited();
    // Looked up again on each pass, so a change of controller_type or of the binding shows without
    // recreating the instance.
    code.Set(BuiltinVar<"sprite_index">,
             code.CallScript<"scr_get_action_to_firstimage">(code.Get(Var<"action_input">), code.Get(Global<"controller_type">)));
}

void InputLeaderboardsDraw(const Code& code) {
    // A sprite of -1 means there is no glyph, and nothing is drawn.
    if (Equal(code.Get(BuiltinVar<"sprite_index">), Value(-1))) return;
    // The pushed state keeps the blend mode set here from reaching whatever is drawn next.
    code.Call<"gpu_push_state">();
    code.CallScript<"gpu_blend">(kBlendNormal);
    const double width = code.Get(BuiltinVar<"sprite_width">).Real();
    if (width <= kNarrowGlyph) {
        code.Call<"draw_self">();
    } else {
        // A glyph 32 wide is drawn 8 further left, while one of 18 or less stays put. The shift
        // applies to this draw only, so it cannot build up from frame to frame.
        code.Call<"draw_sprite_ext">(code.Get(BuiltinVar<"sprite_index">), code.Get(BuiltinVar<"image_index">),
                                     code.Get(BuiltinVar<"x">).Real() - width / 4, code.Get(BuiltinVar<"y">),
                                     code.Get(BuiltinVar<"image_xscale">), code.Get(BuiltinVar<"image_yscale">),
                                     code.Get(BuiltinVar<"image_angle">), code.Get(BuiltinVar<"image_blend">),
                                     code.Get(BuiltinVar<"image_alpha">));
    }
    code.Call<"gpu_pop_state">();
}

GAME_OBJECT(obj_input_leaderboards, GAME_HANDLER(Create_0, InputLeaderboardsCreate), GAME_HANDLER(Other_24, InputLeaderboardsPass14),
            GAME_HANDLER(Other_15, InputLeaderboardsDraw));

}  // namespace
