#pragma once

// The Create events of the demo buttons that only add their label, or their label and the state
// of a button that never changes rooms, to the demo button's own.
#include "common/GameCode.h"

namespace game::demo {

inline constexpr int kNoRoom = -4;
// The demo texts' font, in which the read-outs are drawn.
inline constexpr int kTextFont = 17;

template <FixedName Label>
void LabelledButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, Label.text);
}

template <FixedName Label>
void ActionButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"targetRoom">, kNoRoom);
    code.Set(Var<"text">, Label.text);
}

// The drawing settings of a read-out or a row: the demo texts' font, left and top aligned.
inline void SetTextAlignment(const Code& code) {
    code.Call<"draw_set_font">(kTextFont);
    code.Call<"draw_set_valign">(0);
    code.Call<"draw_set_halign">(0);
}

}  // namespace game::demo
