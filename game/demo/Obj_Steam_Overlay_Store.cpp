// The overlay screen's "Store" button: the game's store page, with its id asked anew.
#include "demo/OverlayButton.h"

namespace {

using namespace game;

void StoreReleased(const Code& code) { code.Call<"steam_activate_overlay_store">(code.Call<"steam_get_app_id">()); }

GAME_OBJECT(Obj_Steam_Overlay_Store, GAME_HANDLER(Create_0, demo::OverlayButtonCreate<"Store">),
            GAME_HANDLER(Mouse_7, StoreReleased));

}  // namespace
