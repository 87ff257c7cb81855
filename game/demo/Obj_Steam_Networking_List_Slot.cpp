// A row of the lobby list: a wide button showing the lobby's id and creator; a click joins it.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kTextFont = 17;
constexpr int kRowWidth = 4;  // the row's sprite, four times as wide: 416 pixels
constexpr int kNone = -4;

void SlotCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "");
    code.Set(BuiltinVar<"image_xscale">, kRowWidth);
    code.Set(Var<"index">, kNone);
    code.Set(Var<"lobby_id">, kNone);
    code.Set(Var<"creator">, "");
}

void SlotLeftReleased(const Code& code) { code.Call<"steam_lobby_list_join">(code.Get(Var<"index">)); }

void SlotDraw(const Code& code) {
    code.EventInherited();
    code.Call<"draw_set_halign">(0);
    code.Call<"draw_set_font">(kTextFont);
    const double left = code.Get(BuiltinVar<"bbox_left">).Real() + 10, y = code.Get(BuiltinVar<"y">).Real();
    code.Call<"draw_text">(left, y - 15, "LobbyID: " + code.Call<"string">(code.Get(Var<"lobby_id">)).Text());
    code.Call<"draw_text">(left, y + 15, "Creator: " + code.Call<"string">(code.Get(Var<"creator">)).Text());
}

GAME_OBJECT(Obj_Steam_Networking_List_Slot, GAME_HANDLER(Create_0, SlotCreate), GAME_HANDLER(Mouse_7, SlotLeftReleased),
            GAME_HANDLER(Draw_0, SlotDraw));

}  // namespace
