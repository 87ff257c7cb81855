#pragma once

// The creature areas: the region an area covers is its bounding box as the room places and
// stretches it, and its creatures are made at random points of it on the back pixel layer.
#include "common/GameCode.h"

namespace game {

inline Value CreateInRegion(const Code& code, int object) {
    const Value x = code.Call<"random_range">(code.Get(BuiltinVar<"bbox_left">), code.Get(BuiltinVar<"bbox_right">));
    const Value y = code.Call<"random_range">(code.Get(BuiltinVar<"bbox_top">), code.Get(BuiltinVar<"bbox_bottom">));
    return code.Call<"instance_create_layer">(x, y, "Pixelate_Back", object);
}

}  // namespace game
