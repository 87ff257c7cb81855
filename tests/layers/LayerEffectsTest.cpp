// Layers and their effects: the instances the effects manager gives them at start, the step once a
// frame, the room broadcasts, the hooks around a layer's drawing and the game's end.
#include "LayerWorld.h"
#include "OpenDisplay.h"
#include "graphics/EffectFixture.h"

#include "core/builtins/ResourceBuiltins.h"
#include "functions/BuiltinCalls.h"
#include "runtime/ReportCapture.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/ValueBuilders.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include "core/frame/FrameLoop.h"
#include "core/rooms/RoomTable.h"
#include "graphics/effects/EffectInfo.h"
#include "graphics/effects/EffectInstance.h"
#include "graphics/effects/EffectsManager.h"
#include "graphics/effects/FilterHost.h"
#include "graphics/bitmaps/TBitmap.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/surfaces/SurfacePixels.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "layers/rendering/LayerRendering.h"
#include "runtime/code/VariableNames.h"
#include "runtime/instances/EventContext.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pixel of the surface as bytes r, g, b, a from the lowest up.
uint32_t Pixel(int32_t surface, int32_t x, int32_t y) {
    std::unique_ptr<TBitmap> shot(GR_Surface_Screenshot_Part(surface, x, y, 1, 1));
    if (!shot) return 0;
    uint8_t* row = nullptr;
    int32_t stride = 0;
    void* handle = shot->LockPixels(0, &row, &stride);
    uint32_t pixel = 0;
    if (row) std::memcpy(&pixel, row, 4);
    shot->UnlockPixels(handle);
    return pixel;
}

// The first floats of a uniform of the filter shader as its CPU copy holds them.
std::vector<float> Uniform(const char* name, size_t count = 1) {
    const Shader* shader = Shader_Get(Shader_Find("_filter_invert_shader"));
    const int32_t handle = GR_Shader_GetUniform(shader, name);
    if (handle < 0) return {};
    const DeviceShader* device = GR_Shader_Get(shader->backendShader);
    const ShaderUniform& u = device->uniforms[size_t(handle)];
    std::vector<float> values(count);
    std::memcpy(values.data(), device->buffers[size_t(u.buffer)].copy.data() + u.offset, count * 4);
    return values;
}
float PreMultiplyUniform() { return Uniform("ov_pPreMultiplyAlpha")[0]; }

std::vector<std::string> s_calls;

// Host methods that say what called them: the method, the argument and the event context.
void LogCall(const char* what, int argc, RValue* args) {
    std::string line = what;
    if (argc > 0) line += " " + std::to_string(Value_ToInt32(&args[0]));
    if (Event_Context.type == 8) line += " in " + std::to_string(Event_Context.objectIndex);
    s_calls.push_back(line);
}
void LogStep(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) { LogCall("step", argc, args); }
void LogBegin(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) { LogCall("begin", argc, args); }
void LogEnd(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) { LogCall("end", argc, args); }
void LogRoomEnd(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) { LogCall("room_end", argc, args); }
void LogRoomStart(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) { LogCall("room_start", argc, args); }

datafile::LayerPropertyDef Property(const char* name, const char* value) {
    datafile::LayerPropertyDef p;
    p.type = 0;
    p.name = name;
    p.value = value;
    return p;
}

class LayerEffects : public LayerWorld {
protected:
    void SetUp() override {
        LayerWorld::SetUp();
        s_calls.clear();
        std::memcpy(savedMatrices_, g_Matrices, sizeof savedMatrices_);
    }
    void TearDown() override {
        g_EffectsManager.Reset();
        g_EffectsManager.FreeInfos();
        GR_Surface_Reset();
        // The drawing's matrices outlive the display; later tests cull by the ones they found.
        std::memcpy(g_Matrices, savedMatrices_, sizeof savedMatrices_);
        GR_CullPlanesDirty = true;
        LayerWorld::TearDown();
    }

