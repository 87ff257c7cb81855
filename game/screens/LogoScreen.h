#pragma once

// The timing the two logo screens share: black, a fade in, the logo held, a fade out, black again
// and the next room; the confirm action skips to the next room at any tick. Both draw into the
// game manager's high-resolution surface, under a black curtain that hides what the fade has not
// yet shown.
#include "common/GameCode.h"

namespace game::logo {

inline constexpr int kConfirm = 9;
inline constexpr int kPixelSprite = 681;

inline void Create(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, 0);
    code.Set(Var<"alpha_speed">, 0.02);
    code.Set(Var<"timepoint_start">, 30);
    code.Set(Var<"timepoint_disappear">, code.Get(Var<"timepoint_start">).Real() + 120);
    code.Set(Var<"timepoint_endroom">, code.Get(Var<"timepoint_disappear">).Real() + 60);
    code.Set(Var<"logo_alpha">, 0);
    code.Set(BuiltinVar<"image_xscale">, 2);
    code.Set(BuiltinVar<"image_yscale">, code.Get(BuiltinVar<"image_xscale">));
    code.Set(BuiltinVar<"x">, code.Get(Global<"high_res_width">).Real() / 2);
    code.Set(BuiltinVar<"y">, code.Get(Global<"high_res_height">).Real() / 2);
}

// One tick; true when the screen is over and the room is to change.
inline bool Tick(const Code& code) {
    code.EventInherited();
    const double timer = code.Get(Var<"timer">).Real() + 1;
    code.Set(Var<"timer">, timer);
    const bool shown = timer > code.Get(Var<"timepoint_start">).Real() && timer < code.Get(Var<"timepoint_disappear">).Real();
    code.Set(Var<"target_alpha">, shown ? 1 : 0);
    code.Set(Var<"logo_alpha">, code.CallScript<"Approach">(code.Get(Var<"logo_alpha">), code.Get(Var<"target_alpha">),
                                                          code.Get(Var<"alpha_speed">)));
    return Equal(code.Get(Var<"timer">), code.Get(Var<"timepoint_endroom">)) ||
           code.CallScript<"scr_action_check_pressed">(kConfirm).Truth();
}

inline void GoToMetaRoom(const Code& code, int meta) {
    code.Call<"room_goto">(code.CallScript<"scr_get_meta_room">(meta));
}

// Draws the logo with Body into the high-resolution surface, then the curtain over it. A curtain
// with no opacity leaves every pixel as it was, so while the logo is held it is not drawn: it
// would cost the software rasteriser the whole surface every frame.
template <class Body>
void Draw(const Code& code, Body&& body) {
    code.Call<"surface_set_target">(code.GetOn(code.Get(Global<"manager">), Var<"surf_high_res">));
    body();
    const double curtain = 1 - code.Get(Var<"logo_alpha">).Real();
    if (curtain > 0) {
        code.Call<"draw_sprite_ext">(kPixelSprite, 0, 0, 0, code.Get(Global<"high_res_width">),
                                     code.Get(Global<"high_res_height">), 0, 0, curtain);
    }
    code.Call<"surface_reset_target">();
}

}  // namespace game::logo
