/*
 * Tests how effect infos come to be known to the global effects manager: from a "FEDS" chunk, from
 * a global variable holding JSON, or derived from the name alone. Chunks are built with the data
 * file writer, optionally damaged byte by byte, and then read through the same chunk reader and
 * LoadChunk. A lookup by name enters an info when there is none, so infos are freed after each
 * test and between cases that reuse a name.
 */
#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "graphics/effects/EffectsManager.h"
#include "runtime/ReportCapture.h"
#include "runtime/code/GlobalVariables.h"
#include "runtime/code/VariableNames.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"
#include "support/ChunkWalk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The data file of a "FEDS" chunk with these entries, the chunk read from it.
struct EffectsFile {
    std::vector<uint8_t> bytes;
    explicit EffectsFile(const std::vector<datafile::EffectInfoDef>& effects) {
        datafile::DataFileWriter writer;
        datafile::WriteEffects(writer, effects);
        bytes = writer.Build();
    }
    using Damage = std::function<void(std::vector<uint8_t>& file, uint32_t payload)>;
    // Reads the chunk, first letting `damage` change the file, given where the payload starts.
    bool Load(const Damage& damage = {}) {
        // The damage is done after the chunk has been located and before it is parsed, so it
        // reaches LoadChunk and not the walk that finds the chunk. It overwrites bytes in place
        // and must not resize the file, since the chunk's position is already known.
        return ReadChunk(bytes, ChunkTag("FEDS"), [&](GameDataChunk& chunk) {
            if (damage) damage(bytes, chunk.offset);
            return g_EffectsManager.LoadChunk(chunk);
        });
    }
};

// Copies the bytes out instead of casting the pointer, so alignment does not matter. Bytes left
// over after the last whole T are dropped: 10 bytes give two floats.
template <typename T>
std::vector<T> Values(const std::vector<uint8_t>& bytes) {
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

class EffectInfoTest : public ::testing::Test {
protected:
    void TearDown() override { g_EffectsManager.FreeInfos(); }
};

}  // namespace

TEST_F(EffectInfoTest, TheChunkEntersEveryInfoWithItsParametersAndDefaults) {
    // Eight parameters are given for the filter and five survive. The bare string, the element
    // count of 1048577 and the negative array size are each dropped with a report, while the
    // parameters around them keep their order.
    EffectsFile file({
        {"_filter_glow", R"({"name": "_filter_glow", "displayname": "Glow", "type": "filter", "parameters": [
            {"name": "g_Intensity", "type": "float", "elements": 1, "default": 0.5, "min": 0, "max": 2},
            {"name": "g_Tint", "type": "float", "elements": 4, "defaults": [1, 0.5]},
            {"name": "g_Grid", "type": "int", "elements": 3, "arraysize": 2, "default": [1, 2, 3, 4, 5, 6, 7]},
            {"name": "g_On", "type": "bool", "elements": 1, "defaults": true},
            {"name": "g_Pattern", "type": "sampler", "elements": 1, "default": "spr_noise", "options": "repeat|filter"},
            "not an object",
            {"name": "g_Huge", "type": "float", "elements": 1048577},
            {"name": "g_Negative", "type": "float", "elements": 1, "arraysize": -2}
        ]})"},
        {"effect_rain", R"({"name": "effect_rain", "type": "effect"})"},
        {"broken", "{not json"},
    });
    ReportCapture capture;
    ASSERT_TRUE(file.Load());

    const EffectInfo* glow = g_EffectsManager.GetEffectInfo("_filter_glow");
    EXPECT_EQ(glow->displayName, "Glow");
    EXPECT_EQ(glow->type, EFFECT_TYPE_FILTER);
    // A filter's target is a shader, named by adding "_shader" to the effect's name. An effect's
    // target is its own name unchanged.
    EXPECT_EQ(glow->targetName, "_filter_glow_shader");
    ASSERT_EQ(glow->parameters.size(), 5u);
    const auto& p = glow->parameters;
    EXPECT_EQ(Values<float>(p[0].defaults), (std::vector<float>{0.5f}));
    EXPECT_EQ(Values<float>(p[0].max), (std::vector<float>{2}));
    // Two of the four elements were given, and the rest are filled with zeros.
    EXPECT_EQ(Values<float>(p[1].defaults), (std::vector<float>{1, 0.5f, 0, 0}));
    // Three elements times an array size of 2 make six values, so the seventh default is ignored.
    EXPECT_EQ(p[2].ValueCount(), 6);
    EXPECT_EQ(Values<int32_t>(p[2].defaults), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // A bool takes one byte per value, unlike the four bytes of a float or an int.
    EXPECT_EQ(p[3].defaults, (std::vector<uint8_t>{1}));
    EXPECT_EQ(p[4].samplerDefaults, (std::vector<std::string>{"spr_noise"}));
    EXPECT_EQ(p[4].optionRepeat, 1);
    EXPECT_EQ(p[4].optionFilter, 1);

    const EffectInfo* rain = g_EffectsManager.GetEffectInfo("effect_rain");
    EXPECT_EQ(rain->type, EFFECT_TYPE_EFFECT);
    EXPECT_EQ(rain->targetName, "effect_rain");
    // Bad JSON leaves the entered info empty.
    const EffectInfo* broken = g_EffectsManager.GetEffectInfo("broken");
    EXPECT_EQ(broken->type, EFFECT_TYPE_NONE);
    EXPECT_TRUE(broken->name.empty());

    // One line for each dropped parameter, then one for the entry that is not JSON. None of these
    // makes the load fail.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "Malformed parameter in filter/effect _filter_glow\n",
                                   "Malformed parameter in filter/effect _filter_glow\n",
                                   "Malformed parameter in filter/effect _filter_glow\n",
                                   "ERROR!!! :: JSON parse error\n",
                               }));
}

