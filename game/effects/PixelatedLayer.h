#pragma once

// What the begin and end scripts of a pixelated layer share: they act only in the view that draws
// the room's main tiles and assets.
#include "common/GameCode.h"

namespace game {

constexpr int kPixelatedView = 3;

inline bool PixelatedLayer_InView(const Code& code) {
    return Equal(code.Get(BuiltinVar<"view_current">), Value(kPixelatedView));
}

// The surface of the view being drawn.
inline Value PixelatedLayer_ViewSurface(const Code& code) {
    return code.Call<"view_get_surface_id">(code.Get(BuiltinVar<"view_current">));
}

// Target, cleared to transparent black, target reset.
inline void PixelatedLayer_Clear(const Code& code, const Value& surface) {
    code.Call<"surface_set_target">(surface);
    code.Call<"draw_clear_alpha">(0, 0);
    code.Call<"surface_reset_target">();
}

}  // namespace game
