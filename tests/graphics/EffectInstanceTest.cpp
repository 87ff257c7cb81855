/*
 * Creates effect instances through the effects manager and checks the host object behind each one.
 * A filter gets a FilterHost that looks up its shader handles and holds parameter defaults as
 * members, while a script effect gets the struct its constructor fills. Parameters are then read
 * and written by name, events are called on the host, and surfaces and cleanup are followed to
 * their end. Shaders, infos and surfaces are global, so the fixture loads the shaders and the info
 * before each test and clears infos and surfaces after it.
 */
#include "DisplayFixture.h"
#include "EffectFixture.h"

#include "graphics/effects/EffectInstance.h"
#include "graphics/effects/EffectsManager.h"
#include "graphics/effects/FilterHost.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/InternalBuiltins.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/code/VariableNames.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Covers each way a parameter can turn out: g_On, g_Steps and g_NoDefault have no uniform in the
// shader, g_Pattern names a sprite that does not exist, and g_NoDefault gives no default.
constexpr const char* kInvertInfo = R"({"name": "_filter_invert", "type": "filter", "parameters": [
    {"name": "g_Intensity", "type": "float", "elements": 1, "default": 0.5},
    {"name": "g_Tint", "type": "float", "elements": 4, "default": [1, 0.5, 0.25, 1]},
    {"name": "g_On", "type": "bool", "elements": 1, "default": true},
    {"name": "g_Steps", "type": "int", "elements": 3, "arraysize": 2, "default": [1, 2, 3, 4, 5, 6]},
    {"name": "g_Pattern", "type": "sampler", "elements": 1, "default": "spr_missing"},
    {"name": "g_NoDefault", "type": "float", "elements": 1}
]})";

// Native methods are plain functions and cannot capture, so the calls are counted in a static. A
// test sets it to 0 before the call it wants to count.
int s_cleanups = 0;

void CountCleanup(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { ++s_cleanups; }

// An effect's constructor as the compiler makes one: it gives the struct a cleanup method.
RValue* ovl_Script_effect_rain(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    // The member's name matters: disposing of the host reaches CountCleanup through "cleanup".
    self->AddObject("cleanup", Method_CreateNative(CountCleanup, 0, false), 7);
    self->AddReal("drops", 100, 7);
    return result;
}

// A value's text as scripts would print it.
std::string Text(const RValue* value) {
    OwnedTextOutput out;
    Value_AppendText(&out.text, value);
    // The start is null when nothing was written, and a std::string must not be built from null.
    // The copy is made before the buffer's owner goes out of scope.
    return out.text.start ? out.text.start : "";
}

// Filters made over the effect shaders, infos given as the data file would.
class EffectInstanceTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        ASSERT_TRUE(shaders_.Load());
        // The lookup enters a default info and returns the stored one, so clearing it and parsing
        // into it changes what CreateEffectInstance finds later.
        EffectInfo* info = g_EffectsManager.GetEffectInfo("_filter_invert");
        *info = EffectInfo{};
        EffectInfo_Parse(kInvertInfo, info);
    }
    void TearDown() override {
        // Pooled surfaces are given back before the surface table is reset, and both happen before
        // the display is torn down.
        g_EffectsManager.FreeTempSurfaces();
        g_EffectsManager.FreeInfos();
        GR_Surface_Reset();
        DisplayTest::TearDown();
    }

    static RValue* Member(TVObjectBase* host, const char* name) {
        // Looks the name up without adding it, so a name that was never registered gives null, the
        // same as a missing member.
        const int id = Variable_Find(name);
        return id < 0 ? nullptr : host->FindMember(id);
    }

    // Filter hosts point into the loaded shader table, so it has to last for the whole test body.
    EffectShaders shaders_;
};

}  // namespace

