// A container of the credits screen: the column of credits or the skip hint. The screen moves it
// by writing its position and scroll offsets together.
#include "gui/GuiTree.h"

namespace {

using namespace game;

void CreditsContainerCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"pos_y">, 0);
    code.Set(Var<"target_y">, 0);
}

GAME_OBJECT(obj_credits_container, GAME_HANDLER(Create_0, CreditsContainerCreate));

}  // namespace
