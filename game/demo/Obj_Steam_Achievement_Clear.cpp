// The achievements screen's "X" button: locks the achievement its room names again.
#include "common/GameCode.h"

namespace {

using namespace game;

void ClearCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "X");
    code.Set(Var<"achievement">, "<Unknown>");
}

void ClearReleased(const Code& code) { code.Call<"steam_clear_achievement">(code.Get(Var<"achievement">)); }

GAME_OBJECT(Obj_Steam_Achievement_Clear, GAME_HANDLER(Create_0, ClearCreate), GAME_HANDLER(Mouse_7, ClearReleased));

}  // namespace
