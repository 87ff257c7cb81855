// Particle system assets: what the "PSEM" and "PSYS" chunks load, systems made from them by
// scripts and by room layers, and what particle_get_info reports of them.
#include "ParticleAssetWorld.h"

#include "core/builtins/ResourceBuiltins.h"
#include "core/services/AssetNames.h"
#include "simulation/particles/ParticleSystemRecord.h"
#include "runtime/objects/ObjectBase.h"

#include <cmath>

namespace {

// Gives an empty string for a null pointer, a value that is not a string or a string without text,
// so a missing member shows up as a failed comparison instead of a crash.
std::string Text(const RValue* value) {
    return value && Value_Kind(value) == VALUE_STRING && value->str->text ? value->str->text : "";
}

using ParticleAssetTest = ParticleAssetWorld;

// The system lists its emitters as 0, 1, 2 and they are made as C, B, A, yet their types keep the
// record order, so A is emitter 2 with type 0.
TEST_F(ParticleAssetTest, EmitterAssetsAreMadeLastToFirstWithTheirRegionsAndTypes) {
    datafile::ParticleEmitterDef a = Emitter("A"), b = Emitter("B"), c = Emitter("C");
    a.colour[0] = 0xFF0000FFu, a.colour[1] = 0x8000FF00u, a.colour[2] = 0x00FF0000u;
    // Fractions given for whole-number fields show the rounding: 7.9, 12.5 and 2.7 must come out
    // cut to 7, 12 and 2.
    a.lifeMin = 7.9f, a.lifeMax = 12.5f, a.frame = 2.7f;
    UseAssets({a, b, c}, {{"ps_abc", 3, 4, 1, {0, 1, 2}}});
    EnterRooms({{LayerDef("fx", 7, 0, 100)}});
    ASSERT_EQ(ParticleSystemAsset_Find("ps_abc"), 0);
    const int32_t system = ParticleSystem_CreateFromAsset(0, -1, false);
    ASSERT_GE(system, 0);
    const char* expected[] = {"C", "B", "A"};
    for (int32_t i = 0; i < 3; ++i) EXPECT_STREQ(ParticleSystem_GetEmitter(system, i)->name, expected[i]) << i;
    const CParticleEmitter& first = *ParticleSystem_GetEmitter(system, 2);
    // The region is the centre less and plus half the size: 50 - 10 / 2 = 45 and 50 + 10 / 2 = 55.
    EXPECT_EQ(first.xmin, 45);
    EXPECT_EQ(first.xmax, 55);
    EXPECT_EQ(first.ymin, 45);
    EXPECT_EQ(first.ymax, 55);
    EXPECT_FALSE(ParticleSystem_Get(system)->oldestFirst) << "draw order 1 is newest first";
    const CParticleType& type = *ParticleType_Get(first.streamType);
    EXPECT_EQ(first.streamType, 0) << "the types take the lowest slots in record order";
    EXPECT_EQ(type.colourMode, PARTICLE_COLOUR_THREE);
    EXPECT_EQ(uint32_t(type.colour[0]), 0xFF0000FFu) << "colours are stored whole";
    EXPECT_FLOAT_EQ(type.alphaStart, 1.0f);
    // The alpha comes from the colour's top byte: 0x80 is 128, and 128 / 255 is about 0.502, while
    // 0xFF gives 1 and 0x00 gives 0.
    EXPECT_NEAR(type.alphaMiddle, 0.502f, 0.001f);
    EXPECT_FLOAT_EQ(type.alphaEnd, 0.0f);
    EXPECT_EQ(type.lifeMin, 7);
    EXPECT_EQ(type.lifeMax, 12);
    EXPECT_EQ(type.frame, 2);
}

TEST_F(ParticleAssetTest, BurstDisabledAndStreamingEmittersBehaveAsTheirAssetsSay) {
    datafile::ParticleEmitterDef burst = Emitter("burst", 1, 30), off = Emitter("off", 0, 5), stream = Emitter("on", 0, 2);
    off.enabled = false;
    // The last list of a system holds indices into the emitter list, so these three systems own
    // one emitter each, found at index 0 within its system.
    UseAssets({burst, off, stream}, {{"ps_burst", 0, 0, 0, {0}}, {"ps_off", 0, 0, 0, {1}}, {"ps_on", 0, 0, 0, {2}}});
    EnterRooms({{LayerDef("fx", 7, 0, 100)}});
    const int32_t burstSystem = ParticleSystem_CreateFromAsset(0, -1, false);
    const int32_t offSystem = ParticleSystem_CreateFromAsset(1, -1, false);
    const int32_t streamSystem = ParticleSystem_CreateFromAsset(2, -1, false);
    // Counted before any update, so the burst must happen while the system is being made.
    EXPECT_EQ(ParticleSystem_CountParticles(burstSystem), 30) << "all at once";
    EXPECT_TRUE(ParticleSystem_Get(burstSystem)->oldestFirst);
    for (int step = 0; step < 3; ++step) ParticleSystem_UpdateAll();
    EXPECT_EQ(ParticleSystem_CountParticles(burstSystem), 30) << "and nothing streamed after";
    EXPECT_EQ(ParticleSystem_CountParticles(offSystem), 0);
    EXPECT_TRUE(ParticleEmitter_Exists(offSystem, 0)) << "made, but neither emitting nor updated";
    EXPECT_FALSE(ParticleSystem_GetEmitter(offSystem, 0)->enabled);
    // Three updates at 2 particles each give 6, so making the system streams nothing by itself.
    EXPECT_EQ(ParticleSystem_CountParticles(streamSystem), 6);
}

TEST_F(ParticleAssetTest, SystemsFromOneAssetShareItsTypes) {
    UseAssets({Emitter("burst", 1, 10)}, {{"ps_shared", 0, 0, 0, {0}}});
    EnterRooms({{LayerDef("fx", 7, 0, 100)}});
    const int32_t one = ParticleSystem_CreateFromAsset(0, -1, false);
    const int32_t two = ParticleSystem_CreateFromAsset(0, -1, false);
    const int32_t type = ParticleSystem_GetEmitter(one, 0)->streamType;
    EXPECT_EQ(ParticleSystem_GetEmitter(two, 0)->streamType, type);
    // One type for two systems: a second one here would mean that each system makes its own.
    EXPECT_EQ(ParticleCounts_Types(), 1);
    Number("part_type_alpha1", {double(type), 0.25});
    ParticleSystem_UpdateAll();
    for (const int32_t system : {one, two}) {
        // Stops the test on a wrong count, since the loop below would pass without checking
        // anything on an empty list.
        ASSERT_EQ(ParticleSystem_CountParticles(system), 10);
        for (const CParticle& p : ParticleSystem_GetEmitter(system, 0)->particles)
            EXPECT_FLOAT_EQ(p.alpha, 0.25f) << "the changed alpha reaches both systems";
    }
}

TEST_F(ParticleAssetTest, ARoomLayerShowsItsPlacedSystemFromTheFirstFrame) {
    UseAssets({Emitter("burst", 1, 12)}, {{"ps_room", 0, 0, 0, {0}}});
    datafile::RoomLayerDef assets = LayerDef("assets", 5, datafile::RoomLayerDef::ASSETS, 10);
    datafile::LayerAssetDef placed;
    placed.name = "placed";
    placed.asset = 0;
    datafile::LayerAssetDef missing = placed;
    missing.name = "missing";
    // Only one system asset is loaded, so index 9 names none.
    missing.asset = 9;
    assets.particleSystems = {placed, missing};
    // The fixture registers only the particle builtins; asset_get_index needs this table added to
    // them.
    Code_Function_AddAll(Resource_AssetScriptBuiltins);
    EnterRooms({{assets}});
    const CLayer* layer = Layer_FindByID(Run_Room, 5);
    ASSERT_NE(layer, nullptr);
    std::vector<int32_t> systems;
    for (const CLayerElement* e = layer->elements.head; e; e = e->next) {
        // The cast below is valid only for this kind of element, so another kind must end the test
        // here.
        ASSERT_EQ(e->kind, LAYER_ELEMENT_PARTICLE_SYSTEM);
        systems.push_back(static_cast<const CLayerParticleElement*>(e)->system);
    }
    ASSERT_EQ(systems.size(), 2u);
    int32_t counts[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ParticleSystem_Exists(systems[size_t(i)]));
        EXPECT_EQ(ParticleSystem_GetLayer(systems[size_t(i)]), 5);
        counts[i] = ParticleSystem_CountParticles(systems[size_t(i)]);
    }
    // The sum is checked because the order of the two elements in the layer is left open: one
    // holds 12 particles and the other 0.
    EXPECT_EQ(counts[0] + counts[1], 12) << "the placed asset's burst; an unknown asset gives an empty system";
    EXPECT_EQ(Number("asset_get_index", {std::string("ps_room")}), 0);
    Run_SwitchRoom(0);
    EXPECT_EQ(ParticleCounts_Systems(), 2) << "the room's systems go with it and come again";
}

