// The publisher's screen: its intro video under the same fade, then the intro cutscene. Without a
// video frame (a missing or unreadable video file) only the curtain is drawn.
#include "screens/LogoScreen.h"

namespace {

using namespace game;

constexpr int kIntroRoom = 3;
constexpr double kVideoScale = 4.0 / 3;

void QbTick(const Code& code) {
    if (!logo::Tick(code)) return;
    code.Call<"video_close">();
    logo::GoToMetaRoom(code, kIntroRoom);
}

void QbDraw(const Code& code) {
    logo::Draw(code, [&] {
        const Value frame = code.Call<"video_draw">();
        if (!Equal(code.Call<"array_get">(frame, 0), Value(0))) return;
        code.Call<"draw_surface_ext">(code.Call<"array_get">(frame, 1), 0, 0, kVideoScale, kVideoScale, 0, 0xFFFFFF, 1);
    });
}

GAME_OBJECT(obj_logo_qb, GAME_HANDLER(Create_0, logo::Create), GAME_HANDLER(Other_12, QbTick),
            GAME_HANDLER(Draw_0, QbDraw));

}  // namespace