    // Loads one room of those layers, gives them their effects and enters the room.
    void EnterWithEffects(std::vector<datafile::RoomLayerDef> layers) {
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {[&] {
                             datafile::RoomDef room = world::RoomOf({});
                             room.layers = std::move(layers);
                             return room;
                         }()}));
        ASSERT_TRUE(shaders_.Load());
        g_EffectsManager.Init();
        Start(0);
        ASSERT_NE(Run_Room, nullptr);
    }

    static EffectInstance* InstanceOf(const CLayer* layer) {
        return EffectsManager::IsEffectInstance(&layer->effect) ? static_cast<EffectInstance*>(layer->effect.object)
                                                                 : nullptr;
    }
    static CLayer* Named(CRoom* room, const char* name) { return Layer_FindByName(room, name); }

    // The host's own methods that log instead of the filter's.
    static void Instrument(EffectInstance* instance) {
        instance->host->AddObject("step", Method_CreateNative(LogStep, 0, false), 0);
        instance->host->AddObject("layer_begin", Method_CreateNative(LogBegin, 1, false), 0);
        instance->host->AddObject("layer_end", Method_CreateNative(LogEnd, 1, false), 0);
        instance->host->AddObject("room_end", Method_CreateNative(LogRoomEnd, 0, false), 0);
        instance->host->AddObject("room_start", Method_CreateNative(LogRoomStart, 0, false), 0);
    }

    OpenDisplay display_;
    EffectShaders shaders_;
    float savedMatrices_[5][16];
};

TEST_F(LayerEffects, InitGivesStoredAndDerivedEffectsTheirInstancesOnce) {
    datafile::RoomLayerDef stored = LayerDef("glow", 1, datafile::RoomLayerDef::EFFECT, 10);
    stored.effectType = "_filter_invert";
    stored.properties = {Property("g_Intensity", "2"), Property("g_Tint", "0.5"), Property("g_Tint", "0.25")};
    datafile::RoomLayerDef single = LayerDef("tinted", 2, datafile::RoomLayerDef::INSTANCES, 20);
    single.effectType = "_filter_invert";
    EnterWithEffects({stored, single, LayerDef("filter_invert", 3, datafile::RoomLayerDef::INSTANCES, 30),
                      LayerDef("filter_missing", 4, datafile::RoomLayerDef::INSTANCES, 40),
                      LayerDef("plain", 5, datafile::RoomLayerDef::INSTANCES, 50)});

    CRoom* room = Room_Get(0);
    EffectInstance* glow = InstanceOf(Named(room, "glow"));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(Value_ToReal(glow->GetMember("g_Intensity")), 2);
    EXPECT_EQ(glow->GetMember("g_Tint")->kind, VALUE_ARRAY);
    // An effect layer affects what is beneath it; an ordinary layer with an effect only itself.
    EXPECT_EQ(Value_ToInt32(glow->GetMember("ovAffectsSingleLayerOnly")), 0);
    EffectInstance* tinted = InstanceOf(Named(room, "tinted"));
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(Value_ToInt32(tinted->GetMember("ovAffectsSingleLayerOnly")), 1);
    // A "filter_" layer without a stored effect takes the type of its name with "_" in front.
    EffectInstance* derived = InstanceOf(Named(room, "filter_invert"));
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->effectInfo, g_EffectsManager.GetEffectInfo("_filter_invert"));
    EXPECT_EQ(derived->host->objectKind, OBJECT_KIND_FILTER_HOST);
    EXPECT_EQ(Value_ToInt32(derived->GetMember("ovAffectsSingleLayerOnly")), 0);
    // No shader of the derived name, or no effect name: no instance.
    EXPECT_EQ(Value_Kind(&Named(room, "filter_missing")->effect), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(&Named(room, "plain")->effect), VALUE_UNDEFINED);
    EXPECT_EQ(room->effectLayers, (std::vector<int32_t>{1, 2, 3}));
    // The running copy holds the same instances.
    EXPECT_EQ(InstanceOf(Named(Run_Room, "glow")), glow);
    EXPECT_EQ(Run_Room->effectLayers.size(), 3u);

    g_EffectsManager.Init();
    EXPECT_EQ(InstanceOf(Named(room, "glow")), glow);

    // The game's end takes every template layer's effect away.
    g_EffectsManager.Reset();
    EXPECT_EQ(Value_Kind(&Named(room, "glow")->effect), VALUE_UNDEFINED);
    EXPECT_TRUE(room->effectLayers.empty());
}

