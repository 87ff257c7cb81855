// The quick effects on their two shared systems, the speed factor that keeps them alike at any
// frame rate, and the particle builtins' registration and layer moves.
#include "ParticleAssetWorld.h"

#include "core/frame/FrameLoop.h"
#include "simulation/FrameClock.h"
#include "simulation/particles/ParticleEffects.h"
#include "simulation/particles/ParticleSystemRecord.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the effect builtins at a game speed the test sets. SetUp starts at 30 frames per second
// with 30 counted, where the speed factor is 1 and lifetimes are unscaled; TearDown puts both
// clock values back because they are globals that outlive the test.
class ParticleEffectTest : public ParticleAssetWorld {
protected:
    void SetUp() override {
        ParticleAssetWorld::SetUp();
        savedClock_ = GameSpeedClock;
        savedCounted_ = Run_FrameClock.fps;
        RunAt(30, 30);
        EnterRooms({{LayerDef("fx", 7, 0, 100)}});
    }
    void TearDown() override {
        GameSpeedClock = savedClock_;
        Run_FrameClock.fps = savedCounted_;
        ParticleAssetWorld::TearDown();
    }

    // The game speed and the frames counted in the last second.
    static void RunAt(double speed, int32_t counted) {
        GameSpeedClock.SetFPS(speed);
        Run_FrameClock.fps = counted;
    }
    static void Effect(const char* name, double kind, double x, double y, double size, double colour) {
        Number(name, {kind, x, y, size, colour});
    }
    // A live reference to the list, not a copy: it shows particles added later and ends with the
    // system. The system above must exist, so an effect has to be created first.
    static const ParticleList& Above() { return ParticleSystem_GetEmitter(Effect_SystemAbove(), 0)->particles; }

private:
    CFrameClock savedClock_;
    int32_t savedCounted_ = 0;
};

TEST_F(ParticleEffectTest, AnExplosionAddsItsParticlesToTheSystemAbove) {
    Effect("effect_create_above", 0, 100, 100, 1, 0x0000FF);
    ASSERT_TRUE(ParticleSystem_Exists(Effect_SystemAbove()));
    ASSERT_TRUE(ParticleSystem_Exists(Effect_SystemBelow()));
    EXPECT_EQ(ParticleSystem_GetDepth(Effect_SystemAbove()), -15000);
    EXPECT_EQ(ParticleSystem_GetDepth(Effect_SystemBelow()), 50);
    EXPECT_EQ(ParticleCounts_Types(), 34);
    const ParticleList& particles = Above();
    // Size 1 at factor 1 gives 20 particles in the asked colour at speed 4 and then a single black
    // one, 21 in all.
    ASSERT_EQ(particles.size(), 21u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(particles[i].colour, 0x0000FF) << i;
        EXPECT_FLOAT_EQ(particles[i].speed, 4.0f) << i;
        EXPECT_EQ(particles[i].x, 100);
    }
    EXPECT_EQ(particles[20].colour, 0) << "the second part is black";
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_SystemBelow()), 0);
}

// The factor is 30 over the game speed, unless the game speed is at least 1.2 times the counted
// frames; then it is 30 over the counted frames. 60 at 55 is a ratio of about 1.09 and gives 30 /
// 60 = 0.5; 60 at 40 is 1.5 and gives 30 / 40 = 0.75. 60 at 20 would give 1.5, but the result
// stops at 1.
TEST_F(ParticleEffectTest, TheSpeedFactorFollowsTheGameSpeedAndTheCountedFrames) {
    const struct {
        double speed;
        int32_t counted;
        double factor;
    } cases[] = {  // 120 at 100 is exactly 1.2: the counted frames rule
        {30, 30, 1.0}, {60, 60, 0.5}, {60, 40, 0.75}, {60, 55, 0.5}, {60, 20, 1.0}, {120, 100, 0.3}};
    for (const auto& c : cases) {
        RunAt(c.speed, c.counted);
        EXPECT_DOUBLE_EQ(Effect_GetSpeedFactor(), c.factor) << c.speed << " at " << c.counted;
    }
    RunAt(60, 60);
    Effect("effect_create_below", 1, 10, 10, 2, 0xFFFFFF);
    const CParticle& ring = ParticleSystem_GetEmitter(Effect_SystemBelow(), 0)->particles.back();
    const CParticleType& type = *ParticleType_Get(ring.type);
    EXPECT_EQ(type.lifeMin, 36) << "a large ring lives rint(18 / 0.5) to rint(20 / 0.5) steps";
    EXPECT_EQ(type.lifeMax, 40);
    EXPECT_FLOAT_EQ(type.sizeIncr, 0.2f);
    EXPECT_EQ(type.shape, 6);
}