TEST_F(EffectInstanceTest, AFilterHostLooksUpItsHandlesAndHoldsTheDefaultsAsScriptsSeeThem) {
    EffectInstance* fx = g_EffectsManager.CreateEffectInstance("_filter_invert");
    ASSERT_NE(fx, nullptr);
    // The kind is checked first because the static_cast below does no check of its own.
    ASSERT_EQ(fx->host->objectKind, OBJECT_KIND_FILTER_HOST);
    auto* host = static_cast<FilterHost*>(fx->host);
    EXPECT_STREQ(host->className, "FilterHost");
    EXPECT_EQ(host->filterShader, Shader_Get(Shader_Find("_filter_invert_shader")));
    EXPECT_EQ(fx->stepStamp, -1);
    EXPECT_EQ(host->passSurface, -1);
    // The inverting shader declares every uniform the host looks for, so none may be -1. The bare
    // shader gives the opposite result in the next test.
    for (int32_t u = 0; u < FilterHost::kUniforms; ++u) EXPECT_GE(host->uniforms[u], 0) << u;
    // A sampler parameter has its stage and its size uniforms; others their uniform (or none).
    const Shader* shader = host->filterShader;
    // The handles follow the order of the info's parameters. The 1 at index 4 is g_Pattern's
    // texture stage, matching PSTexture1 in the shader, and the -1 entries are parameters the
    // shader does not declare.
    EXPECT_EQ(host->parameterHandles, (std::vector<int32_t>{GR_Shader_GetUniform(shader, "g_Intensity"),
                                                            GR_Shader_GetUniform(shader, "g_Tint"), -1, -1, 1, -1}));
    EXPECT_EQ(host->dimensionHandles[4], GR_Shader_GetUniform(shader, "g_PatternDimensions"));
    EXPECT_GE(host->texelSizeHandles[4], 0);
    // Parameter 0 is a float, and only samplers have size uniforms.
    EXPECT_EQ(host->dimensionHandles[0], -1);

    struct Case {
        const char* name;
        uint32_t kind;
        const char* text;
    };
    // A single value is stored plain and several as an array. The three elements by two of g_Steps
    // become one flat array of six.
    const Case cases[] = {
        {"g_Intensity", VALUE_REAL, "0.50"},
        {"g_Tint", VALUE_ARRAY, "[ 1,0.50,0.25,1 ]"},
        // A bool is stored as the number, not as a bool.
        {"g_On", VALUE_INT32, "1"},
        {"g_Steps", VALUE_ARRAY, "[ 1,2,3,4,5,6 ]"},
        // A sprite that does not exist: -1, and nothing will be bound.
        {"g_Pattern", VALUE_INT32, "-1"},
        {"ovAffectsSingleLayerOnly", VALUE_INT32, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RValue* value = Member(host, c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Value_Kind(value), c.kind);
        EXPECT_EQ(Text(value), c.text);
    }
    // No default, no member.
    EXPECT_EQ(fx->GetParameter("g_NoDefault"), nullptr);

    EffectInstance* second = g_EffectsManager.CreateEffectInstance("_filter_invert");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->instanceId, fx->instanceId + 1);
    EXPECT_NE(second->host, fx->host);
}

TEST_F(EffectInstanceTest, TypesWithoutTheirShaderOrKindMakeNoInstance) {
    // Derived names: "filter_x" looks for "filter_x_shader"; a plain name is a filter too.
    EXPECT_EQ(g_EffectsManager.CreateEffectInstance("_filter_missing"), nullptr);
    EXPECT_EQ(g_EffectsManager.CreateEffectInstance("plain"), nullptr);
    // Bad JSON leaves type 0.
    *g_EffectsManager.GetEffectInfo("_filter_bare") = EffectInfo{};
    {
        // Holds the expected parse error so that it does not appear in the test output.
        ReportCapture capture;
        EffectInfo_Parse("{broken", g_EffectsManager.GetEffectInfo("_filter_bare"));
    }
    EXPECT_EQ(g_EffectsManager.CreateEffectInstance("_filter_bare"), nullptr);
    // Removes the emptied info, so the next lookup derives a default one from the name again.
    g_EffectsManager.FreeInfos();
    // The default info of a name with a shader of the derived name makes a filter without parameters.
    EffectInstance* bare = g_EffectsManager.CreateEffectInstance("_filter_bare");
    ASSERT_NE(bare, nullptr);
    auto* host = static_cast<FilterHost*>(bare->host);
    for (int32_t u = 0; u < FilterHost::kUniforms; ++u) EXPECT_EQ(host->uniforms[u], -1) << u;
    EXPECT_TRUE(host->parameterHandles.empty());
    ScopedValue result;
    // Without parameters there is no object to return, and the names below leave the result unset
    // instead of making an empty array.
    EXPECT_FALSE(bare->GetParameters(result.get()));
    bare->GetParameterNames(result.get());
    EXPECT_EQ(Value_Kind(result.get()), VALUE_UNSET);
}

