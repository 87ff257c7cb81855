#pragma once

// The music screen's playback buttons: each a demo button with its label that makes its one call
// of the service's music player as soon as the left button goes down over it.
#include "common/GameCode.h"

namespace game::demo {

template <FixedName Label>
void MusicButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, Label.text);
}

template <FixedName Call>
void MusicButtonPressed(const Code& code) {
    code.CallBuiltin(Function<Call>, {});
}

}  // namespace game::demo