TEST_F(ParticleEffectTest, OddSizesAreMediumAndUnknownKindsDoNothing) {
    // Size 7 is none of the sizes 0, 1 and 2 used in the other tests and must give the same 21
    // particles at speed 4 as size 1.
    Effect("effect_create_above", 0, 0, 0, 7, 0xFF);
    ASSERT_EQ(Above().size(), 21u);
    EXPECT_FLOAT_EQ(Above().front().speed, 4.0f) << "the medium explosion's speed";
    // Kinds 12 and -1 lie just outside the kinds used here and must leave the 21 particles as they
    // are.
    Effect("effect_create_above", 12, 0, 0, 1, 0xFF);
    Effect("effect_create_above", -1, 0, 0, 1, 0xFF);
    EXPECT_EQ(Above().size(), 21u);
    // Pairs of kind and particle count at size 1; kinds 0 and 10 are counted in other tests.
    const std::pair<double, size_t> counts[] = {{3, 150}, {4, 11}, {5, 11}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {11, 3}};
    for (const auto& [kind, count] : counts) {
        // Emptied before each kind so that the count is that kind's alone and not a running total.
        Effect("effect_clear", 0, 0, 0, 0, 0);
        Effect("effect_create_above", kind, 50, 50, 1, 0xFF);
        EXPECT_EQ(Above().size(), count) << "kind " << kind;
    }
}

TEST_F(ParticleEffectTest, RainFallsOverTheWholeRoomFromAboveIt) {
    // The room's size is set directly so that the bounds below are known: x stays under 1200,
    // which is 1.2 times the width, and y starts 10 to 30 above the top.
    Run_Room->width = 1000;
    Run_Room->height = 800;
    // At 30 the factor is 1 and a drop lives 160 steps; at 60 it is 0.5 and the life becomes 160 /
    // 0.5 = 320. The number of drops stays 9.
    for (const auto& [speed, life] : {std::pair{30.0, 160}, std::pair{60.0, 320}}) {
        RunAt(speed, int32_t(speed));
        Effect("effect_clear", 0, 0, 0, 0, 0);
        Effect("effect_create_above", 10, 500, 500, 2, 0xFF);
        ASSERT_EQ(Above().size(), 9u);
        for (const CParticle& p : Above()) {
            EXPECT_GE(p.x, 0);
            EXPECT_LT(p.x, 1200);
            EXPECT_GE(p.y, -30);
            EXPECT_LT(p.y, -10);
            EXPECT_EQ(p.life, life);
        }
    }
}

TEST_F(ParticleEffectTest, ClearingKeepsTheSystemsAndTheirTypesWhichComeBackAfterAllTypesWereFreed) {
    Effect("effect_create_above", 6, 0, 0, 0, 0xFF);
    Effect("effect_create_below", 9, 0, 0, 0, 0xFF);
    const int32_t above = Effect_SystemAbove(), below = Effect_SystemBelow();
    Number("effect_clear");
    EXPECT_EQ(ParticleSystem_CountParticles(above), 0);
    EXPECT_EQ(ParticleSystem_CountParticles(below), 0);
    EXPECT_TRUE(ParticleSystem_Exists(above));
    EXPECT_TRUE(ParticleSystem_Exists(below));
    EXPECT_EQ(ParticleCounts_Types(), 34);
    // Takes the types away while the effects' systems stay; the next effect must notice and make
    // the 34 again, without doubling them.
    ParticleType_FreeAll();
    Effect("effect_create_above", 6, 0, 0, 0, 0xFF);
    EXPECT_EQ(ParticleCounts_Types(), 34) << "made again after every type was freed";
    EXPECT_EQ(ParticleSystem_CountParticles(above), 1);
    // Frees the slot so that a script's system can take the same index. The effects must then tell
    // their own system from a foreign one under the old number, so it is not enough that the index
    // exists.
    ParticleSystem_Destroy(above);
    const int32_t taken = ParticleSystem_Create(-1, false);
    ASSERT_EQ(taken, above) << "a script's system takes the freed slot";
    Effect("effect_create_above", 6, 0, 0, 0, 0xFF);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_SystemAbove())) << "and the system after it was destroyed";
    EXPECT_NE(Effect_SystemAbove(), taken) << "not the script's system in its slot";
    EXPECT_EQ(ParticleSystem_CountParticles(taken), 0);
    EXPECT_EQ(ParticleCounts_Types(), 34);
}