TEST_F(EffectInstanceTest, ParametersAreReadAndWrittenByNameOnly) {
    EffectInstance* fx = g_EffectsManager.CreateEffectInstance("_filter_invert");
    ASSERT_NE(fx, nullptr);
    ScopedValue names;
    fx->GetParameterNames(names.get());
    // The names come from the info and not from the host's members, so g_NoDefault is listed
    // although it has no member.
    EXPECT_EQ(Text(names.get()), "[ \"g_Intensity\",\"g_Tint\",\"g_On\",\"g_Steps\",\"g_Pattern\",\"g_NoDefault\" ]");

    ScopedValue two;
    Value_InitReal(two.get(), 2);
    EXPECT_TRUE(fx->SetParameterValue("g_Intensity", two.get()));
    // A member of the host that the info does not list is refused, and so is a name that differs
    // only in case.
    EXPECT_FALSE(fx->SetParameterValue("ovAffectsSingleLayerOnly", two.get()));
    EXPECT_FALSE(fx->SetParameterValue("g_intensity", two.get()));
    EXPECT_EQ(Text(fx->GetParameter("g_Intensity")), "2");
    // A member that is no parameter is the host's, not a parameter.
    EXPECT_EQ(fx->GetParameter("ovAffectsSingleLayerOnly"), nullptr);
    EXPECT_EQ(Text(fx->GetMember("ovAffectsSingleLayerOnly")), "0");

    ScopedValue all;
    // The result is a separate object holding parameters only, so the host's own members do not
    // show up in it.
    ASSERT_TRUE(fx->GetParameters(all.get()));
    TVObjectBase* copy = all.get()->object;
    EXPECT_STREQ(copy->className, "EffectParameterObject");
    EXPECT_STREQ(copy->prototype->className, "[[EffectParameterObject]]");
    EXPECT_EQ(Text(Member(copy, "g_Intensity")), "2");
    EXPECT_FALSE(copy->HasMemberByName("ovAffectsSingleLayerOnly"));

    // Back through SetParameters, with a member that is no parameter left out.
    ScopedValue changes;
    Struct_Create(changes.get());
    ScopedValue three;
    Value_InitReal(three.get(), 3);
    changes.get()->object->AddValue("g_Intensity", three.get(), 0);
    changes.get()->object->AddValue("elsewhere", three.get(), 0);
    // Returns true although "elsewhere" was skipped: a name that is no parameter does not spoil
    // the rest.
    EXPECT_TRUE(fx->SetParameters(changes.get()->object));
    EXPECT_EQ(Text(fx->GetParameter("g_Intensity")), "3");
    EXPECT_FALSE(fx->host->HasMemberByName("elsewhere"));

    // Stored layer values: one value plain, several an array; texts name sprites.
    const float floats[] = {0.25f, 0.75f};
    // The count passed in decides the array's length, so two values give two entries even though
    // the info declares four elements.
    fx->SetParameter("g_Tint", EFFECT_PARAMETER_FLOAT, 2, floats);
    EXPECT_EQ(Text(fx->GetParameter("g_Tint")), "[ 0.25,0.75 ]");
    const uint8_t on = 0;
    fx->SetParameter("g_On", EFFECT_PARAMETER_BOOL, 1, &on);
    EXPECT_EQ(Text(fx->GetParameter("g_On")), "0");
    const char* const sprite[] = {"spr_none"};
    // Sampler values arrive as an array of text pointers. No sprite has this name, so the member
    // becomes -1.
    fx->SetParameter("g_Pattern", EFFECT_PARAMETER_SAMPLER, 1, sprite);
    EXPECT_EQ(Text(fx->GetParameter("g_Pattern")), "-1");
    fx->SetParameter("g_On", EFFECT_PARAMETER_BOOL, 0, &on);
    EXPECT_EQ(Text(fx->GetParameter("g_On")), "0");
}

