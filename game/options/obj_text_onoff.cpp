// The older panel's on/off picture of the speed-run timer. Nothing else in the game gives the two
// timer flags a first value, so the picture does when they are still missing, rather than stop on
// reading an unset variable.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kOn = 334, kOff = 420;

void OnOffShow(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, code.Get(Global<"enabletimer">).Truth() ? kOn : kOff);
}

void OnOffCreate(const Code& code) {
    code.EventInherited();
    for (const GlobalName* flag : {&Global<"enabletimer">, &Global<"enabletimer_level">}) {
        if (!code.Call<"variable_global_exists">(flag->name()).Truth()) code.Set(*flag, false);
    }
    code.Call<"event_user">(10);
}

GAME_OBJECT(obj_text_onoff, GAME_HANDLER(Create_0, OnOffCreate), GAME_HANDLER(Other_20, OnOffShow));

}  // namespace