TEST_F(LayerEffects, OneInstanceOnTwoLayersStepsOnceAFrameAndHearsBothLayersDrawn) {
    EnterWithEffects({LayerDef("filter_invert", 1, datafile::RoomLayerDef::INSTANCES, 10),
                      LayerDef("second", 2, datafile::RoomLayerDef::INSTANCES, 20),
                      LayerDef("hidden", 3, datafile::RoomLayerDef::INSTANCES, 30)});
    CLayer* first = Named(Run_Room, "filter_invert");
    EffectInstance* shared = InstanceOf(first);
    ASSERT_NE(shared, nullptr);
    Instrument(shared);
    for (const char* name : {"second", "hidden"}) {
        Layer_SetEffect(Named(Run_Room, name), &first->effect);
        Run_Room->AddEffectLayer(Named(Run_Room, name)->id);
    }
    Named(Run_Room, "hidden")->visible = false;

    g_EffectsManager.Update(nullptr);
    g_EffectsManager.Update(nullptr);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"step", "step"}));

    // Drawn from the deepest layer up; the hidden layer draws nothing and hears nothing.
    s_calls.clear();
    Draw_Layers();
    EXPECT_EQ(s_calls, (std::vector<std::string>{"begin 2 in 2", "end 2 in 2", "begin 1 in 1", "end 1 in 1"}));

    // A switched-off effect takes hold at the next update: no step, no hooks.
    s_calls.clear();
    for (const char* name : {"filter_invert", "second"}) Named(Run_Room, name)->effectEnabled = false;
    Draw_Layers();
    EXPECT_EQ(s_calls.size(), 4u);
    s_calls.clear();
    g_EffectsManager.Update(nullptr);
    Draw_Layers();
    EXPECT_TRUE(s_calls.empty());

    // The room broadcasts reach the instance once per layer holding it; only-visible skips the hidden one.
    g_EffectsManager.BroadcastEvent("room_end", nullptr, true);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"room_end", "room_end"}));
    s_calls.clear();
    g_EffectsManager.BroadcastEvent("room_end", nullptr, false);
    EXPECT_EQ(s_calls.size(), 3u);
}

TEST_F(LayerEffects, TheRunnersStepAndRoomChangesReachTheEffects) {
    EnterWithEffects({LayerDef("filter_invert", 1, datafile::RoomLayerDef::INSTANCES, 10)});
    EffectInstance* instance = InstanceOf(Named(Run_Room, "filter_invert"));
    ASSERT_NE(instance, nullptr);
    Instrument(instance);
    const int32_t frame = g_EffectsManager.FrameNumber();
    Run_Update();
    EXPECT_EQ(g_EffectsManager.FrameNumber(), frame + 1);
    Run_SwitchRoom(0);
    // The new running copy holds the template's instance again.
    EXPECT_EQ(InstanceOf(Named(Run_Room, "filter_invert")), instance);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"step", "room_end", "room_start"}));
}

// A background layer of that colour (blend and alpha) over the whole room. The data-file writer
// gives a background block fewer bytes than the reader asks for, so a later layer must follow it.
datafile::RoomLayerDef Fill(const char* name, int32_t id, int32_t depth, uint32_t colour) {
    datafile::RoomLayerDef layer = LayerDef(name, id, datafile::RoomLayerDef::BACKGROUND, depth);
    layer.colour = colour;
    return layer;
}

class LayerFilters : public LayerEffects {
protected:
    // Draws the room's layers into a new surface of the display's size (64 x 48) cleared to that colour, as
    // into the application surface; returns the surface.
    int32_t DrawInto(uint32_t clear) {
        const int32_t surface = GR_Surface_Create(64, 48, -1, SURFACE_RGBA8);
        display_.Frame([&] {
            GR_Surface_Set_Target(0, surface);
            GR_Draw_Clear_Alpha(int32_t(clear & 0xFFFFFF), float(clear >> 24) / 255.0f);
            Draw_Layers();
            GR_Surface_Reset_Target();
        });
        return surface;
    }
};

