// A key: it bobs where it lies, trails the player once picked up (its target is set by the
// player's key handling), and once handed to a goal it flies into it, speeding up, and bursts.
// The bob moves only its picture, light and particles, never the position that collisions see.
#include "entities/BobbingDraw.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

constexpr int kNoone = -4, kWhite = 16777215;
constexpr int kLightSprite = 177, kParticleType = 4, kBackSystem = 2, kMiddleSystem = 1, kFrontSystem = 0;
constexpr int kBurstType = 3, kBurstCount = 50, kArrivalSound = 30;
constexpr int kHandedOver = 2;
constexpr double kBob = 4, kBobSeconds = 1.5;
constexpr double kTopSpeed = 15;
// The share of the way to its target a lying or carried key covers each tick.
constexpr double kFollow = 10;

void KeyCreate(const Code& code) {
    code.EventInherited();
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    for (const auto& [name, value] : {std::pair{&Var<"state">, Value(0)}, {&Var<"id_gate">, Value(kNoone)},
                                      {&Var<"x_pos">, x}, {&Var<"y_pos">, y}, {&Var<"offset">, Value(0)},
                                      {&Var<"wave">, Value(0)}, {&Var<"spd">, Value(0)}, {&Var<"dir">, Value(0)},
                                      {&Var<"acc">, Value(0.3)}, {&Var<"death">, Value(false)},
                                      {&Var<"activated">, Value(false)}}) {
        code.Set(*name, value);
    }
    code.CallScript<"particles_create_stream">(kParticleType, kBackSystem, 1, x, y);
    code.CallScript<"light_create">(kLightSprite, kWhite, 0.2, 1);
}

// Towards the centre of its goal's box, the stream moved in front of the walls on the first tick;
// it is done once it touches the goal where it stands before this tick's move.
void FlyToGoal(const Code& code) {
    if (!code.Get(Var<"activated">).Truth()) {
        code.CallScript<"particles_destroy">();
        code.CallScript<"particles_create_stream">(kParticleType, kMiddleSystem, 1, code.Get(BuiltinVar<"x">),
                                                   code.Get(BuiltinVar<"y">));
        code.Set(Var<"activated">, true);
    }
    code.Set(Var<"wave">, 0);
    code.Set(Var<"spd">, code.CallScript<"Approach">(code.Get(Var<"spd">), kTopSpeed, code.Get(Var<"acc">)));
    const Value goal = code.Get(Var<"id_gate">);
    const auto edge = [&](const BuiltinVariableName& name) { return code.GetOn(goal, name).Real(); };
    const double cx = (edge(BuiltinVar<"bbox_left">) + edge(BuiltinVar<"bbox_right">)) / 2;
    const double cy = (edge(BuiltinVar<"bbox_top">) + edge(BuiltinVar<"bbox_bottom">)) / 2;
    code.Set(Var<"dir">, code.Call<"point_direction">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), cx, cy));
    if (code.Call<"place_meeting">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), goal).Truth()) {
        code.Set(Var<"death">, true);
    }
}

void Follow(const Code& code) {
    code.Set(Var<"wave">, code.CallScript<"Wave">(-kBob, kBob, kBobSeconds, code.Get(Var<"offset">)));
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    const Value targetX = code.Get(Var<"x_pos">), targetY = code.Get(Var<"y_pos">);
    code.Set(Var<"spd">, code.Call<"point_distance">(x, y, targetX, targetY).Real() / kFollow);
    code.Set(Var<"dir">, code.Call<"point_direction">(x, y, targetX, targetY));
}

void KeyStep(const Code& code) {
    const Value volume = code.Get(Global<"sound_volume">);
    if (Equal(code.Get(Var<"state">), Value(kHandedOver))) {
        FlyToGoal(code);
    } else {
        Follow(code);
    }
    const Value speed = code.Get(Var<"spd">), direction = code.Get(Var<"dir">);
    const double x = code.Get(BuiltinVar<"x">).Real() + code.Call<"lengthdir_x">(speed, direction).Real();
    const double y = code.Get(BuiltinVar<"y">).Real() + code.Call<"lengthdir_y">(speed, direction).Real();
    code.Set(BuiltinVar<"x">, x);
    code.Set(BuiltinVar<"y">, y);
    code.CallScript<"particles_update">(code.Call<"round">(x), code.Call<"round">(y + code.Get(Var<"wave">).Real()));
    if (!code.Get(Var<"death">).Truth()) return;
    code.Call<"audio_play_sound">(kArrivalSound, 100, false, volume);
    code.CallScript<"particles_create_burst">(kBurstType, kFrontSystem, kBurstCount, x, y);
    code.Call<"instance_destroy">();
}

}  // namespace

GAME_OBJECT(obj_key, GAME_HANDLER(Create_0, KeyCreate), GAME_HANDLER(Other_12, KeyStep),
            GAME_HANDLER(Draw_0, BobbingDraw));
