// A gem behind the old main screen's level select: it bobs four pixels up and down around where it
// was made, once every three seconds of game time, its phase shifted by its offset (in periods).
#include "screens/LevelSelectDress.h"

namespace {

using namespace game;

constexpr double kBob = 4, kPeriodSeconds = 3;

void GemCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"title_wave">, 0);
    code.Set(Var<"y_start">, code.Get(BuiltinVar<"y">));
    code.Set(Var<"offset">, 0);
}

void GemStep(const Code& code) {
    if (!level_select::PassKept(code)) return;
    const Value wave = code.CallScript<"Wave">(-kBob, kBob, kPeriodSeconds, code.Get(Var<"offset">));
    code.Set(Var<"title_wave">, wave);
    code.Set(BuiltinVar<"y">, code.Get(Var<"y_start">).Real() + wave.Real());
}

GAME_OBJECT(obj_level_select_bg_gem, GAME_HANDLER(Create_0, GemCreate), GAME_HANDLER(Other_24, GemStep));

}  // namespace