TEST_F(ParticleAssetTest, ParticleGetInfoReportsTheAssetWithItsEmittersAndTypes) {
    datafile::ParticleEmitterDef spark = Emitter("spark", 1, 30);
    spark.particleShape = 4;
    spark.additive = 1;
    spark.speed[0] = 2, spark.speed[1] = 3;
    // The system lists spark first although it is emitter 1, which separates the system's order
    // from the record order: spark is reported as item 0 but its type index is 1.
    UseAssets({Emitter("smoke"), spark}, {{"ps_info", 12, -3, 0, {1, 0}}});
    EnterRooms({{LayerDef("fx", 7, 0, 100)}});
    RValue info = Call("particle_get_info", {0.0});
    ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
    TVObjectBase* object = info.object;
    EXPECT_EQ(Text(object->FindMemberByName("name")), "ps_info");
    EXPECT_EQ(object->FindMemberByName("xorigin")->real, 12);
    EXPECT_EQ(object->FindMemberByName("yorigin")->real, -3);
    EXPECT_EQ(Value_Kind(object->FindMemberByName("oldtonew")), VALUE_BOOL);
    const RValue* emitters = object->FindMemberByName("emitters");
    ASSERT_EQ(Value_Kind(emitters), VALUE_ARRAY);
    ASSERT_EQ(emitters->array->length, 2);
    // The pointers taken from here on reach into info, so they must not be used after the
    // Value_Free below.
    TVObjectBase* first = emitters->array->items[0].object;
    EXPECT_EQ(Text(first->FindMemberByName("name")), "spark") << "in the asset's order";
    EXPECT_EQ(first->FindMemberByName("number")->real, 30);
    EXPECT_EQ(first->FindMemberByName("xmin")->real, 45);
    TVObjectBase* type = first->FindMemberByName("parttype")->object;
    EXPECT_EQ(type->FindMemberByName("ind")->real, 1);
    EXPECT_EQ(type->FindMemberByName("shape")->real, 4);
    EXPECT_EQ(type->FindMemberByName("speed_max")->real, 3);
    EXPECT_EQ(Value_Kind(type->FindMemberByName("additive")), VALUE_BOOL);
    EXPECT_EQ(type->FindMemberByName("additive")->real, 1);
    EXPECT_EQ(type->FindMemberByName("grav_dir")->real, 270);
    Value_Free(&info);
    // The number expected is the one Call puts in the result beforehand, so it shows that the
    // builtin stored nothing for index 5.
    RValue none = Call("particle_get_info", {5.0});
    EXPECT_EQ(none.real, -12345) << "nothing for a missing asset";
}

}  // namespace