TEST_F(LayerFilters, ASingleLayerFilterCompositesItsLayerWithPremultipliedAlpha) {
    datafile::RoomLayerDef layer = Fill("tinted", 1, 10, 0x800000FFu);
    layer.effectType = "_filter_invert";
    EnterWithEffects({layer, LayerDef("top", 2, datafile::RoomLayerDef::INSTANCES, 0)});
    ASSERT_NE(InstanceOf(Named(Run_Room, "tinted")), nullptr);

    const int32_t surface = DrawInto(0xFFFF0000u);
    // Red at half alpha into a clear surface gives (0.5, 0, 0) with coverage 0.5; inverted and
    // premultiplied (0.25, 0.5, 0.5, 0.5); over blue: (0.25, 0.5, 1), opaque.
    const uint32_t pixel = Pixel(surface, 10, 10);
    EXPECT_NEAR(int(pixel & 0xFF), 64, 2);
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 128, 2);
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 255, 2);
    EXPECT_NEAR(int(pixel >> 24), 255, 2);
    EXPECT_EQ(PreMultiplyUniform(), 1.0f);
    // The pass surface went back to the pool.
    EXPECT_EQ(static_cast<FilterHost*>(InstanceOf(Named(Run_Room, "tinted"))->host)->passSurface, -1);
    EXPECT_EQ(g_EffectsManager.TempSurfaceCount(), 1);
}

TEST_F(LayerFilters, AMultiLayerFilterReplacesTheTargetByItsFilteredCopy) {
    datafile::RoomLayerDef effect = LayerDef("inverted", 1, datafile::RoomLayerDef::EFFECT, 10);
    effect.effectType = "_filter_invert";
    effect.properties = {Property("g_Intensity", "0.75")};
    EffectInfo_Parse(R"({"name": "_filter_invert", "type": "filter", "parameters": [
        {"name": "g_Intensity", "type": "float", "elements": 1, "default": 0.5},
        {"name": "g_Tint", "type": "float", "elements": 4, "default": [1, 0.5, 0.25, 0.125]}]})",
                     g_EffectsManager.GetEffectInfo("_filter_invert"));
    EnterWithEffects({effect, Fill("below", 2, 20, 0xFF0000FFu), LayerDef("top", 3, datafile::RoomLayerDef::INSTANCES, 0)});

    const int32_t surface = DrawInto(0xFF000000u);
    EXPECT_EQ(Pixel(surface, 5, 5), 0xFFFFFF00u);
    EXPECT_EQ(PreMultiplyUniform(), 0.0f);
    // The parameters went to the shader: the layer's stored value and the info's default.
    EXPECT_EQ(Uniform("g_Intensity"), (std::vector<float>{0.75f}));
    EXPECT_EQ(Uniform("g_Tint", 4), (std::vector<float>{1, 0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(Uniform("ov_pSurfaceDimensions", 2), (std::vector<float>{64, 48}));

    // Drawn straight to the screen there is no target to read: the filter does nothing, and the
    // red layer stays red.
    GR_Surface_Free(surface, false);
    display_.Frame([&] {
        GR_Draw_Clear_Alpha(0, 1);
        Draw_Layers();
    });
    EXPECT_EQ(display_.BackBuffer().At(5, 5), 0xFF0000FFu);
}


// The effect builtins, called with their arguments as scripts call them.
class EffectBuiltins : public LayerFilters {
protected:
    void SetUp() override {
        LayerFilters::SetUp();
        Value_InitUnset(&result_);
    }
    void TearDown() override {
        Value_Free(&result_);
        LayerFilters::TearDown();
    }
    // The answer stays valid until the next call; the arguments are freed after it.
    const RValue& Fx(const char* name, std::vector<RValue> args) {
        return CallFamilyBuiltin(Resource_EffectBuiltins, result_, name, std::move(args));
    }
    double Real(const char* name, std::vector<RValue> args) { return Value_ToReal(&Fx(name, std::move(args))); }
    // A new effect instance of that type, for the test to hold a copy of.
    const RValue* Create(const char* type) { return &Fx("fx_create", {StringValue(type)}); }
    static RValue Copy(const RValue& value) {
        RValue copy;
        Value_InitCopy(&copy, &value);
        return copy;
    }
    // The invert filter declares an intensity and a four-value tint.
    static void DeclareInvertParameters() {
        EffectInfo_Parse(R"({"name": "_filter_invert", "type": "filter", "parameters": [
            {"name": "g_Intensity", "type": "float", "elements": 1, "default": 0.5},
            {"name": "g_Tint", "type": "float", "elements": 4, "default": [1, 0.5, 0.25, 0.125]}]})",
                         g_EffectsManager.GetEffectInfo("_filter_invert"));
    }

    RValue result_;
};

