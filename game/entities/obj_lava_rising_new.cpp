// A body of lava that rises faster than the plain rising lava and waves on its top surface only.
// It holds still while the player looks around in camera mode, and its bubbles climb with it.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

constexpr int kPlayer = 290;

void FastRisingLavaPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"spd">, 2}, {&Var<"only_top">, true}}); }

void FastRisingLavaCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, 0);
}

bool PlayerLooksAround(const Code& code) {
    return code.Call<"instance_exists">(kPlayer).Truth() && code.GetOn(Value(kPlayer), Var<"camera_mode">).Truth();
}

void FastRisingLavaStep(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
    if (!Greater(code.Get(Var<"timer">).Real(), code.Get(Var<"delay">).Real())) return;
    if (PlayerLooksAround(code)) {
        code.Set(Var<"moving">, false);
        return;
    }
    code.Set(Var<"moving">, true);
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() - code.Get(Var<"spd">).Real());
}

}  // namespace

GAME_OBJECT(obj_lava_rising_new, GAME_HANDLER(PreCreate_0, FastRisingLavaPreCreate),
            GAME_HANDLER(Create_0, FastRisingLavaCreate), GAME_HANDLER(Other_12, FastRisingLavaStep));
