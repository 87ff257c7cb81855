// A decoration that sways in a light wind: it turns its sprite back and forth about its origin,
// bends over when the player moves through it and then sways faster for a while. Only the
// drawing turns; its mask and image_angle stay put.
#include "common/GameCode.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

using namespace game;

constexpr double kPi = std::numbers::pi;
constexpr double kEpsilon = 1e-05;
constexpr double kPushStep = kPi / 10;
// An eighth of a push step: the pull counts as arrived once the phase is this near its target.
constexpr double kPushReached = kPi / 80;
constexpr int kPlayfieldView = 3;
constexpr int kWhite = 16777215;
// Frames wider than this are cut at the right.
constexpr double kDrawnWidth = 100;

double Number(const Code& code, const VariableName& variable) { return code.Get(variable).Real(); }

Value Approach(const Code& code, const Value& from, const Value& to, const Value& step) {
    return code.CallScript<"Approach">(from, to, step);
}

void RotateCreate(const Code& code) {
    code.EventInherited();
    // The starting phase comes from the position, so neighbours sway out of step: x = 80 starts at
    // pi / 2, and decorations 320 apart move together.
    const double start = code.Get(BuiltinVar<"x">).Real() * kPi / 160;
    // A full sway takes 320 ticks at windspd_max but 60 at windspd_interact, and windspd_acc needs
    // 130 ticks to bring the speed from the second down to the first.
    const std::pair<const VariableName*, Value> defaults[] = {
        {&Var<"rotate">, 0},
        {&Var<"dir_start">, start},
        {&Var<"wave">, start},
        {&Var<"wave_extern">, 0},
        {&Var<"windspd_interact">, kPi / 30},
        {&Var<"windspd_max">, kPi / 160},
        {&Var<"windspd">, kPi / 160},
        {&Var<"windspd_acc">, kPi / 4800},
        {&Var<"winddir">, 0},
        {&Var<"amplitude">, 20},
        {&Var<"amplitude_max">, 20},
        {&Var<"amplitude_acc">, 0.01},
        {&Var<"inverted">, false},
    };
    for (const auto& [name, value] : defaults) code.Set(*name, value);
}

void RotateTick(const Code& code) {
    const Value wave = code.CallScript<"Wrap">(Number(code, Var<"wave">) + Number(code, Var<"windspd">), 0, 2 * kPi);
    code.Set(Var<"wave">, wave);
    // The angle is taken before any pull below changes the phase, so a pull shows one tick later.
    // With an amplitude of 20 and no winddir, a phase of pi / 2 gives 20 degrees.
    code.Set(Var<"rotate">, std::sin(wave.Real()) * Number(code, Var<"amplitude">) - Number(code, Var<"winddir">));
    const double target = Number(code, Var<"wave_extern">);
    // A wave_extern of 0 means no push is under way, so a push has to name a phase other than 0.
    if (std::abs(target) > kEpsilon) {
        // The pull runs straight along the numbers, not the short way round the circle: from 6 to
        // 1 it goes back through 5.
        const Value pulled = Approach(code, wave, target, kPushStep);
        code.Set(Var<"wave">, pulled);
        // Arriving clears the target, which ends the pull, and raises the speed, which the easing
        // below starts to lower again in this same tick.
        if (std::abs(pulled.Real() - target) < kPushReached) {
            code.Set(Var<"wave_extern">, 0);
            code.Set(Var<"windspd">, code.Get(Var<"windspd_interact">));
        }
    }
    const double speed = Approach(code, code.Get(Var<"windspd">), code.Get(Var<"windspd_max">), code.Get(Var<"windspd_acc">)).Real();
    // Caps the speed at windspd_interact, even if other code has set it higher.
    code.Set(Var<"windspd">, std::min(speed, Number(code, Var<"windspd_interact">)));
    code.Set(Var<"amplitude">,
             Approach(code, code.Get(Var<"amplitude">), code.Get(Var<"amplitude_max">), code.Get(Var<"amplitude_acc">)));
}

void RotateDraw(const Code& code) {
    // The draw event runs once for each view, so this keeps the decoration out of all views but
    // one.
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    // The turn comes from rotate, with x and y passed as the point to turn about; the position
    // less the sprite's offsets gives the corner where drawing starts.
    code.CallScript<"draw_sprite_rotated">(
        code.Get(BuiltinVar<"sprite_index">), code.Get(BuiltinVar<"image_index">),
        x.Real() - code.Get(BuiltinVar<"sprite_xoffset">).Real(), y.Real() - code.Get(BuiltinVar<"sprite_yoffset">).Real(),
        code.Get(BuiltinVar<"image_xscale">), code.Get(BuiltinVar<"image_yscale">), code.Get(Var<"rotate">), x, y, kWhite,
        kWhite, kWhite, kWhite, code.Get(BuiltinVar<"image_alpha">), kDrawnWidth);
}

}  // namespace

GAME_OBJECT(obj_rotate_parent, GAME_HANDLER(Create_0, RotateCreate), GAME_HANDLER(Other_12, RotateTick),
            GAME_HANDLER(Draw_0, RotateDraw));
