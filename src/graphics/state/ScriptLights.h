#pragma once

#include <cstdint>

// The script-side light table: what the lighting builtins last defined, in the form game shaders
// receive it when a shader becomes current. The built-in shaders read the device-side copy.
struct ScriptLightTable {
    uint32_t ambient;         // colour word, red in the low byte, alpha in the top byte
    uint8_t lighting;         // the lighting switch
    float enabled[8];         // 1.0 or 0.0
    int32_t kind[8];          // 0 directional, 1 point
    float colour[8][4];       // red, green, blue, alpha, 0..1
    float direction[8][4];    // directional lights: the direction negated, w 1
    float position[8][4];     // point lights: x, y, z, range
};
// All zero at start but the ambient colour, which is white.
extern ScriptLightTable g_ScriptLights;
