#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What describes one effect type: a filter (a shader with parameters) or an effect (a constructor
// written in the game's script language), with its typed parameters and their defaults. Infos come
// from the data file, from a global variable holding the same JSON text, or from the type's name.

enum EffectType : int32_t { EFFECT_TYPE_NONE = 0, EFFECT_TYPE_FILTER = 1, EFFECT_TYPE_EFFECT = 2 };
enum EffectParameterType : int32_t {
    EFFECT_PARAMETER_NONE = 0, EFFECT_PARAMETER_FLOAT, EFFECT_PARAMETER_INT, EFFECT_PARAMETER_BOOL,
    EFFECT_PARAMETER_SAMPLER,
};

// A parameter holds max(arraySize, 1) x elements values. Numbers are stored as their bytes (float:
// IEEE single, int: int32, bool: one byte); a sampler's values are sprite names.
struct EffectParameterInfo {
    std::string name;
    std::string displayName;
    int32_t type = EFFECT_PARAMETER_NONE;
    int32_t elements = 0;
    int32_t arraySize = 0;
    std::vector<uint8_t> defaults;  // empty when the info gives none
    std::vector<std::string> samplerDefaults;
    std::vector<uint8_t> min;  // stored, never clamped to
    std::vector<uint8_t> max;
    uint8_t optionRepeat = 0;
    uint8_t optionFilter = 0;

    int32_t ValueCount() const { return (arraySize > 0 ? arraySize : 1) * elements; }
};

struct EffectInfo {
    std::string name;
    std::string displayName;
    std::string targetName;  // a filter's shader, an effect's constructor script
    int32_t type = EFFECT_TYPE_NONE;
    std::vector<EffectParameterInfo> parameters;
};

// Bytes of one stored value of a parameter type; 0 for an unknown type.
int32_t EffectParameter_ValueSize(int32_t type);

// Fills an empty info from its JSON text. Bad JSON is reported and leaves the info empty; a
// parameter that is not an object, or that asks for a negative or huge number of values, is
// skipped with a console line.
void EffectInfo_Parse(const char* text, EffectInfo* info);

// The info of a type that nothing describes: an effect when the name starts with "effect_" or
// "_effect_", else a filter whose shader is the name followed by "_shader".
EffectInfo EffectInfo_Default(const std::string& name);
