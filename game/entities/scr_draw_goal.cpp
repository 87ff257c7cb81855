// Draws the calling portal: its inner picture cut by the mask frame of its opening, made to wobble
// by shader 10, with the cyan border once it is not closed, the border of its opening and its
// frame. Both surfaces live from frame to frame and are made again whenever they are missing.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kWobbleShader = 10;
constexpr int kBlack = 0, kWhite = 16777215;
// The game time in seconds times 2.5, from its microseconds.
constexpr double kWobbleTimeScale = 0.0000025;

// The surface in the variable, made at the size when it does not exist.
Value EnsureSurface(const Script& s, const VariableName& variable, const Value& w, const Value& h) {
    if (!s.Call<"surface_exists">(s.Get(variable)).Truth()) s.Set(variable, s.Call<"surface_create">(w, h));
    return s.Get(variable);
}

void SetUniform(const Script& s, const char* name, const Value& value) {
    s.Call<"shader_set_uniform_f">(s.Call<"shader_get_uniform">(kWobbleShader, name), value);
}

Value scr_draw_goal(const Script& s) {
    const Value maskSprite = s.Get(Var<"sprite_mask">);
    const Value w = s.Call<"sprite_get_width">(maskSprite), h = s.Call<"sprite_get_height">(maskSprite);
    const double n = s.Get(Var<"image_number_transition">).Real();
    const double opened = 1 - s.Get(Var<"mask_lerp">).Real();
    const double left = s.Get(BuiltinVar<"x">).Real() - s.Get(BuiltinVar<"sprite_xoffset">).Real();
    const double top = s.Get(BuiltinVar<"y">).Real() - s.Get(BuiltinVar<"sprite_yoffset">).Real();

    s.Call<"gpu_push_state">();
    const Value surf = EnsureSurface(s, Var<"surf">, w, h);
    s.Call<"surface_set_target">(surf);
    s.Call<"draw_clear_alpha">(kBlack, 0);
    s.CallScript<"scr_draw_hud_mask_begin">(w, h);
    s.Call<"draw_sprite">(maskSprite, s.Call<"floor">(opened * (n - 1)), 0, 0);
    s.CallScript<"scr_draw_hud_bar_begin">();
    s.Call<"draw_sprite">(s.Get(Var<"sprite_inner">), 0, 0, 0);
    s.Call<"surface_reset_target">();
    s.Call<"gpu_pop_state">();
    s.Call<"draw_surface">(surf, left, top);

    const Value wobble = EnsureSurface(s, Var<"surf_wobble">, w, h);
    s.Call<"surface_set_target">(wobble);
    s.Call<"draw_clear_alpha">(kWhite, 0);
    s.Call<"shader_set">(kWobbleShader);
    // Crossed as the shader expects them: the height's name carries the texel width.
    const Value texture = s.Call<"surface_get_texture">(surf);
    SetUniform(s, "pixelH", s.Call<"texture_get_texel_width">(texture));
    SetUniform(s, "pixelW", s.Call<"texture_get_texel_height">(texture));
    SetUniform(s, "time", s.Get(Global<"game_tick_micro">).Real() * kWobbleTimeScale);
    s.Call<"draw_surface">(surf, 0, 0);
    s.Call<"shader_reset">();
    s.Call<"surface_reset_target">();
    s.Call<"draw_surface">(wobble, left, top);

    if (Less(s.Get(Var<"mask_lerp">).Real(), 1)) s.Call<"draw_sprite">(s.Get(Var<"sprite_inner_cyan_border">), 0, left, top);
    s.Call<"draw_sprite">(s.Get(Var<"sprite_inner_border">), s.Call<"floor">(opened * n), left, top);
    const Value frame = s.Get(Var<"portal_active">).Truth() ? s.Get(Var<"sprite_active">) : s.Get(Var<"sprite_inactive">);
    s.Call<"draw_sprite">(frame, 0, s.Get(BuiltinVar<"x">), s.Get(BuiltinVar<"y">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_draw_goal, GAME_FUNCTION(scr_draw_goal));

}  // namespace
