// A lava ball: it flies under gravity, rests and slides on floors, bounces off walls and ceilings
// (but not in lava), rides updrafts, turns over at gravity gates, wraps at wrap zones and sets
// wood alight. Too long in lava, a wood block or leaving the room ends it. What it does to the
// player is the player's business.
#include "entities/Movers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using namespace game;

constexpr int kDeathRealm = 4;
constexpr int kLight = 177, kMask = 382;
constexpr int kWood = 6, kScreenWrap = 277;
constexpr int kParticleSystem = 2, kSplashCount = 20;
// A ball born in lava has this many updates to leave it before they count against it.
constexpr double kGraceUpdates = 10;
constexpr double kRoomMargin = 32;

struct WorldLook {
    int normal, landed, stream, enterLava, leaveLava;
    int red, green, blue;
};
constexpr WorldLook kDeathRealmLook{576, 435, 15, 14, 13, 0, 205, 249};
constexpr WorldLook kLavaLook{382, 166, 12, 11, 10, 255, 155, 49};

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }
double X(const Code& code) { return code.Get(BuiltinVar<"x">).Real(); }
double Y(const Code& code) { return code.Get(BuiltinVar<"y">).Real(); }
void Add(const Code& code, const VariableName& name, double amount) { code.Set(name, Number(code, name) + amount); }
bool Blocked(const Code& code, double x, double y) { return code.CallScript<"scr_has_collision">(x, y).Truth(); }

void Burst(const Code& code, const VariableName& type, double y) {
    code.CallScript<"particles_create_burst">(code.Get(type), kParticleSystem, kSplashCount, X(code), y);
}

void LavaBallCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"mask_index">, kMask);
    const std::pair<const VariableName*, Value> defaults[] = {
        {&Var<"hsp">, 0},
        {&Var<"vsp">, 0},
        {&Var<"grav">, 0.2},
        {&Var<"updraft_strength">, 0.4},
        {&Var<"vsp_max">, 5},
        {&Var<"timer">, 0},
        {&Var<"timer_back_in_lava">, 0},
        {&Var<"back_in_lava_max">, 3},
        {&Var<"gravflip">, 1},
        {&Var<"xprev">, X(code)},
        {&Var<"yprev">, Y(code)},
    };
    for (const auto& [name, value] : defaults) code.Set(*name, value);
    const bool deathRealm = Equal(code.GetOn(code.Get(Global<"manager">), Var<"current_world">), Value(kDeathRealm));
    const WorldLook& look = deathRealm ? kDeathRealmLook : kLavaLook;
    code.Set(Var<"sprite_normal">, look.normal);
    code.Set(Var<"sprite_landed">, look.landed);
    code.Set(Var<"part_stream">, look.stream);
    code.Set(Var<"part_enter_lava">, look.enterLava);
    code.Set(Var<"part_leave_lava">, look.leaveLava);
    code.CallScript<"light_create">(kLight, code.Call<"make_colour_rgb">(look.red, look.green, look.blue), 0.3, 0.9);
    code.Set(BuiltinVar<"sprite_index">, code.Get(Var<"sprite_normal">));
    Burst(code, Var<"part_leave_lava">, code.Get(BuiltinVar<"bbox_bottom">).Real());
}

// On the ground the ball stops falling; touching down, or sliding into a wall, shakes the screen
// and plays the landing.
void Rest(const Code& code) {
    if (!Blocked(code, X(code), Y(code) + Number(code, Var<"gravflip">))) return;
    if (Blocked(code, std::floor(X(code) + Number(code, Var<"hsp">)), std::floor(Y(code) + Number(code, Var<"vsp">)))) {
        code.CallScript<"scr_set_screenshake">(0, 1);
        code.Set(BuiltinVar<"sprite_index">, code.Get(Var<"sprite_landed">));
        code.Set(Var<"_image_index">, 0);
        code.Set(Var<"_image_speed">, 2);
    }
    code.Set(Var<"vsp">, 0);
}

void Fall(const Code& code) {
    const double target = Number(code, Var<"vsp_max">) * Number(code, Var<"gravflip">);
    const double step = Number(code, Var<"grav">) * code.Get(Global<"grav">).Real();
    code.Set(Var<"vsp">, code.CallScript<"Approach">(code.Get(Var<"vsp">), target, step));
}

