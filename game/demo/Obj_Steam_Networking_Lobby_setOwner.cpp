// The lobby screen's "Set Owner" button: asks for a member's index and makes that member the owner.
#include "common/GameCode.h"

namespace {

using namespace game;

void SetOwnerCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "Set Owner");
    code.Set(Var<"request">, -4);
}

void SetOwnerLeftReleased(const Code& code) {
    code.Set(Var<"request">, code.Call<"get_integer_async">("Lobby Member Index:", 0));
}

// The index is passed on unchecked: the service answers an index outside the lobby with no member.
void SetOwnerDialog(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    if (!Equal(code.Call<"ds_map_find_value">(answer, "id"), code.Get(Var<"request">))) return;
    if (!code.Call<"ds_map_find_value">(answer, "status").Truth()) return;
    code.Call<"steam_lobby_set_owner_id">(
        code.Call<"steam_lobby_get_member_id">(code.Call<"ds_map_find_value">(answer, "value")));
}

GAME_OBJECT(Obj_Steam_Networking_Lobby_setOwner, GAME_HANDLER(Create_0, SetOwnerCreate),
            GAME_HANDLER(Mouse_7, SetOwnerLeftReleased), GAME_HANDLER(Other_63, SetOwnerDialog));

}  // namespace
