// The fade to black at the end of the credits: its one-pixel sprite stretched over the whole GUI.
#include "gui/GuiTree.h"

namespace {

using namespace game;

constexpr double kGuiWidth = 640, kGuiHeight = 360;
constexpr int kBlack = 0;

void CreditsBlackCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"alpha_black">, 0);
}

void CreditsBlackDraw(const Code& code) {
    code.Call<"draw_sprite_ext">(code.Get(BuiltinVar<"sprite_index">), 0, 0, 0, kGuiWidth, kGuiHeight, 0, kBlack,
                                 code.Get(Var<"alpha_black">));
}

GAME_OBJECT(obj_credits_black, GAME_HANDLER(Create_0, CreditsBlackCreate), GAME_HANDLER(Other_15, CreditsBlackDraw));

}  // namespace