TEST_F(ParticleEffectTest, PartSystemLayerMovesTheSystemButAnswersMinusOne) {
    const double system = Number("part_system_create_layer", {std::string("fx")});
    ASSERT_GE(system, 0);
    EXPECT_EQ(Number("part_system_get_layer", {system}), 7);
    const double other = Number("part_system_create");
    // The answer is -1 both for the move that works and for the unknown layer 99, so the move can
    // be seen only through part_system_get_layer.
    EXPECT_EQ(Number("part_system_layer", {other, std::string("fx")}), -1);
    EXPECT_EQ(Number("part_system_get_layer", {other}), 7) << "moved all the same";
    EXPECT_EQ(Number("part_system_layer", {other, 99.0}), -1);
    EXPECT_EQ(Number("part_system_create_layer", {std::string("nowhere")}), -1);
    // This fixture loads no particle assets, so asset index 3 names nothing, whether it comes as
    // the third argument here or as the first of part_system_create.
    EXPECT_EQ(Number("part_system_create_layer", {7.0, 1.0, 3.0}), -1) << "no such asset";
    EXPECT_EQ(Number("part_system_create", {3.0}), -1);
}

// Every particle builtin in its order with its argument count (-1: any); the layer ones follow
// part_system_create.
const std::vector<std::pair<std::string, int32_t>>& ExpectedBuiltins() {
    // Built once, on the first call, and returned by reference afterwards. The order matters
    // because the test compares whole lists, position by position.
    static const std::vector<std::pair<std::string, int32_t>> names = [] {
        std::vector<std::pair<std::string, int32_t>> list = {
            {"part_type_create", 0}, {"part_type_destroy", 1}, {"part_type_exists", 1}, {"part_type_clear", 1},
            {"part_type_shape", 2}, {"part_type_sprite", 5}, {"part_type_size", 5}, {"part_type_scale", 3},
            {"part_type_life", 3}, {"part_type_step", 3}, {"part_type_death", 3}, {"part_type_speed", 5},
            {"part_type_direction", 5}, {"part_type_orientation", 6}, {"part_type_gravity", 3}};
        // Each suffix is registered in both spellings, colour before color, so the six pairs add
        // twelve entries.
        for (const auto& [suffix, count] : {std::pair{"_mix", 3}, {"_rgb", 7}, {"_hsv", 7}, {"1", 2}, {"2", 3}, {"3", 4}}) {
            list.emplace_back(std::string("part_type_colour") + suffix, count);
            list.emplace_back(std::string("part_type_color") + suffix, count);
        }
        list.insert(list.end(), {{"part_type_alpha1", 2}, {"part_type_alpha2", 3}, {"part_type_alpha3", 4},
                                 {"part_type_blend", 2}, {"particle_get_info", 1}, {"part_system_create", -1},
                                 {"part_system_create_layer", -1}, {"part_system_get_layer", 1},
                                 {"part_system_layer", 2}, {"part_system_destroy", 1}, {"part_system_exists", 1},
                                 {"part_system_clear", 1}, {"part_system_draw_order", 2}, {"part_system_depth", 2},
                                 {"part_system_position", 3}, {"part_system_automatic_update", 2},
                                 {"part_system_automatic_draw", 2}, {"part_system_update", 1},
                                 {"part_system_drawit", 1}, {"part_particles_create", 5},
                                 {"part_particles_create_colour", 6}, {"part_particles_create_color", 6},
                                 {"part_particles_clear", 1}, {"part_particles_count", 1}, {"part_emitter_create", 1},
                                 {"part_emitter_destroy", 2}, {"part_emitter_destroy_all", 1},
                                 {"part_emitter_exists", 2}, {"part_emitter_clear", 2}, {"part_emitter_region", 8},
                                 {"part_emitter_burst", 4}, {"part_emitter_stream", 4}, {"effect_create_above", 5},
                                 {"effect_create_below", 5}, {"effect_clear", 0}});
        return list;
    }();
    return names;
}

// Reads the function table in id order, so the result shows the order of registration as well as
// the names and counts.
std::vector<std::pair<std::string, int32_t>> Registered() {
    std::vector<std::pair<std::string, int32_t>> records;
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        const char* name = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = 0;
        Code_Function_Get(i, &name, &function, &count);
        EXPECT_NE(function, nullptr) << name;
        records.emplace_back(name, count);
    }
    return records;
}

TEST_F(ParticleEffectTest, TheRegistrarAddsEveryBuiltinAndTheLayerOnesOnlyWithLayers) {
    EXPECT_EQ(Registered(), ExpectedBuiltins());
    // Emptied first, since the table still holds what SetUp registered and the second registration
    // is to be compared on its own.
    Code_Function_FreeAll();
    g_GameData.version2 = false;
    Function_Particle_Init();
    g_GameData.version2 = true;
    std::vector<std::pair<std::string, int32_t>> withoutLayers = ExpectedBuiltins();
    // The names that go are part_system_create_layer, part_system_get_layer and part_system_layer,
    // hence the 3 below.
    std::erase_if(withoutLayers, [](const auto& entry) { return entry.first.find("_layer") != std::string::npos; });
    EXPECT_EQ(withoutLayers.size(), ExpectedBuiltins().size() - 3);
    EXPECT_EQ(Registered(), withoutLayers);
}

}  // namespace
