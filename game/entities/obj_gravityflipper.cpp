// A gravity flipper: a gate of its own kind that the entity parent draws faintly.
#include "common/GameCode.h"

namespace {

using namespace game;

void GravityFlipperCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"image_alpha">, 0.3);
}

}  // namespace

GAME_OBJECT(obj_gravityflipper, GAME_HANDLER(Create_0, GravityFlipperCreate));
