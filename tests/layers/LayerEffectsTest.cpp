// Layers and their effects: the instances the effects manager gives them at start, the step once a
// frame, the room broadcasts, the hooks around a layer's drawing and the game's end.
#include "LayerWorld.h"
#include "OpenDisplay.h"
#include "graphics/EffectFixture.h"

#include "core/rooms/RoomTable.h"
#include "graphics/effects/EffectInstance.h"
#include "graphics/effects/EffectsManager.h"
#include "graphics/effects/FilterHost.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "layers/rendering/LayerRendering.h"
#include "runtime/code/VariableNames.h"
#include "runtime/instances/EventContext.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    }
    void TearDown() override {
        g_EffectsManager.Reset();
        g_EffectsManager.FreeInfos();
        GR_Surface_Reset();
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
    }

    OpenDisplay display_;
    EffectShaders shaders_;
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

}  // namespace
