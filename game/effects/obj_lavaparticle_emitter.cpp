// A strip along a lava surface that gives the air above it a slow upward drift of motes: a stream
// along its line, one mote a tick for every 5120 pixels of width, and at creation a burst that
// fills the column above it from the top of the room, as if the stream had always run.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kMoteSprite = 553;
constexpr int kFrontSystem = 0;
constexpr double kWidthPerMote = 16 * 40 * 8;

void EmitterCreate(const Code& code) {
    code.EventInherited();
    const Value type = code.Call<"part_type_create">();
    code.Set(Var<"part_lava">, type);
    code.Call<"part_type_sprite">(type, kMoteSprite, 0, 0, 0);
    code.Call<"part_type_speed">(type, 0.3, 0.5, 0, 0);
    code.Call<"part_type_direction">(type, 90, 90, 0, 15);
    code.Call<"part_type_life">(type, 2000, 2000);

    const double width = code.Get(BuiltinVar<"sprite_width">).Real();
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    double amount = width / kWidthPerMote;
    code.Set(Var<"amount_pre">, code.Call<"ceil">(amount * y));
    // Below one a tick, the rate becomes a chance of one in n.
    if (amount < 1) amount = -1 / amount;
    code.Set(Var<"amount">, code.Call<"ceil">(amount));
    code.CallScript<"particles_create_stream">(type, kFrontSystem, code.Get(Var<"amount">), x + width / 2, y, width, 0);
    code.CallScript<"particles_create_burst">(type, kFrontSystem, code.Get(Var<"amount_pre">), x + width / 2, y / 2, width, y);
}

// The controller's room end has already cleared the motes of this type.
void EmitterCleanUp(const Code& code) {
    code.EventInherited();
    code.Call<"part_type_destroy">(code.Get(Var<"part_lava">));
}

GAME_OBJECT(obj_lavaparticle_emitter, GAME_HANDLER(Create_0, EmitterCreate), GAME_HANDLER(CleanUp_0, EmitterCleanUp));

}  // namespace
