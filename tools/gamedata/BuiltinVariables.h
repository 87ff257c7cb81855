#pragma once

#include <algorithm>
#include <iterator>
#include <string>

namespace gamedata {

// The runner's own instance variables that room creation code may assign: every instance has them,
// so no object needs to declare them, and code reaches them as builtins.
inline constexpr const char* kBuiltinInstanceVariables[] = {
    "x",           "y",           "xstart",       "ystart",        "hspeed",        "vspeed",      "speed",
    "direction",   "friction",    "gravity",      "gravity_direction", "visible",   "solid",       "persistent",
    "depth",       "image_index", "image_speed",  "image_xscale",  "image_yscale",  "image_angle", "image_alpha",
    "image_blend", "sprite_index", "mask_index",
};

inline bool IsBuiltinInstanceVariable(const std::string& name) {
    return std::find(std::begin(kBuiltinInstanceVariables), std::end(kBuiltinInstanceVariables), name) !=
           std::end(kBuiltinInstanceVariables);
}

}  // namespace gamedata
