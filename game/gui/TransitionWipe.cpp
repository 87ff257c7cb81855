/*
 * Works on two instance variables: `list_circles`, which holds the wipe's circles, and
 * `surf_trans`, the surface they are painted on. The list's length gives a new circle its x, radii
 * change from the front of the list, and each drawing repaints the surface from the current radii.
 */
#include "gui/TransitionWipe.h"

namespace game::wipe {

namespace {

constexpr int kListType = 2;
constexpr double kBandHeight = 360;

Value Circles(const Code& code) { return code.Get(Var<"list_circles">); }
double Size(const Code& code, const Value& list) { return code.Call<"ds_list_size">(list).Real(); }

}  // namespace

void PlaceCircle(const Code& code, double radius) {
    const Value list = Circles(code);
    // With 2 circles listed, a distance of 5 and a variance of 10, x is 2 * 5 + 10 / 2 = 15.
    const double x = Size(code, list) * code.Get(Var<"distance_per_count">).Real() + code.Get(Var<"variance">).Real() / 2;
    // Equal bounds give x back; the call still advances the random generator, so dropping it would
    // change the heights.
    const Value xx = code.Call<"random_range">(x, x);
    const Value yy = code.Call<"random_range">(0, kBandHeight);
    code.CallScript<"scr_create_transition_circle">(list, xx, yy, radius);
}

void ChangeRadii(const Code& code, double count, double amount) {
    const Value list = Circles(code);
    // A count beyond the list stops at its end; a negative amount can take radii below 0.
    for (int i = 0; Less(i, Size(code, list)) && Less(i, count); ++i) {
        const Value circle = code.Call<"ds_list_find_value">(list, i);
        code.SetOn(circle, Var<"radius">, code.GetOn(circle, Var<"radius">).Real() + amount);
    }
}

void Draw(const Code& code, bool onlyPositive) {
    const Value width = code.Get(Global<"window_width">), height = code.Get(Global<"window_height">);
    if (!code.Call<"surface_exists">(code.Get(Var<"surf_trans">)).Truth()) {
        code.Set(Var<"surf_trans">, code.Call<"surface_create">(width, height));
    }
    const Value surface = code.Get(Var<"surf_trans">);
    code.Call<"surface_set_target">(surface);
    // Clears to transparent, or the circles of earlier drawings would stay.
    code.Call<"draw_clear_alpha">(0, 0);
    const Value list = Circles(code), color = code.Get(Var<"color">);
    for (int i = 0; Less(i, Size(code, list)); ++i) {
        const Value circle = code.Call<"ds_list_find_value">(list, i);
        const Value radius = code.GetOn(circle, Var<"radius">);
        if (onlyPositive && !Greater(radius.Real(), 0)) continue;
        code.Call<"draw_circle_color">(code.GetOn(circle, Var<"xx">), code.GetOn(circle, Var<"yy">), radius, color, color,
                                       false);
    }
    // The target is reset first, so the surface isn't drawn into itself.
    code.Call<"surface_reset_target">();
    code.Call<"draw_surface">(surface, 0, 0);
}

void CleanUp(const Code& code) {
    const Value list = Circles(code);
    if (code.Call<"ds_exists">(list, kListType).Truth()) code.Call<"ds_list_destroy">(list);
    const Value surface = code.Get(Var<"surf_trans">);
    if (code.Call<"surface_exists">(surface).Truth()) code.Call<"surface_free">(surface);
}

}  // namespace game::wipe
