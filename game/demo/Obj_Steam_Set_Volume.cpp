// The music screen's "Set Volume" button: asks for a volume and hands every answer on, in the order
// the answers come.
#include "common/GameCode.h"

namespace {

using namespace game;

void VolumeCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "Set Volume");
    code.Set(Var<"request">, -4);
}

void VolumeLeftReleased(const Code& code) {
    code.Set(Var<"request">, code.Call<"get_integer_async">("Volume(float):", 0));
}

void VolumeDialog(const Code& code) {
    code.Call<"steam_music_set_volume">(code.Call<"ds_map_find_value">(code.Get(BuiltinVar<"async_load">), "value"));
}

GAME_OBJECT(Obj_Steam_Set_Volume, GAME_HANDLER(Create_0, VolumeCreate), GAME_HANDLER(Mouse_7, VolumeLeftReleased),
            GAME_HANDLER(Other_63, VolumeDialog));

}  // namespace
