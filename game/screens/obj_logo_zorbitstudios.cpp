// The studio's logo, faded in and out over black before the publisher's screen.
#include "screens/LogoScreen.h"

namespace {

using namespace game;

constexpr int kPublisherRoom = 5;

void ZorbitTick(const Code& code) {
    if (logo::Tick(code)) logo::GoToMetaRoom(code, kPublisherRoom);
}

void ZorbitDraw(const Code& code) {
    logo::Draw(code, [&] { code.Call<"draw_self">(); });
}

GAME_OBJECT(obj_logo_zorbitstudios, GAME_HANDLER(Create_0, logo::Create), GAME_HANDLER(Other_12, ZorbitTick),
            GAME_HANDLER(Draw_0, ZorbitDraw));

}  // namespace
