// The matchmaking screen's "Overlay" button: the service's overlay for inviting friends.
#include "common/GameCode.h"

namespace {

using namespace game;

void OverlayCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "Overlay");
}

void OverlayLeftReleased(const Code& code) { code.Call<"steam_lobby_activate_invite_overlay">(); }

GAME_OBJECT(Obj_Steam_Networking_Overlay, GAME_HANDLER(Create_0, OverlayCreate),
            GAME_HANDLER(Mouse_7, OverlayLeftReleased));

}  // namespace
