// What carries a failed player's motion on for four ticks, so that the lava along its path reacts
// to it: it keeps the speed it was given, meets no walls and feels no gravity.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kLava = 100;

void PhantomCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"hsp">, 0);
    code.Set(Var<"vsp">, 0);
    code.Set(Var<"timer">, 0);
    code.Set(Var<"duration">, 3);
}

void PhantomStep(const Code& code) {
    code.EventInherited();
    const double x = code.Get(BuiltinVar<"x">).Real() + code.Get(Var<"hsp">).Real();
    const double y = code.Get(BuiltinVar<"y">).Real() + code.Get(Var<"vsp">).Real();
    code.Set(BuiltinVar<"x">, x);
    code.Set(BuiltinVar<"y">, y);
    const Value lava = code.Call<"instance_place">(x, y, kLava);
    if (lava.Truth()) {
        const Value phantom = code.Get(BuiltinVar<"id">);
        code.With(lava, [&](const Code& pool) { pool.CallScript<"scr_handle_lava_collision">(phantom); });
    }
    code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
    if (Greater(code.Get(Var<"timer">).Real(), code.Get(Var<"duration">).Real())) code.Call<"instance_destroy">();
}

GAME_OBJECT(obj_player_phantom, GAME_HANDLER(Create_0, PhantomCreate), GAME_HANDLER(Other_12, PhantomStep));

}  // namespace