TEST_F(EffectBuiltins, InstancesReadAndWriteTheirDeclaredParametersOnly) {
    EnterWithEffects({Fill("plain", 1, 10, 0xFF0000FFu), LayerDef("top", 2, datafile::RoomLayerDef::INSTANCES, 0)});
    DeclareInvertParameters();
    ScopedValue fx(Create("_filter_invert"));
    ASSERT_TRUE(EffectsManager::IsEffectInstance(fx.get()));
    EXPECT_STREQ(Value_GetArgString(&Fx("fx_get_name", {Copy(*fx.get())}), 0), "_filter_invert");
    const RValue& names = Fx("fx_get_parameter_names", {Copy(*fx.get())});
    ASSERT_EQ(Value_Kind(&names), VALUE_ARRAY);
    ASSERT_EQ(names.array->length, 2);
    EXPECT_STREQ(Value_GetArgString(names.array->items, 1), "g_Tint");
    EXPECT_EQ(Real("fx_get_parameter", {Copy(*fx.get()), StringValue("g_Intensity")}), 0.5);

    // An undeclared name is neither stored nor read.
    EXPECT_EQ(Real("fx_set_parameter", {Copy(*fx.get()), StringValue("g_Other"), RealValue(3)}), -1);
    EXPECT_EQ(Real("fx_get_parameter", {Copy(*fx.get()), StringValue("g_Other")}), -1);
    // More than one value is stored as an array of them, unconverted.
    Fx("fx_set_parameter", {Copy(*fx.get()), StringValue("g_Tint"), RealValue(1), StringValue("two"), RealValue(3)});
    const RValue& tint = Fx("fx_get_parameter", {Copy(*fx.get()), StringValue("g_Tint")});
    ASSERT_EQ(Value_Kind(&tint), VALUE_ARRAY);
    ASSERT_EQ(tint.array->length, 3);
    EXPECT_EQ(Value_Kind(&tint.array->items[1]), VALUE_STRING);

    // The parameters as a struct, changed and written back.
    ScopedValue parameters;
    Value_Assign(parameters.get(), &Fx("fx_get_parameters", {Copy(*fx.get())}));
    ASSERT_EQ(Value_Kind(parameters.get()), VALUE_OBJECT);
    const RValue quarter = RealValue(0.25);
    parameters.get()->object->AddValue("g_Intensity", &quarter, 0);
    Fx("fx_set_parameters", {Copy(*fx.get()), Copy(*parameters.get())});
    EXPECT_EQ(Real("fx_get_parameter", {Copy(*fx.get()), StringValue("g_Intensity")}), 0.25);

    EXPECT_EQ(Real("fx_get_single_layer", {Copy(*fx.get())}), 0);
    Fx("fx_set_single_layer", {Copy(*fx.get()), RealValue(1)});
    EXPECT_EQ(Real("fx_get_single_layer", {Copy(*fx.get())}), 1);

    // Neither an effect nor a filter with a shader of its name.
    EXPECT_EQ(Real("fx_create", {StringValue("_filter_nothing")}), -1);
}

TEST_F(EffectBuiltins, LayersHoldOneEntryPerEffectAndAMissingLayerIsEnabled) {
    EnterWithEffects({Fill("plain", 1, 10, 0xFF0000FFu), LayerDef("top", 2, datafile::RoomLayerDef::INSTANCES, 0)});
    ScopedValue fx(Create("_filter_invert"));
    for (int i = 0; i < 2; ++i) Fx("layer_set_fx", {StringValue("plain"), Copy(*fx.get())});
    EXPECT_EQ(Run_Room->effectLayers, std::vector<int32_t>{1});
    EXPECT_EQ(Fx("layer_get_fx", {RealValue(1)}).object, fx.get()->object);
    EXPECT_EQ(Real("layer_fx_is_enabled", {StringValue("plain")}), 1);
    Fx("layer_enable_fx", {StringValue("plain"), RealValue(0)});
    EXPECT_EQ(Real("layer_fx_is_enabled", {StringValue("plain")}), 0);
    EXPECT_EQ(Real("layer_fx_is_enabled", {StringValue("missing")}), 1);
    Fx("layer_clear_fx", {StringValue("plain")});
    EXPECT_TRUE(Run_Room->effectLayers.empty());
    EXPECT_EQ(Real("layer_get_fx", {StringValue("plain")}), -1);
}

