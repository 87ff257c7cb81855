/*
 * Turns the JSON text of a filter or effect into an EffectInfo, or builds one from the name alone.
 * Parsing reads the names and type first, then takes the parameters one at a time: their type and
 * counts are read and checked before any values, because those decide how large the value blocks
 * are and how each value is stored. Numbers end up packed as bytes and sampler names as strings.
 * The JSON tree lives only during the parse, so whatever is kept is copied out of it.
 */
#include "graphics/effects/EffectInfo.h"

#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A parameter may not ask for more values than this: a small info must not claim a large block.
constexpr int64_t kMaxParameterValues = 1048576;

using JsonPtr = std::unique_ptr<json_object, decltype(&json_object_put)>;

// Null when the key is absent or holds something other than a string. The text belongs to the JSON
// object, so callers must copy it before the tree is released.
const char* Text(json_object* object, const char* key) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !json_object_is_type(value, json_type_string)) return nullptr;
    return json_object_get_string(value);
}

// Gives a borrowed pointer. json-c represents a JSON null as a null pointer, so a key holding null
// looks the same as a missing key.
json_object* Member(json_object* object, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

// A JSON number as an int32: truncated, saturated at the ends of the range, 0 for NaN.
int32_t ToInt32(double number) {
    // NaN has to be caught first: clamp would let it through, and converting it to an integer is
    // undefined. A large number such as 3e9 is clamped to 2147483647.
    if (std::isnan(number)) return 0;
    return int32_t(std::clamp(std::trunc(number), -2147483648.0, 2147483647.0));
}

double Number(json_object* value) {
    if (json_object_is_type(value, json_type_boolean)) return json_object_get_boolean(value) ? 1 : 0;
    return json_object_get_double(value);
}

// One value of the parameter's type at slot `index` of `bytes`; samplers keep their sprite names.
void StoreValue(const EffectParameterInfo& parameter, json_object* value, size_t index, std::vector<uint8_t>* bytes,
                std::vector<std::string>* names, bool numbersOnly) {
    // The caller must have sized the blocks for index already. Copying with memcpy keeps the byte
    // block free of alignment demands; the float at index 2 takes bytes 8 to 11.
    switch (parameter.type) {
    case EFFECT_PARAMETER_FLOAT: {
        const float f = float(Number(value));
        std::memcpy(bytes->data() + index * 4, &f, 4);
        break;
    }
    case EFFECT_PARAMETER_INT: {
        const int32_t i = ToInt32(Number(value));
        std::memcpy(bytes->data() + index * 4, &i, 4);
        break;
    }
    case EFFECT_PARAMETER_BOOL:
        // For min and max, numbersOnly is true, so a bool's bytes stay at the 0 they were filled
        // with.
        if (!numbersOnly) (*bytes)[index] = Number(value) != 0 ? 1 : 0;
        break;
    case EFFECT_PARAMETER_SAMPLER:
        if (!numbersOnly && names) {
            // A sampler value that is not a string is kept as an empty name, so later names hold
            // their positions.
            const char* text = json_object_is_type(value, json_type_string) ? json_object_get_string(value) : "";
            (*names)[index] = text;
        }
        break;
    // An unknown type has a value size of 0, so its block is empty and nothing may be written to
    // it.
    default: break;
    }
}

// The defaults, min or max of a parameter: an array under the first key, else under the second,
// fills n values; otherwise a single value fills the only one of a plain parameter.
void ReadValues(const EffectParameterInfo& parameter, json_object* object, const char* arrayFirst,
                const char* scalarFirst, std::vector<uint8_t>* bytes, std::vector<std::string>* names,
                bool numbersOnly) {
    const size_t count = size_t(parameter.ValueCount());
    const size_t size = size_t(EffectParameter_ValueSize(parameter.type));
    json_object* array = nullptr;
    // A key whose value is not an array does not end the search: an array under the second key is
    // still used.
    for (const char* key : {arrayFirst, scalarFirst}) {
        json_object* value = Member(object, key);
        if (value && json_object_is_type(value, json_type_array)) {
            array = value;
            break;
        }
    }
    if (array) {
        // Filling first covers short arrays: with count 4 and two values given, the last two stay
        // 0. Values beyond count are ignored.
        bytes->assign(count * size, 0);
        if (names && parameter.type == EFFECT_PARAMETER_SAMPLER) names->assign(count, "");
        const size_t given = std::min(count, json_object_array_length(array));
        for (size_t i = 0; i < given; ++i)
            StoreValue(parameter, json_object_array_get_idx(array, i), i, bytes, names, numbersOnly);
        return;
    }
    // A parameter with arraySize 1 also holds one value, yet takes it only from an array; a lone
    // scalar is accepted just for elements 1 and arraySize 0.
    if (parameter.elements != 1 || parameter.arraySize != 0) return;
    // The keys are tried in the opposite order to the array search, so "default" wins over
    // "defaults" for a single value.
    json_object* value = Member(object, scalarFirst);
    if (!value) value = Member(object, arrayFirst);
    if (!value) return;
    bytes->assign(size, 0);
    if (names && parameter.type == EFFECT_PARAMETER_SAMPLER) names->assign(1, "");
    StoreValue(parameter, value, 0, bytes, names, numbersOnly);
}

// The order of the names must match EffectParameterType, which starts counting at 1 after NONE:
// "bool" at position 2 gives 3, EFFECT_PARAMETER_BOOL.
int32_t ParameterType(const char* text) {
    static constexpr const char* kNames[] = {"float", "int", "bool", "sampler"};
    for (int32_t i = 0; i < 4; ++i) {
        if (text && std::strcmp(text, kNames[i]) == 0) return i + 1;
    }
    return EFFECT_PARAMETER_NONE;
}

// A missing key counts as 0, so a parameter without "elements" holds no values.
int32_t Count(json_object* object, const char* key) {
    json_object* value = Member(object, key);
    return value ? ToInt32(json_object_get_double(value)) : 0;
}

bool ReadParameter(json_object* object, EffectParameterInfo* parameter) {
    parameter->type = ParameterType(Text(object, "type"));
    parameter->elements = Count(object, "elements");
    parameter->arraySize = Count(object, "arraysize");
    // Multiplying in 64 bits keeps two large int32 counts from overflowing. An array size of 2000
    // with 1000 elements gives 2000000, over the limit, and is refused before a block is
    // allocated.
    const int64_t values = int64_t(std::max(parameter->arraySize, 1)) * parameter->elements;
    if (parameter->elements < 0 || parameter->arraySize < 0 || values > kMaxParameterValues) return false;
    if (const char* name = Text(object, "name")) parameter->name = name;
    if (const char* name = Text(object, "displayname")) parameter->displayName = name;
    ReadValues(*parameter, object, "defaults", "default", &parameter->defaults, &parameter->samplerDefaults, false);
    ReadValues(*parameter, object, "min", "min", &parameter->min, nullptr, true);
    ReadValues(*parameter, object, "max", "max", &parameter->max, nullptr, true);
    if (parameter->type == EFFECT_PARAMETER_SAMPLER) {
        if (const char* options = Text(object, "options")) {
            std::string_view rest = options;
            while (true) {
                // For "repeat|filter" the first bar is at 6, which gives "repeat" and leaves
                // "filter"; the next search finds no bar, so the whole rest is the last word.
                // Unknown words are passed over.
                const size_t bar = rest.find('|');
                const std::string_view word = rest.substr(0, bar);
                if (word == "repeat") parameter->optionRepeat = 1;
                if (word == "filter") parameter->optionFilter = 1;
                if (bar == std::string_view::npos) break;
                rest.remove_prefix(bar + 1);
            }
        }
    }
    return true;
}

}  // namespace

