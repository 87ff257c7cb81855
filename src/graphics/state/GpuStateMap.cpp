/*
 * Turns the wanted render and sampler states into a map of named numbers and applies such a map
 * back. Two key tables drive both directions: a row ties a name to a state index and tells whether
 * the 32-bit state word holds float bits. Export walks the tables and, for sampler keys, the
 * stages. Applying walks the map's entries, matches string keys against the tables and passes the
 * values to the manager's setters, so nothing is sent to the device here.
 */
#include "graphics/state/GpuStateMap.h"

#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "data/structures/DsMutex.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/code/ArgumentReaders.h"

#include <bit>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct StateKey {
    const char* name;
    int32_t index;
    bool isFloat;
};

constexpr StateKey kRenderKeys[] = {
    {"blendenable", 12, false},    {"ztestenable", 1, false},      {"zfunc", 9, false},
    {"zwriteenable", 4, false},    {"fogenable", 13, false},       {"fogcolor", 15, false},
    {"fogstart", 17, true},        {"fogend", 18, true},           {"cullmode", 8, false},
    {"srcblend", 6, false},        {"destblend", 7, false},        {"srcblendalpha", 34, false},
    {"destblendalpha", 35, false}, {"sepalphaenable", 33, false},  {"colorwriteenable", 24, false},
    {"alphatestenable", 5, false}, {"alphatestref", 10, false},    {"alphatestfunc", 11, false},
};

// No name here is a prefix of another; ApplyKey relies on that when it takes the first prefix
// match as the only one.
constexpr StateKey kSamplerKeys[] = {
    {"magfilter", 0, false}, {"minfilter", 1, false}, {"mipfilter", 4, false}, {"addressu", 2, false},
    {"addressv", 3, false},  {"mipmip", 5, true},     {"maxmip", 6, true},     {"mipbias", 7, true},
    {"maxaniso", 8, false},  {"mipenable", 9, false},
};

// Float states go out by value: the word 0x3F800000 becomes 1.0, where an integer state would give
// 1065353216.
double Export(uint32_t word, bool isFloat) {
    return isFloat ? double(std::bit_cast<float>(word)) : double(word);
}

// A float state takes the value's float bits; any other its 32-bit integer reading.
uint32_t Import(const RValue& value, bool isFloat) {
    return isFloat ? std::bit_cast<uint32_t>(Value_GetArgFloat(&value, 0)) : uint32_t(Value_GetArgInt32(&value, 0));
}

// The stage that the rest of a sampler key names, read as a decimal number as atoi reads it (0
// without digits). A number past 32 bits names no stage rather than wrapping into one.
std::optional<int32_t> ParseStage(const char* text) {
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t number = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        number = number * 10 + (*text - '0');
        // Checked after each digit, so number is at most 2147483647 before the next multiply and
        // the 64-bit arithmetic cannot overflow; the negated number fits 32 bits too.
        if (number > INT32_MAX) return std::nullopt;
    }
    return int32_t(negative ? -number : number);
}

void ApplyKey(const char* key, const RValue& value) {
    for (const StateKey& render : kRenderKeys) {
        if (std::strcmp(key, render.name) != 0) continue;
        g_RenderStates.SetRenderState(render.index, Import(value, render.isFloat));
        return;
    }
    for (const StateKey& sampler : kSamplerKeys) {
        const size_t length = std::strlen(sampler.name);
        if (std::strncmp(key, sampler.name, length) != 0) continue;
        // "magfilter3" gives stage 3 and a bare "magfilter" stage 0; text after the digits is
        // ignored. A stage such as 12 or -1 parses, but SetSamplerState drops it.
        if (const std::optional<int32_t> stage = ParseStage(key + length))
            g_RenderStates.SetSamplerState(*stage, sampler.index, Import(value, sampler.isFloat));
        return;
    }
}

}  // namespace

int32_t GpuState_ExportMap() {
    DsMutexLock lock;
    const int32_t handle = DS_CreateMapFromPairs(0);
    CDS_Map* map = DS_GetMap(handle);
    if (!map) return -1;
    for (const StateKey& render : kRenderKeys)
        map->AddKeyValue(render.name, Export(g_RenderStates.GetRenderState(render.index), render.isFloat), nullptr);
    for (const StateKey& sampler : kSamplerKeys) {
        for (int32_t stage = 0; stage < kTextureStages; ++stage) {
            const std::string key = sampler.name + std::to_string(stage);
            const uint32_t word = g_RenderStates.GetSamplerState(stage, sampler.index);
            map->AddKeyValue(key.c_str(), Export(word, sampler.isFloat), nullptr);
        }
    }
    return handle;
}

// Two keys can name one state, as "magfilter" and "magfilter0" do; the one visited last wins.
void GpuState_ApplyMap(const CDS_Map& map) {
    DsMutexLock lock;
    map.ForEachEntry([](const DS_MapEntry* entry) {
        if (Value_Kind(&entry->key) != VALUE_STRING || !entry->key.str || !entry->key.str->text) return;
        ApplyKey(entry->key.str->text, entry->value);
    });
}
