/*
 * Lets scripts define, switch and query eight lights. A change is written to g_ScriptLights and
 * then handed to the matching GR call, so the two sets of lights stay in step only while both
 * steps are kept. The queries answer from the table alone. Definitions go through StoreLight for
 * the parts common to both kinds of light, then fill in the direction or the position and clear
 * the other.
 */
#include "graphics/drawing/LightBuiltins.h"

#include "graphics/GraphicsArrays.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/state/ScriptLights.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cmath>

namespace {

// The range message in LightIndex spells out 0 to 7, so it has to change along with this count.
constexpr int32_t kLightCount = 8;
// A colour byte as a fraction of 255, in single precision as game shaders receive it.
constexpr float kByteToUnit = 0.003921569f;

float F(const RValue* args, int index) { return Value_GetArgFloat(args, index); }

// The light index of the first argument, or -1 once it has been reported.
int32_t LightIndex(const RValue* args) {
    // Builtins that use this stop on -1 before they read further or change anything, so a bad
    // index leaves both sets of lights as they were.
    const int32_t index = Value_GetArgInt32(args, 0);
    if (index >= 0 && index < kLightCount) return index;
    Error_Report("Light index out of range - must be between 0 and 7 (inclusive)");
    return -1;
}

void SetFour(float* out, float a, float b, float c, float d) {
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

// Stores the kind and colour of a light; lights are always opaque.
uint32_t StoreLight(int32_t index, int32_t kind, uint32_t colour) {
    // The returned word has the forced alpha in it, and callers pass that word on so that the
    // device gets the same opaque colour as the table.
    colour |= 0xFF000000u;
    ScriptLightTable& lights = g_ScriptLights;
    lights.kind[index] = kind;
    for (int channel = 0; channel < 3; ++channel)
        lights.colour[index][channel] = float((colour >> (8 * channel)) & 0xFF) * kByteToUnit;
    // The enabled flag isn't touched: redefining a light leaves it on or off as it was.
    lights.colour[index][3] = 1.0f;
    return colour;
}

// A zero vector has no direction to normalise: the light keeps a zero direction.
void draw_light_define_direction(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = LightIndex(args);
    if (index < 0) return;
    float x = F(args, 1), y = F(args, 2), z = F(args, 3);
    const float length = std::sqrt(x * x + y * y + z * z);
    // Skipping the division for length 0 keeps infinities and NaNs out of the light. Otherwise the
    // vector becomes unit length: (0, 3, 4) has length 5 and turns into (0, 0.6, 0.8).
    if (length != 0) {
        const float scale = 1 / length;
        x *= scale, y *= scale, z *= scale;
    }
    const uint32_t colour = StoreLight(index, 0, uint32_t(Value_GetArgInt32(args, 4)));
    // Negated for the shaders, which take the direction towards the light; 0 - v keeps a zero
    // vector free of negative zeros.
    SetFour(g_ScriptLights.direction[index], 0 - x, 0 - y, 0 - z, 1);
    // Clears what an earlier point definition of the same light may have left.
    SetFour(g_ScriptLights.position[index], 0, 0, 0, 0);
    // The device call gets the normalised direction as the script gave it, not the negated one in
    // the table.
    GR_D3D_Light_Define_Direction(index, x, y, z, colour);
}

void draw_light_define_point(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = LightIndex(args);
    if (index < 0) return;
    const float x = F(args, 1), y = F(args, 2), z = F(args, 3), range = F(args, 4);
    const uint32_t colour = StoreLight(index, 1, uint32_t(Value_GetArgInt32(args, 5)));
    SetFour(g_ScriptLights.direction[index], 0, 0, 0, 0);
    // The range rides in the fourth element, which is how draw_light_get can return it.
    SetFour(g_ScriptLights.position[index], x, y, z, range);
    GR_D3D_Light_Define_Point(index, x, y, z, range, colour);
}

void draw_light_enable(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = LightIndex(args);
    if (index < 0) return;
    const bool enable = Value_GetArgBool(args, 1);
    // The table holds the switch as a float, the device call takes it as 1 or 0.
    g_ScriptLights.enabled[index] = enable ? 1.0f : 0.0f;
    GR_D3D_Light_Enable(index, enable ? 1 : 0);
}

void draw_light_define_ambient(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Stored as given, with no opaque alpha forced on it as StoreLight does for the lights.
    g_ScriptLights.ambient = uint32_t(Value_GetArgInt32(args, 0));
    GR_D3D_Light_Define_Ambient(g_ScriptLights.ambient);
}

void draw_light_get_ambient(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, double(g_ScriptLights.ambient));
}

// The colour fractions back as a colour word, each channel truncated to its byte.
uint32_t ColourWord(const float* colour) {
    uint32_t word = 0;
    for (int channel = 0; channel < 4; ++channel) {
        // Limited to 0..255 before the cast, since converting an out-of-range double to an integer
        // is undefined. A NaN fails the first test and becomes 0.
        const double byte = double(colour[channel]) * 255.0;
        word |= uint32_t(byte > 0 ? (byte < 255 ? byte : 255) : 0) << (8 * channel);
    }
    return word;
}

void draw_light_get(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Errors here are reported by name and return with the result untouched.
    if (argc != 1) {
        Error_Report("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    const int32_t index = Value_GetArgInt32(args, 0);
    if (index < 0 || index >= kLightCount) {
        Error_Report("draw_light_get() - light index out of range");
        return;
    }
    const ScriptLightTable& lights = g_ScriptLights;
    // Kind 1 is a point light and answers with position and range. Anything else answers with the
    // stored direction, which is negated: a light defined along (0, 0, 1) reads back as (0, 0, -1)
    // with 1 in the fourth place.
    const float* vector = lights.kind[index] == 1 ? lights.position[index] : lights.direction[index];
    const double answer[7] = {lights.enabled[index], double(lights.kind[index]), vector[0], vector[1],
                              vector[2], vector[3], double(ColourWord(lights.colour[index]))};
    Graphics_ArrayFromReals(result, 7, answer);
}

void draw_set_lighting(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const bool enable = Value_GetArgBool(args, 0);
    // Kept in the table as well because draw_get_lighting answers from there.
    g_ScriptLights.lighting = enable ? 1 : 0;
    GR_Set_Lighting(enable);
}

void draw_get_lighting(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, g_ScriptLights.lighting ? 1 : 0);
}

const BuiltinFunctionRecord kLightBuiltins[] = {
    {"draw_light_define_direction", draw_light_define_direction, 5},
    {"draw_light_define_point", draw_light_define_point, 6},
    {"draw_light_enable", draw_light_enable, 2},
    {"draw_light_define_ambient", draw_light_define_ambient, 1},
    {"draw_light_get_ambient", draw_light_get_ambient, 0},
    {"draw_light_get", draw_light_get, 1},
    {"draw_set_lighting", draw_set_lighting, 1},
    {"draw_get_lighting", draw_get_lighting, 0},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Light_Builtins = kLightBuiltins;
