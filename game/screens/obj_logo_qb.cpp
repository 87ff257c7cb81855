// The publisher's screen: its intro video under the same fade, then the intro cutscene. Without a
// video frame (no video file, or no video playback in the runner) only the curtain is drawn.
#include "screens/LogoScreen.h"

namespace {

using namespace game;

constexpr int kIntroRoom = 3;
constexpr double kVideoScale = 4.0 / 3;

// The video builtins come with the video playback; until the runner has them the screen stays
// black and still changes room on time.
bool VideoBound() { return Function<"video_draw">.id() >= 0 && Function<"video_close">.id() >= 0; }

void QbTick(const Code& code) {
    if (!logo::Tick(code)) return;
    if (VideoBound()) code.Call<"video_close">();
    logo::GoToMetaRoom(code, kIntroRoom);
}

void QbDraw(const Code& code) {
    logo::Draw(code, [&] {
        if (!VideoBound()) return;
        const Value frame = code.Call<"video_draw">();
        if (!Equal(code.Call<"array_get">(frame, 0), Value(0))) return;
        code.Call<"draw_surface_ext">(code.Call<"array_get">(frame, 1), 0, 0, kVideoScale, kVideoScale, 0, 0xFFFFFF, 1);
    });
}

GAME_OBJECT(obj_logo_qb, GAME_HANDLER(Create_0, logo::Create), GAME_HANDLER(Other_12, QbTick),
            GAME_HANDLER(Draw_0, QbDraw));

}  // namespace
