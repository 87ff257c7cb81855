// Lava that starts to rise a while after the room begins and climbs at a steady speed. It keeps
// the lava body's look but not its moving surface.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void RisingLavaPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"spd">, 1}, {&Var<"delay">, 60}}); }

void RisingLavaCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, 0);
}

void RisingLavaStep(const Code& code) {
    code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
    if (!Greater(code.Get(Var<"timer">).Real(), code.Get(Var<"delay">).Real())) return;
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() - code.Get(Var<"spd">).Real());
}

}  // namespace

GAME_OBJECT(obj_lava_rising, GAME_HANDLER(PreCreate_0, RisingLavaPreCreate), GAME_HANDLER(Create_0, RisingLavaCreate),
            GAME_HANDLER(Other_12, RisingLavaStep));
