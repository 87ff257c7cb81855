// A parachute: a pickup that drifts back home whenever it is moved and bobs there; the player takes
// it by touching it and hides it while gliding. Rooms may tag it with a gate, which it never reads.
// The bob moves only its picture and light, never the position that collisions see.
#include "entities/BobbingDraw.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

constexpr int kLightSprite = 177, kWhite = 16777215;
constexpr double kBob = 4, kBobSeconds = 1.5;
// The share of the way home covered each tick.
constexpr double kReturn = 10;

void ParachutePreCreate(const Code& code) { GateDefaults(code); }

void ParachuteCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"x_pos">, code.Get(BuiltinVar<"x">));
    code.Set(Var<"y_pos">, code.Get(BuiltinVar<"y">));
    code.Set(Var<"wave">, 0);
    code.Set(Var<"spd">, 0);
    code.Set(Var<"dir">, 0);
    code.Set(Var<"offset">, code.Call<"random_range">(0, kBobSeconds));
    code.CallScript<"light_create">(kLightSprite, kWhite, 0.4, 1);
}

void ParachuteStep(const Code& code) {
    code.EventInherited();
    code.Set(Var<"wave">, code.CallScript<"Wave">(-kBob, kBob, kBobSeconds, code.Get(Var<"offset">)));
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    const Value homeX = code.Get(Var<"x_pos">), homeY = code.Get(Var<"y_pos">);
    code.Set(Var<"spd">, code.Call<"point_distance">(x, y, homeX, homeY).Real() / kReturn);
    code.Set(Var<"dir">, code.Call<"point_direction">(x, y, homeX, homeY));
    code.Set(BuiltinVar<"x">, x.Real() + code.Call<"lengthdir_x">(code.Get(Var<"spd">), code.Get(Var<"dir">)).Real());
    code.Set(BuiltinVar<"y">, y.Real() + code.Call<"lengthdir_y">(code.Get(Var<"spd">), code.Get(Var<"dir">)).Real());
}

}  // namespace

GAME_OBJECT(obj_parachute, GAME_HANDLER(PreCreate_0, ParachutePreCreate), GAME_HANDLER(Create_0, ParachuteCreate),
            GAME_HANDLER(Other_12, ParachuteStep), GAME_HANDLER(Draw_0, BobbingDraw));
