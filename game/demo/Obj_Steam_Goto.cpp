// The demo screens' navigation button: a click goes to the room its room's creation code names.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kNoRoom = -4;

void GotoCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"targetRoom">, kNoRoom);
}

void GotoLeftReleased(const Code& code) { code.Call<"room_goto">(code.Get(Var<"targetRoom">)); }

GAME_OBJECT(Obj_Steam_Goto, GAME_HANDLER(Create_0, GotoCreate), GAME_HANDLER(Mouse_7, GotoLeftReleased));

}  // namespace
