#pragma once

// The overlay screen's buttons: each a demo button with its label that opens one page of the online
// service's overlay when released over, whether or not the overlay is enabled. Its answer is not
// used.
#include "common/GameCode.h"

namespace game::demo {

template <FixedName Label>
void OverlayButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"targetRoom">, -4);  // these buttons never change rooms
    code.Set(Var<"text">, Label.text);
}

// The overlay's own pages, by the service's number.
template <int Page>
void OverlayPageReleased(const Code& code) {
    code.Call<"steam_activate_overlay">(Page);
}

}  // namespace game::demo
