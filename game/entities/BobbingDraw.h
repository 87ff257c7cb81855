#pragma once

// The drawing of a pickup that bobs: on whole pixels, raised or lowered by its `wave`, as itself in
// the playfield view and as its light in the light view; the position that collisions see is put
// back afterwards.
#include "common/GameCode.h"

namespace game {

inline void BobbingDraw(const Code& code) {
    constexpr int kLightView = 1, kPlayfieldView = 3;
    const Value view = code.Get(BuiltinVar<"view_current">);
    const bool light = Equal(view, Value(kLightView));
    if (!light && !Equal(view, Value(kPlayfieldView))) return;
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    code.Set(BuiltinVar<"x">, code.Call<"round">(x));
    code.Set(BuiltinVar<"y">, code.Call<"round">(y.Real() + code.Get(Var<"wave">).Real()));
    if (light) {
        code.EventInherited();
    } else {
        code.Call<"draw_self">();
    }
    code.Set(BuiltinVar<"x">, x);
    code.Set(BuiltinVar<"y">, y);
}

}  // namespace game
