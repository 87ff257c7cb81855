// A band of fog under the room's first camera zone, repeated across the room, drifting slowly and
// following the camera at half its speed. Drawn in the unlit pass only.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

constexpr int kCameraZone = 389, kUnlitView = 4, kWhite = 16777215;

void FogCreate(const Code& code) {
    code.EventInherited();
    if (!code.Call<"instance_exists">(kCameraZone).Truth()) {
        code.Call<"instance_destroy">();
        return;
    }
    const Value zone = code.Call<"instance_find">(kCameraZone, 0);
    code.Set(BuiltinVar<"y">, code.GetOn(zone, BuiltinVar<"bbox_bottom">).Real() + 1);
}

void FogDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kUnlitView))) return;
    const double width = code.Get(BuiltinVar<"sprite_width">).Real();
    if (!(width > 0)) return;
    const double drift = code.Get(Global<"level_tick">).Real() * 0.2 + code.Get(Global<"cam_x_bg">).Real() * 0.5;
    // A floor modulo, so that a camera left of the room still starts the row left of its edge.
    double offset = std::fmod(drift, width);
    if (offset < 0) offset += width;
    const double copies = std::trunc(code.Get(BuiltinVar<"room_width">).Real() / width + 2);
    for (double i = 0; i < copies; ++i) {
        code.Call<"draw_sprite_ext">(code.Get(BuiltinVar<"sprite_index">), code.Get(Var<"_image_index">), -width + i * width + offset,
                                     code.Get(BuiltinVar<"y">), 1, 1, 0, kWhite, 1);
    }
}

GAME_OBJECT(obj_fb_deathrealm_fog_bot, GAME_HANDLER(Create_0, FogCreate), GAME_HANDLER(Draw_0, FogDraw));

}  // namespace
