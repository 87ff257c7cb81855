/*
 * Holds a portal's opening as two numbers, `timer` and `mask_lerp`, which both go from 1 when
 * closed towards 0 when open. GoalPortal_Reset sets them up, then either GoalPortal_ShowOpen jumps
 * to the end or GoalPortal_StepOpening walks there tick by tick. GoalPortal_Draw reads `mask_lerp`
 * to fade the light in.
 */
#include "entities/GoalPortal.h"

#include <utility>

namespace game {

namespace {

constexpr int kLightView = 1, kPlayfieldView = 3;
constexpr int kShockwave = 3;
constexpr double kOpeningStep = 0.008;

}  // namespace

void GoalPortal_SetSprites(const Code& code, const PortalLook& look) {
    const std::pair<const VariableName*, int> kSprites[] = {
        {&Var<"sprite_inactive">, look.inactive},         {&Var<"sprite_active">, look.active},
        {&Var<"sprite_mask">, look.maskFrames},           {&Var<"sprite_inner">, look.inner},
        {&Var<"sprite_inner_cyan_border">, look.cyanBorder}, {&Var<"sprite_inner_border">, look.border},
    };
    for (const auto& [field, sprite] : kSprites) code.Set(*field, sprite);
}

void GoalPortal_SetLook(const Code& code, const PortalLook& look) {
    // Written whatever its value; GoalPortal_SetSprites is the way to leave the mask untouched.
    code.Set(BuiltinVar<"mask_index">, look.mask);
    GoalPortal_SetSprites(code, look);
}

void GoalPortal_CountTransition(const Code& code) {
    // Reads `sprite_inner_border`, so the look must be set first.
    code.Set(Var<"image_number_transition">, code.Call<"sprite_get_number">(code.Get(Var<"sprite_inner_border">)));
}

void GoalPortal_Reset(const Code& code) {
    code.Set(Var<"timer">, 1);
    // At 0.008 a tick, the clock needs about 124 ticks to run down from 1.
    code.Set(Var<"time_step">, kOpeningStep);
    code.Set(Var<"mask_lerp">, 1);
    code.Set(Var<"surf">, -1);
    code.Set(Var<"x_shockwave">, code.Get(BuiltinVar<"x">));
    code.Set(Var<"y_shockwave">, code.Get(BuiltinVar<"y">));
    code.Set(Var<"surf_wobble">, -1);
}

void GoalPortal_ShowOpen(const Code& code) {
    // A clock at 0 also fails the test in GoalPortal_StepOpening, so no opening plays later.
    code.Set(Var<"timer">, 0);
    code.Set(Var<"mask_lerp">, 0);
}

void GoalPortal_StepOpening(const Code& code) {
    if (!code.Get(Var<"portal_active">).Truth()) return;
    const double timer = code.Get(Var<"timer">).Real(), step = code.Get(Var<"time_step">).Real();
    // Stopping at the last step keeps the clock from reaching zero or going below it.
    if (!Greater(timer, step)) return;
    code.Set(Var<"timer">, timer - step);
    // Uses the clock just stored, not the old one: at 0.5 the cube is 0.125.
    code.Set(Var<"mask_lerp">, code.CallScript<"tween_cubic_in_output_01">(code.Get(Var<"timer">), 0, 1));
}

void GoalPortal_Draw(const Code& code) {
    const Value view = code.Get(BuiltinVar<"view_current">);
    if (Equal(view, Value(kPlayfieldView))) {
        code.CallScript<"scr_draw_goal">();
        return;
    }
    if (!Equal(view, Value(kLightView)) || Equal(code.Get(Var<"light_sprite">), Value(-1))) return;
    // A `mask_lerp` of 0.25 with a `light_alpha` of 0.8 gives 0.6; a closed portal gives 0.
    const double alpha = (1 - code.Get(Var<"mask_lerp">).Real()) * code.Get(Var<"light_alpha">).Real();
    code.Call<"draw_sprite_ext">(code.Get(Var<"light_sprite">), 0,
                                 code.Get(BuiltinVar<"x">).Real() + code.Get(Var<"light_x_offset">).Real(),
                                 code.Get(BuiltinVar<"y">).Real() + code.Get(Var<"light_y_offset">).Real(),
                                 code.Get(Var<"light_x_scale">), code.Get(Var<"light_y_scale">),
                                 code.Get(Var<"light_angle">), code.Get(Var<"light_color">), alpha);
}

void GoalPortal_EnterShockwave(const Code& code) {
    code.CallScript<"scr_shockwave_create">(kShockwave, code.Get(Var<"x_shockwave">), code.Get(Var<"y_shockwave">), 0.2,
                                            1, 30, 1, 0.25, 0, "enter_goal");
}

void GoalPortal_FreeSurfaces(const Code& code) {
    // Surfaces are not released along with the instance that made them, so both need freeing.
    code.Call<"surface_free">(code.Get(Var<"surf">));
    code.Call<"surface_free">(code.Get(Var<"surf_wobble">));
}

}  // namespace game
