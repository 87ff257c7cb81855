// What an opened gate block leaves behind: it carries the block's gate variables, plays its
// opening once, quickly, then bursts into particles and goes.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

constexpr int kBurstType = 16, kBackSystem = 2, kBurstCount = 20;
// The burst comes from the middle of the 16-pixel block.
constexpr double kHalfBlock = 8;

void GateBlockOpeningPreCreate(const Code& code) { GateBlockDefaults(code); }

void GateBlockOpeningCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 3);
}

void GateBlockOpeningEnd(const Code& code) {
    code.EventInherited();
    code.CallScript<"particles_create_burst">(kBurstType, kBackSystem, kBurstCount,
                                              code.Get(BuiltinVar<"x">).Real() + kHalfBlock,
                                              code.Get(BuiltinVar<"y">).Real() + kHalfBlock);
    code.Call<"instance_destroy">();
}

}  // namespace

GAME_OBJECT(obj_gateblock_opening, GAME_HANDLER(PreCreate_0, GateBlockOpeningPreCreate),
            GAME_HANDLER(Create_0, GateBlockOpeningCreate), GAME_HANDLER(Other_10, GateBlockOpeningEnd));