// Lava holds the ball: it bounces off nothing there, and its updates in lava after the first few
// add up until they end it.
void BounceOrSink(const Code& code) {
    const bool inLava = code.CallScript<"scr_has_collision_lava">(X(code), Y(code)).Truth();
    if (!inLava && Blocked(code, X(code) + code.Call<"sign">(code.Get(Var<"hsp">)).Real(), Y(code))) {
        code.Set(Var<"hsp">, -Number(code, Var<"hsp">));
        code.CallScript<"scr_set_screenshake">(1, 0);
    }
    if (!inLava && Blocked(code, X(code), Y(code) - 1)) {
        code.Set(Var<"vsp">, -Number(code, Var<"vsp">));
        code.CallScript<"scr_set_screenshake">(0, 1);
    }
    if (!inLava || !Greater(Number(code, Var<"timer">), kGraceUpdates)) return;
    Add(code, Var<"timer_back_in_lava">, 1);
    if (!Greater(Number(code, Var<"timer_back_in_lava">), Number(code, Var<"back_in_lava_max">))) return;
    Burst(code, Var<"part_enter_lava">, code.Get(BuiltinVar<"bbox_bottom">).Real() - 3);
    code.Call<"instance_destroy">();
}

void Ignite(const Code& code) {
    const double nx = std::floor(X(code) + Number(code, Var<"hsp">)), ny = std::floor(Y(code) + Number(code, Var<"vsp">));
    const Value wood = code.Call<"instance_place">(nx, ny, kWood);
    if (!code.Call<"instance_exists">(wood).Truth()) return;
    code.SetOn(wood, Var<"triggered">, true);
    code.Call<"instance_destroy">();
}

// A ball exactly the margin past the right edge is gone; past the bottom it needs one pixel more.
void LeaveRoom(const Code& code) {
    const double x = X(code), y = Y(code);
    if (Less(y, -kRoomMargin) || Greater(y, code.Get(BuiltinVar<"room_height">).Real() + kRoomMargin) ||
        Less(x, -kRoomMargin) || GreaterEqual(x, code.Get(BuiltinVar<"room_width">).Real() + kRoomMargin)) {
        code.Call<"instance_destroy">();
    }
}

// The trail's particle type is shared: each ball aims it just before its own particle.
void Trail(const Code& code) {
    const double hsp = Number(code, Var<"hsp">), vsp = Number(code, Var<"vsp">);
    const double speed = std::min(std::max(std::fabs(hsp), std::fabs(vsp)) / 2, 1.0);
    const Value direction = code.Call<"point_direction">(0, 0, hsp, vsp);
    const Value type = code.Get(Global<"part_types">).At(int(Number(code, Var<"part_stream">)));
    code.Call<"part_type_direction">(type, direction, direction, 0, 0);
    code.Call<"part_type_speed">(type, 0.3 * speed, 2 * speed, -0.05, 0);
    code.CallScript<"particles_create_burst">(code.Get(Var<"part_stream">), kParticleSystem, 1, X(code), Y(code), 5, 5);
}

// A ball destroyed on the way still finishes its update.
void LavaBallStep(const Code& code) {
    code.EventInherited();
    Add(code, Var<"timer">, 1);
    code.CallScript<"scr_handle_gravitygates">();
    Rest(code);
    RideUpdraft(code);
    Fall(code);
    BounceOrSink(code);
    Ignite(code);
    MoveOrStopAtWalls(code);
    if (code.Call<"instance_place">(X(code), Y(code), kScreenWrap).Truth()) code.CallScript<"scr_handle_screenwrap">();
    LeaveRoom(code);
    Trail(code);
}

// After a landing, or the first flight, the ball holds the flying sprite's first frame.
void LavaBallAnimationEnd(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"sprite_index">, code.Get(Var<"sprite_normal">));
    code.Set(Var<"_image_speed">, 0);
    code.Set(Var<"_image_index">, 0);
}

}  // namespace

GAME_OBJECT(obj_lavaball, GAME_HANDLER(Create_0, LavaBallCreate), GAME_HANDLER(Other_12, LavaBallStep),
            GAME_HANDLER(Other_10, LavaBallAnimationEnd));
