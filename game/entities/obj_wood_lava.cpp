// Wood that burns once set alight: red for 15 ticks, then it sets the wood touching it alight and
// is gone, so a fire runs through a wall of wood block by block.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kWood = 6, kRed = 255;
constexpr double kDuration = 15;

void WoodCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"triggered">, false);
    code.Set(Var<"duration">, kDuration);
    code.Set(Var<"timer">, 0);
}

void WoodUpdate(const Code& code) {
    code.EventInherited();
    if (code.Get(Var<"triggered">).Truth()) {
        code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
        code.Set(BuiltinVar<"image_blend">, kRed);
    }
    if (!Equal(code.Get(Var<"timer">), code.Get(Var<"duration">))) return;
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    const double sides[][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& [nx, ny] : sides) {
        const Value wood = code.Call<"instance_place">(nx, ny, kWood);
        if (code.Call<"instance_exists">(wood).Truth()) code.SetOn(wood, Var<"triggered">, true);
    }
    code.Call<"instance_destroy">();
}

}  // namespace

GAME_OBJECT(obj_wood_lava, GAME_HANDLER(Create_0, WoodCreate), GAME_HANDLER(Other_12, WoodUpdate));