TEST_F(EffectInfoTest, ADamagedChunkFailsTheLoadAndEntersNothing) {
    // Two entries, so that damage to the second shows whether the first was entered before the
    // fault was found.
    const EffectsFile good({{"_filter_a", R"({"type": "filter"})"}, {"_filter_b", R"({"type": "filter"})"}});
    auto word = [](std::vector<uint8_t>& f, uint32_t at) {
        uint32_t value;
        std::memcpy(&value, f.data() + at, 4);
        return value;
    };
    auto put = [](std::vector<uint8_t>& f, uint32_t at, uint32_t value) { std::memcpy(f.data() + at, &value, 4); };
    struct Case {
        const char* name;
        EffectsFile::Damage damage;
    };
    // From the payload start p, the count is at p + 4 and the second entry's file offset at p +
    // 12. That entry begins with the offset of its name, followed by the offset of its info text.
    const Case cases[] = {
        {"a count past the chunk", [&](auto& f, uint32_t p) { put(f, p + 4, 1000); }},
        {"a negative count", [&](auto& f, uint32_t p) { put(f, p + 4, 0xFFFFFFFFu); }},
        {"an entry outside the file", [&](auto& f, uint32_t p) { put(f, p + 12, 0x7FFFFFF0u); }},
        {"a name outside the file", [&](auto& f, uint32_t p) { put(f, word(f, p + 12), uint32_t(f.size()) + 8); }},
        {"no info text", [&](auto& f, uint32_t p) { put(f, word(f, p + 12) + 4, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so faults do not add up.
        EffectsFile file = good;
        EXPECT_FALSE(file.Load(c.damage));
        // Nothing of the chunk was entered, not even its sound first entry: that name gets a default info.
        EXPECT_EQ(g_EffectsManager.GetEffectInfo("_filter_a")->displayName, "_filter_a");
        // The lookup above has just entered a default info for "_filter_a", which would otherwise
        // still be there in the next case.
        g_EffectsManager.FreeInfos();
    }
}

TEST_F(EffectInfoTest, NamesWithoutAnInfoTakeTheirGlobalOnceOrTheirDefaults) {
    struct Case {
        const char* name;
        int32_t type;
        const char* target;
    };
    // An "effect_" prefix, with or without a leading underscore, makes an effect. Everything else
    // here is a filter, even a name with no prefix.
    const Case cases[] = {
        {"filter_blur", EFFECT_TYPE_FILTER, "filter_blur_shader"},
        {"_filter_blur", EFFECT_TYPE_FILTER, "_filter_blur_shader"},
        {"effect_snow", EFFECT_TYPE_EFFECT, "effect_snow"},
        {"_effect_snow", EFFECT_TYPE_EFFECT, "_effect_snow"},
        {"plain", EFFECT_TYPE_FILTER, "plain_shader"},
    };
    for (const Case& c : cases) {
        const EffectInfo* info = g_EffectsManager.GetEffectInfo(c.name);
        EXPECT_EQ(info->type, c.type) << c.name;
        EXPECT_EQ(info->targetName, c.target) << c.name;
        EXPECT_TRUE(info->parameters.empty()) << c.name;
    }

    // A fresh global object keeps the variables set here away from other tests. The saved one is
    // put back at the end.
    TVObjectBase* savedGlobal = g_GlobalObject;
    g_GlobalObject = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    auto setGlobal = [](const char* name, const char* text) {
        RValue value;
        Value_InitString(&value, text);
        Variable_Global_SetValue(Variable_FindOrAdd(name), ARRAY_NO_INDEX, &value);
        // The local string is released after the store, so later reads depend on what the variable
        // itself holds.
        Value_Free(&value);
    };
    const char* json = R"({"name": "wave", "type": "effect", "parameters": [{"name": "speed", "type": "float", "elements": 1}]})";
    // The variable looked for is the effect's name with "_info" added, so "wave" reads wave_info.
    setGlobal("wave_info", json);
    {
        ReportCapture capture;
        const EffectInfo* wave = g_EffectsManager.GetEffectInfo("wave");
        EXPECT_EQ(wave->type, EFFECT_TYPE_EFFECT);
        EXPECT_EQ(wave->parameters.size(), 1u);
        // A later change of the variable is not read again.
        setGlobal("wave_info", R"({"name": "wave", "type": "filter"})");
        EXPECT_EQ(g_EffectsManager.GetEffectInfo("wave"), wave);
        EXPECT_EQ(wave->type, EFFECT_TYPE_EFFECT);
        // Two lookups leave one report, because only the first reads the variable.
        EXPECT_EQ(capture.Lines(),
                  (std::vector<std::string>{std::string("Info string found for filter/effect \"wave\":\n") + json + "\n"}));
    }
    // The collector must drop the object before it is deleted, or it would be left with a pointer
    // to freed memory.
    GC_ForgetObject(g_GlobalObject);
    delete g_GlobalObject;
    g_GlobalObject = savedGlobal;
}