TEST_F(EffectInstanceTest, TheHostsMethodsKeepItsTimeAndItsPassSurface) {
    EffectInstance* fx = g_EffectsManager.CreateEffectInstance("_filter_invert");
    ASSERT_NE(fx, nullptr);
    auto* host = static_cast<FilterHost*>(fx->host);
    // The first step records the start time and leaves elapsed at 0, and later steps measure from
    // there. The second check allows 0 because the clock may not have moved between two calls.
    EXPECT_TRUE(Effect_CallEvent(host, "step", 0, nullptr));
    EXPECT_GE(host->startTime, 0);
    EXPECT_EQ(host->elapsed, 0);
    EXPECT_TRUE(Effect_CallEvent(host, "step", 0, nullptr));
    EXPECT_GE(host->elapsed, 0);
    EXPECT_TRUE(Effect_CallEvent(host, "room_start", 0, nullptr));

    host->passSurface = GR_Surface_Create(8, 8, -1, 6);
    // The id is copied because room_end sets the field to -1, and the surface itself must still be
    // looked up afterwards.
    const int32_t surface = host->passSurface;
    EXPECT_TRUE(Effect_CallEvent(host, "room_end", 0, nullptr));
    EXPECT_EQ(host->passSurface, -1);
    EXPECT_FALSE(GR_Surface_Exists(surface));
    // A member that is no method, or none at all, is not called.
    EXPECT_FALSE(Effect_CallEvent(host, "g_Intensity", 0, nullptr));
    EXPECT_FALSE(Effect_CallEvent(host, "no_such_member_anywhere", 0, nullptr));
}

TEST_F(EffectInstanceTest, AScriptEffectsHostIsMadeByItsConstructorAndDisposedThroughItsCleanup) {
    Internal_RegisterBuiltins();
    TestScripts scripts;
    // The constructor is found by name, with "ovl_Script_" before the effect's name, so
    // effect_rain needs this exact script.
    scripts.Add("ovl_Script_effect_rain", ovl_Script_effect_rain)->codeIndex = int32_t(0x80000000u);
    EffectInstance* rain = g_EffectsManager.CreateEffectInstance("effect_rain");
    ASSERT_NE(rain, nullptr);
    TVObjectBase* host = rain->host;
    EXPECT_STREQ(host->className, "ovl_Script_effect_rain");
    EXPECT_EQ(Text(rain->GetMember("drops")), "100");
    // The constructor adds only "cleanup" and "drops", so this member was put there by the
    // creation of the instance.
    EXPECT_EQ(Text(rain->GetMember("ovAffectsSingleLayerOnly")), "0");
    s_cleanups = 0;
    ASSERT_NE(host->GetDisposeMethod(), nullptr);
    // Disposal is called like an event, by its internal member name, and must run the cleanup
    // method exactly once.
    EXPECT_TRUE(Effect_CallEvent(host, "@@Dispose@@", 0, nullptr));
    EXPECT_EQ(s_cleanups, 1);
    // No constructor of the name: no instance.
    EXPECT_EQ(g_EffectsManager.CreateEffectInstance("effect_snow"), nullptr);
    // Functions and cached methods are global, so they are dropped here before another test can
    // meet them.
    Code_Function_FreeAll();
    Method_ResetCaches();
}