TEST_F(EffectBuiltins, WrongCountsAndArgumentsReportTheirTexts) {
    EnterWithEffects({Fill("plain", 1, 10, 0xFF0000FFu), LayerDef("top", 2, datafile::RoomLayerDef::INSTANCES, 0)});
    const struct {
        const char* builtin;
        int argc;
        const char* text;
    } kCases[] = {
        {"fx_create", 0, "fx_create() - wrong number of arguments"},
        {"fx_get_name", 1, "fx_get_name() - parameter should be an FX object"},
        {"fx_get_parameter_names", 2, "fx_get_parameter_names() - wrong number of arguments"},
        {"fx_get_parameter", 2, "fx_get_parameter() - first parameter should be an FX object"},
        {"fx_get_parameters", 1, "fx_get_parameters() - parameter should be an FX object"},
        {"fx_set_parameter", 2, "fx_set_parameter() - wrong number of arguments"},
        {"fx_set_parameter", 3, "fx_set_parameter() - first parameter should be an FX object"},
        {"fx_set_parameters", 2, "fx_set_parameters() - first parameter should be an FX object"},
        {"fx_get_single_layer", 0, "fx_get_single_layer() - wrong number of arguments"},
        {"fx_set_single_layer", 2, "fx_set_single_layer() - first parameter should be an FX object"},
        {"layer_set_fx", 2, "layer_set_fx() - second parameter should be an FX object"},
        {"layer_get_fx", 0, "layer_get_fx() - wrong number of arguments"},
        {"layer_enable_fx", 1, "layer_enable_fx() - wrong number of arguments"},
        {"layer_fx_is_enabled", 2, "layer_fx_is_enabled() - wrong number of arguments"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.builtin);
        ReportCapture reports;
        std::vector<RValue> args;
        for (int i = 0; i < c.argc; ++i) args.push_back(RealValue(1));
        Fx(c.builtin, std::move(args));
        ASSERT_EQ(reports.Lines().size(), 1u);
        EXPECT_NE(reports.Lines()[0].find(c.text), std::string::npos) << reports.Lines()[0];
    }
    // A struct that is not a parameter struct is refused too.
    ScopedValue fx(Create("_filter_invert"));
    ReportCapture reports;
    Fx("fx_set_parameters", {Copy(*fx.get()), RealValue(1)});
    ASSERT_EQ(reports.Lines().size(), 1u);
    EXPECT_NE(reports.Lines()[0].find("fx_set_parameters() - second parameter should be a parameter struct"), std::string::npos);
}

// A filter put on a layer by script inverts it; switched off, the layer draws plain.
TEST_F(EffectBuiltins, AFilterSetByScriptInvertsItsLayerUntilSwitchedOff) {
    EnterWithEffects({Fill("red", 1, 10, 0xFF0000FFu), LayerDef("top", 2, datafile::RoomLayerDef::INSTANCES, 0)});
    ScopedValue fx(Create("_filter_invert"));
    Fx("fx_set_single_layer", {Copy(*fx.get()), RealValue(1)});
    Fx("layer_set_fx", {StringValue("red"), Copy(*fx.get())});
    g_EffectsManager.Update();
    const int32_t inverted = DrawInto(0xFFFF0000u);
    EXPECT_EQ(Pixel(inverted, 10, 10), 0xFFFFFF00u);
    GR_Surface_Free(inverted, false);

    Fx("layer_enable_fx", {StringValue("red"), RealValue(0)});
    g_EffectsManager.Update();
    const int32_t plain = DrawInto(0xFFFF0000u);
    EXPECT_EQ(Pixel(plain, 10, 10), 0xFF0000FFu);
    GR_Surface_Free(plain, false);
}

}  // namespace
