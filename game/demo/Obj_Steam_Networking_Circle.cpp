// A member's cursor position on the lobby screen: a filled circle in the member's colour that
// lasts two seconds.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kRadius = 20;
constexpr int kFramesPerSecond = 0;  // game_get_speed's unit
constexpr int kSeconds = 2;

void CircleCreate(const Code& code) {
    code.Call<"alarm_set">(0, code.Call<"game_get_speed">(kFramesPerSecond).Real() * kSeconds);
}

void CircleAlarm(const Code& code) { code.Call<"instance_destroy">(); }

void CircleDraw(const Code& code) {
    const Value colour = code.Get(BuiltinVar<"image_blend">);
    code.Call<"draw_circle_color">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), kRadius, colour, colour, false);
}

GAME_OBJECT(Obj_Steam_Networking_Circle, GAME_HANDLER(Create_0, CircleCreate), GAME_HANDLER(Alarm_0, CircleAlarm),
            GAME_HANDLER(Draw_0, CircleDraw));

}  // namespace
