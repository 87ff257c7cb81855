// The intro cutscene: its frames play once and the last one stays; the game manager leaves the
// room a while after the end. The picture is drawn over the whole screen, with the skip hint.
#include "screens/SkipHint.h"

namespace {

using namespace game;

void IntroCreate(const Code& code) {
    code.Set(Var<"done">, false);
    code.Set(BuiltinVar<"image_speed">, 1.08);
}

void IntroAnimationEnd(const Code& code) {
    code.Set(Var<"done">, true);
    code.Set(BuiltinVar<"image_speed">, 0);
}

void IntroDrawGui(const Code& code) {
    code.Call<"draw_self">();
    SkipHint_Draw(code);
}

GAME_OBJECT(obj_intro_cutscene, GAME_HANDLER(Create_0, IntroCreate), GAME_HANDLER(Other_7, IntroAnimationEnd),
            GAME_HANDLER(Draw_64, IntroDrawGui));

}  // namespace