// ReadValues sizes its blocks with this, so it must agree with the widths StoreValue writes. A
// sampler's 8 bytes per value stay zero there, since its names go to a separate list.
int32_t EffectParameter_ValueSize(int32_t type) {
    switch (type) {
    case EFFECT_PARAMETER_FLOAT:
    case EFFECT_PARAMETER_INT: return 4;
    case EFFECT_PARAMETER_BOOL: return 1;
    case EFFECT_PARAMETER_SAMPLER: return 8;
    default: return 0;
    }
}

void EffectInfo_Parse(const char* text, EffectInfo* info) {
    json_tokener_error error = json_tokener_success;
    JsonPtr root(json_tokener_parse_verbose(text, &error), json_object_put);
    // The text "null" parses without an error but gives a null root, so it is reported here as
    // well.
    if (!root || error != json_tokener_success) {
        Error_Report("JSON parse error");
        return;
    }
    json_object* object = root.get();
    // Valid JSON that is not an object, such as a number or an array, leaves the info empty
    // without a report.
    if (!json_object_is_type(object, json_type_object)) return;
    if (const char* name = Text(object, "name")) info->name = name;
    if (const char* name = Text(object, "displayname")) info->displayName = name;
    const char* type = Text(object, "type");
    info->type = type && std::strcmp(type, "filter") == 0   ? EFFECT_TYPE_FILTER
                 : type && std::strcmp(type, "effect") == 0 ? EFFECT_TYPE_EFFECT
                                                            : EFFECT_TYPE_NONE;
    // Uses the name read above, so it must come after it. A filter named "blur" gets
    // "blur_shader"; an info of no known type gets the suffix too.
    info->targetName = info->type == EFFECT_TYPE_EFFECT ? info->name : info->name + "_shader";
    json_object* parameters = Member(object, "parameters");
    if (!parameters || !json_object_is_type(parameters, json_type_array)) return;
    const size_t count = json_object_array_length(parameters);
    for (size_t i = 0; i < count; ++i) {
        json_object* element = json_object_array_get_idx(parameters, i);
        // A fresh parameter for each element means that a refused one, which may be half filled,
        // leaves nothing behind for the next.
        EffectParameterInfo parameter;
        if (!json_object_is_type(element, json_type_object) || !ReadParameter(element, &parameter)) {
            g_DebugConsole->Output("Malformed parameter in filter/effect %s\n", info->name.c_str());
            continue;
        }
        info->parameters.push_back(std::move(parameter));
    }
}

EffectInfo EffectInfo_Default(const std::string& name) {
    EffectInfo info;
    info.name = info.displayName = name;
    const bool effect = name.starts_with("effect_") || name.starts_with("_effect_");
    info.type = effect ? EFFECT_TYPE_EFFECT : EFFECT_TYPE_FILTER;
    info.targetName = effect ? name : name + "_shader";
    return info;
}
