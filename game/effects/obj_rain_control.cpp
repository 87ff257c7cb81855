// A level's rain: drops slanting one pixel left for three down, started on a line just above the
// background-effects surface. The background system draws in that surface's own pixels, so the
// rain falls in screen space. Its system is run for a drop's whole life at once, so that the first
// frame already shows rain from top to bottom.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kDropSprite = 392;
constexpr int kBackgroundSystem = 3;
constexpr int kDropLife = 600;
// The length of the (1, 3) step, and its direction: 18.435 degrees from straight down to the left.
constexpr double kSlopeLength = 3.162, kAngle = 251.565;

void RainCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"rain_x">, 390);
    code.Set(Var<"rain_y">, -1);
    code.Set(Var<"rain_width">, 700);
    code.Set(Var<"rain_density">, 3);
    code.Set(Var<"rain_speed_mod">, 2);
    code.Set(Var<"rain_speed">, kSlopeLength * code.Get(Var<"rain_speed_mod">).Real());
    code.Set(Var<"angle">, kAngle);

    const Value type = code.Call<"part_type_create">();
    code.Set(Var<"part_rain">, type);
    code.Call<"part_type_sprite">(type, kDropSprite, 0, 0, 0);
    code.Call<"part_type_speed">(type, code.Get(Var<"rain_speed">), code.Get(Var<"rain_speed">), 0, 0);
    code.Call<"part_type_direction">(type, code.Get(Var<"angle">), code.Get(Var<"angle">), 0, 0);
    code.Call<"part_type_life">(type, kDropLife, kDropLife);
    code.CallScript<"particles_create_stream">(type, kBackgroundSystem, code.Get(Var<"rain_density">), code.Get(Var<"rain_x">),
                                               code.Get(Var<"rain_y">), code.Get(Var<"rain_width">));
    for (int i = 0; i < kDropLife; ++i) code.Call<"part_system_update">(kBackgroundSystem);
}

// The particle controller's room end has already cleared the drops of this type.
void RainCleanUp(const Code& code) {
    code.EventInherited();
    code.Call<"part_type_destroy">(code.Get(Var<"part_rain">));
}

GAME_OBJECT(obj_rain_control, GAME_HANDLER(Create_0, RainCreate), GAME_HANDLER(CleanUp_0, RainCleanUp));

}  // namespace
