#include "player/PotionFlight.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int kUpdraft = 53, kScreenWrap = 277, kSwitch = 176, kSpike = 83, kSwallower = 56;
constexpr int kExplode = 4;
constexpr double kAngleSpread = 2;
// How far past the room's left, right and bottom edges a potion may fly before it is gone; above
// the room it keeps flying and falls back.
constexpr double kRoomMargin = 32;

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }
double X(const Code& code) { return code.Get(BuiltinVar<"x">).Real(); }
double Y(const Code& code) { return code.Get(BuiltinVar<"y">).Real(); }

void MoveTo(const Code& code, double x, double y) {
    code.Set(BuiltinVar<"x">, x);
    code.Set(BuiltinVar<"y">, y);
}

void Updraft(const Code& code) {
    const Value updraft = code.Call<"instance_place">(X(code), Y(code), kUpdraft);
    if (!updraft.Truth()) return;
    const double strength = Number(code, Var<"updraft_strength">);
    code.Set(Var<"hsp">, Number(code, Var<"hsp">) + strength * code.GetOn(updraft, Var<"hsp_dir">).Real());
    code.Set(Var<"vsp">, Number(code, Var<"vsp">) + strength * code.GetOn(updraft, Var<"vsp_dir">).Real());
}

// The trail follows the potion to where it is heading and leaves at the angle it is drawn at.
void Trail(const Code& code) {
    code.CallScript<"particles_update">(X(code) + Number(code, Var<"hsp">), Y(code) + Number(code, Var<"vsp">));
    const double angle = Number(code, Var<"image_angle_potion">);
    code.Call<"part_type_direction">(code.Get(Var<"part_pot">), angle - kAngleSpread, angle + kAngleSpread, 0, 0);
}

// Walks toward the spike in steps of at most a pixel on whole pixels and stops on the last one
// before it. A potion that does not move makes no step: it explodes where it is.
void StopBeforeSpike(const Code& code, double hsp, double vsp) {
    const double steps = std::ceil(std::max(std::fabs(hsp), std::fabs(vsp)));
    if (!std::isfinite(steps) || steps < 1) return;
    const double x = X(code), y = Y(code), sx = hsp / steps, sy = vsp / steps;
    const auto at = [&](double step, double start, double per) { return code.Call<"round">(start + per * step); };
    for (double step = 1; step <= steps + 2; ++step) {
        if (code.Call<"instance_place">(at(step, x, sx), at(step, y, sy), kSpike).Truth()) {
            MoveTo(code, at(step - 1, x, sx).Real(), at(step - 1, y, sy).Real());
            return;
        }
    }
}

// Every test looks at the potion before it moves; the first that holds decides.
void MeetOrMove(const Code& code) {
    const double x = X(code), y = Y(code), hsp = Number(code, Var<"hsp">), vsp = Number(code, Var<"vsp">);
    const Value hit = code.Call<"instance_place">(x + hsp, y + vsp, kSwitch);
    const Value spike = code.Call<"instance_place">(x + hsp, y + vsp, kSpike);
    const bool lava = code.CallScript<"scr_has_collision_lava">(x, y).Truth();
    if (hit.Truth()) {
        MoveTo(code, code.GetOn(hit, BuiltinVar<"x">).Real() + code.Get(BuiltinVar<"sprite_width">).Real() / 2,
               code.GetOn(hit, BuiltinVar<"y">).Real() + code.Get(BuiltinVar<"sprite_height">).Real() / 2);
        code.Call<"event_user">(kExplode);
    } else if (spike.Truth()) {
        StopBeforeSpike(code, hsp, vsp);
        code.Call<"event_user">(kExplode);
    } else if (lava || code.Call<"place_meeting">(x + hsp, y + vsp, kSwallower).Truth()) {
        code.Set(Var<"death">, true);
    } else if (code.CallScript<"scr_has_collision">(x + hsp, y + vsp).Truth()) {
        code.CallScript<"handle_collision_verynew">();
        code.Call<"event_user">(kExplode);
    } else {
        MoveTo(code, x + hsp, y + vsp);
    }
}

bool OutOfRoom(const Code& code) {
    const double x = X(code), y = Y(code);
    return Greater(y, code.Get(BuiltinVar<"room_height">).Real() + kRoomMargin) || Less(x, -kRoomMargin) ||
           GreaterEqual(x, code.Get(BuiltinVar<"room_width">).Real() + kRoomMargin);
}

}  // namespace

void PotionFlightStep(const Code& code) {
    const double gravity = code.Get(Global<"grav">).Real();
    code.Set(Var<"image_angle_potion">, Number(code, Var<"image_angle_potion">) + Number(code, Var<"spin">));
    code.CallScript<"scr_handle_gravitygates">();
    code.Set(Var<"vsp">, code.CallScript<"Approach">(code.Get(Var<"vsp">), Number(code, Var<"vsp_max">) * Number(code, Var<"gravflip">),
                                                     Number(code, Var<"grav">) * gravity));
    Updraft(code);
    if (code.Call<"instance_place">(X(code), Y(code), kScreenWrap).Truth()) code.CallScript<"scr_handle_screenwrap">();
    Trail(code);
    code.Set(Var<"dir">, code.Call<"point_direction">(0, 0, code.Get(Var<"hsp">), code.Get(Var<"vsp">)));
    MeetOrMove(code);
    if (OutOfRoom(code)) code.Set(Var<"death">, true);
    if (code.Get(Var<"death">).Truth()) code.Call<"instance_destroy">();
}

}  // namespace game
