// The achievements screen's unlock button: its room names the achievement; it takes the locked
// look, a frame late, while the service reports the achievement unlocked.
#include "common/GameCode.h"

namespace {

using namespace game;

void SetCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "<Unknown>");
    code.Set(Var<"achievement">, "<Unknown>");
}

void SetStep(const Code& code) {
    code.EventInherited();
    code.Set(Var<"locked">, code.Call<"steam_get_achievement">(code.Get(Var<"achievement">)));
}

// Unlocked again whether or not it is already.
void SetReleased(const Code& code) { code.Call<"steam_set_achievement">(code.Get(Var<"achievement">)); }

GAME_OBJECT(Obj_Steam_Achievement_Set, GAME_HANDLER(Create_0, SetCreate), GAME_HANDLER(Step_0, SetStep),
            GAME_HANDLER(Mouse_7, SetReleased));

}  // namespace
