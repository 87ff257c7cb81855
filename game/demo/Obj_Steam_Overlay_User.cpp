// The overlay screen's "User" button: the overlay's chat page, with the game's id asked anew.
#include "demo/OverlayButton.h"

namespace {

using namespace game;

void UserReleased(const Code& code) {
    const Value app = code.Call<"steam_get_app_id">();
    code.Call<"steam_activate_overlay_user">("chat", app);
}

GAME_OBJECT(Obj_Steam_Overlay_User, GAME_HANDLER(Create_0, demo::OverlayButtonCreate<"User">),
            GAME_HANDLER(Mouse_7, UserReleased));

}  // namespace
