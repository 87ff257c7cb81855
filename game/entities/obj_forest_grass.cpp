// A tuft of forest grass, fixed on one of its shapes picked at random.
#include "common/GameCode.h"

namespace {

using namespace game;

void Create(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"image_index">, code.Call<"irandom">(code.Get(BuiltinVar<"image_number">)));
    code.Set(BuiltinVar<"image_speed">, 0);
}

}  // namespace

GAME_OBJECT(obj_forest_grass, GAME_HANDLER(Create_0, Create));
