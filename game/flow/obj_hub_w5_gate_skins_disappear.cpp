// What an opened hub gate leaves in its place: its picture crumbling away, played once, quickly,
// after which it goes.
#include "common/GameCode.h"

namespace {

using namespace game;

void VanishCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 1.5);
}

void VanishEnd(const Code& code) {
    code.EventInherited();
    code.Call<"instance_destroy">();
}

GAME_OBJECT(obj_hub_w5_gate_skins_disappear, GAME_HANDLER(Create_0, VanishCreate), GAME_HANDLER(Other_10, VanishEnd));

}  // namespace
