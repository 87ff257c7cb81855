// A fly: it wanders inside its area's region, turns back once it strays past the edge, and darts
// straight away from the player or a thrown potion that comes near, slowing back to its cruise.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPlayer = 290, kPotion = 353, kNoInstance = -4;
constexpr double kTurn = 4, kEdgeSlack = 5;

void Create(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 2);
    const Value base = code.Call<"random_range">(0.1, 0.25);
    code.Set(Var<"base_spd">, base);
    code.Set(Var<"flee_spd">, 2);
    code.Set(Var<"spd">, base);
    code.Set(Var<"decel">, 0.1);
    code.Set(Var<"flee_distance">, 32);
    code.Set(Var<"dir">, code.Call<"random">(360));
    code.Set(Var<"area">, kNoInstance);
}

// Every instance of the object near the fly startles it away from itself; a later one overrides.
void FleeFrom(const Code& code, int object) {
    const Value fx = code.Get(BuiltinVar<"x">), fy = code.Get(BuiltinVar<"y">);
    const double reach = code.Get(Var<"flee_distance">).Real();
    const int count = int(code.Call<"instance_number">(object).Real());
    for (int i = 0; i < count; ++i) {
        const Value other = code.Call<"instance_find">(object, i);
        const Value ox = code.GetOn(other, BuiltinVar<"x">), oy = code.GetOn(other, BuiltinVar<"y">);
        if (code.Call<"point_distance">(ox, oy, fx, fy).Real() >= reach) continue;
        code.Set(Var<"dir">, code.Call<"point_direction">(ox, oy, fx, fy));
        code.Set(Var<"spd">, code.Get(Var<"flee_spd">));
    }
}

bool Outside(const Code& code) {
    const Value area = code.Get(Var<"area">);
    if (!code.Call<"instance_exists">(area).Truth()) return false;
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    return x < code.GetOn(area, BuiltinVar<"bbox_left">).Real() - kEdgeSlack ||
           x > code.GetOn(area, BuiltinVar<"bbox_right">).Real() + kEdgeSlack ||
           y < code.GetOn(area, BuiltinVar<"bbox_top">).Real() - kEdgeSlack ||
           y > code.GetOn(area, BuiltinVar<"bbox_bottom">).Real() + kEdgeSlack;
}

void Update(const Code& code) {
    code.Set(Var<"dir">, code.Get(Var<"dir">).Real() + code.Call<"random_range">(-kTurn, kTurn).Real());
    FleeFrom(code, kPlayer);
    FleeFrom(code, kPotion);
    code.Set(Var<"spd">,
             code.CallScript<"Approach">(code.Get(Var<"spd">), code.Get(Var<"base_spd">), code.Get(Var<"decel">)));
    if (Outside(code)) code.Set(Var<"dir">, code.Get(Var<"dir">).Real() + 180);
    const Value spd = code.Get(Var<"spd">), dir = code.Get(Var<"dir">);
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() + code.Call<"lengthdir_x">(spd, dir).Real());
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() + code.Call<"lengthdir_y">(spd, dir).Real());
}

}  // namespace

GAME_OBJECT(obj_fly, GAME_HANDLER(Create_0, Create), GAME_HANDLER(Other_12, Update));
