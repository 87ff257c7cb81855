// A title picture floating up and down around where it was made, one swing every four seconds of
// game time, in step with every other.
#include "gui/GuiTree.h"

namespace {

using namespace game;

void MainTitleCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"title_wave">, 0);
    code.Set(Var<"y_start">, code.Get(BuiltinVar<"y">));
}

void MainTitlePass14(const Code& code) {
    code.EventInherited();
    if (!code.Call<"instance_exists">(code.Get(BuiltinVar<"id">)).Truth()) return;
    const Value wave = code.CallScript<"Wave">(-10, 10, 4, 0);
    code.Set(Var<"title_wave">, wave);
    code.Set(BuiltinVar<"y">, code.Get(Var<"y_start">).Real() + wave.Real());
}

GAME_OBJECT(obj_main_title, GAME_HANDLER(Create_0, MainTitleCreate), GAME_HANDLER(Other_24, MainTitlePass14));

}  // namespace
