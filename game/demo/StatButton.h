#pragma once

// The statistics screen's buttons: each a demo button with its label and the stat it changes.
#include "common/GameCode.h"

namespace game::demo {

template <FixedName Label, FixedName Stat>
void StatButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, Label.text);
    code.Set(Var<"stat">, Stat.text);
}

// A game counted: one more game, and one more of the button's own stat; each read just before its
// write.
inline void CountGame(const Code& code) {
    for (const Value& stat : {Value("NumGames"), code.Get(Var<"stat">)}) {
        const Value count = code.Call<"steam_get_stat_int">(stat);
        code.Call<"steam_set_stat_int">(stat, count.Real() + 1);
    }
}

}  // namespace game::demo
