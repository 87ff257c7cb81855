// A pool of lava, stretched to any size: its four edges are spring chains that ripple when
// something crosses them, bubbles rise from its floor, and it glows. That it kills is the
// collision tests' business.
#include "common/VariableDefaults.h"
#include "entities/LavaPool.h"

#include <cmath>
#include <utility>

namespace {

using namespace game;

constexpr int kLavaBall = 134;
constexpr int kGlowSprite = 410;
constexpr int kBubbleInset = 8, kBubbleRise = 4;
// A bubble rises between 0.2 and 0.4 pixels a tick, so five ticks a pixel give even the slowest
// one time to cross the whole height.
constexpr int kWarmUpTicksPerPixel = 5;
constexpr double kBubbleWidthUnit = 16, kBubbleChanceCap = 0.5;
constexpr double kGlowScaleDivisor = 10;
// Stands for a surface that has not been created; LavaCleanUp passes it to surface_exists, which
// turns it down, so a pool that was never drawn frees nothing.
constexpr int kUnmade = -1;
constexpr int kBackSystem = 2, kFrontSystem = 0;
constexpr const char* kFrontLayer = "Objects_Front";

void LavaPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"only_top">, false}, {&Var<"spd">, 0}, {&Var<"delay">, 60}});
}

// At most one bubble a tick, likelier the wider the pool; its x is drawn between the two bounds
// even when a narrow pool crosses them.
void SpawnBubble(const Code& code, bool warmUp) {
    // A pool 64 pixels wide gets 0.005 * 4 = 0.02 a tick; the cap of 0.5 is reached at 1600
    // pixels.
    const double chance = code.Call<"clamp">(code.Get(Var<"bubble_spawn_chance">).Real() *
                                                 (code.Get(BuiltinVar<"sprite_width">).Real() / kBubbleWidthUnit),
                                             0, kBubbleChanceCap)
                              .Real();
    if (!code.CallScript<"Chance">(chance).Truth()) return;
    const Value x = code.Call<"irandom_range">(code.Get(BuiltinVar<"bbox_left">).Real() + kBubbleInset,
                                               code.Get(BuiltinVar<"bbox_right">).Real() - kBubbleInset);
    // The start lies just above the floor, inside the pool, because a bubble's own step destroys
    // it as soon as it no longer touches its lavablock.
    const Value bubble = code.Call<"instance_create_depth">(x, code.Get(BuiltinVar<"bbox_bottom">).Real() - kBubbleRise,
                                                            code.Get(BuiltinVar<"depth">).Real() + 1, lava::kBubbleObject);
    // The bubble's Create event has already run inside the call above and put -1, true and -1 in
    // these three fields, so they can only be filled in afterwards.
    code.SetOn(bubble, Var<"particle_sys">, code.Get(Var<"particle_sys">));
    if (warmUp) code.SetOn(bubble, Var<"burst">, false);
    code.SetOn(bubble, Var<"lavablock">, code.Get(BuiltinVar<"id">));
}

void LavaCreate(const Code& code) {
    code.EventInherited();
    const double width = code.Get(BuiltinVar<"sprite_width">).Real();
    const double height = code.Get(BuiltinVar<"sprite_height">).Real();
    code.Set(Var<"timer">, 0);
    // Bubbles add the pool's spd to their climb only while this is true, so in a still pool they
    // rise at their own speed.
    code.Set(Var<"moving">, false);
    code.Set(Var<"transparencyBufferHeight">, 32);
    code.Set(Var<"springCount">, std::ceil(width / lava::kSpringSpacing));
    code.Set(Var<"springCount_v">, std::ceil(height / lava::kSpringSpacing));
    // The last index is read from a variable of the instance, which is why the spring counts are
    // set first. Writing that one element sizes the whole array, since GameMaker fills the lower
    // ones with 0.
    for (const lava::Chain& chain : lava::kChains) {
        const int last = int(code.Get(*chain.last).Real());
        for (const VariableName* array : {chain.displacement, chain.velocity, chain.toPrevious, chain.toNext}) {
            code.SetAt(*array, last, 0);
        }
    }
    const std::pair<const VariableName*, Value> settings[] = {
        {&Var<"k">, 0.03},
        {&Var<"d">, 0.05},
        {&Var<"spread">, 0.15},
        {&Var<"amplitude">, 0},
        {&Var<"freq">, 1},
        {&Var<"timescale">, 0.05},
        {&Var<"bubble_spawn_chance">, 0.005},
        {&Var<"waterSurface">, kUnmade},
        {&Var<"srf_spring">, kUnmade},
        {&Var<"resizeSurface">, kUnmade},
        {&Var<"srf_mask">, kUnmade},
        {&Var<"srf_final">, kUnmade},
        {&Var<"srf_bubbles">, kUnmade},
        {&Var<"particle_sys">, kBackSystem},
    };
    for (const auto& [name, value] : settings) code.Set(*name, value);
    // This has to come before the warm-up, because SpawnBubble copies particle_sys into each
    // bubble. LavaStep also reads it to tell a front pool from the others.
    if (code.Call<"layer_get_name">(code.Get(BuiltinVar<"layer">)).Text() == kFrontLayer) {
        code.Set(Var<"particle_sys">, kFrontSystem);
    }

    // The pool starts with its bubbles where they would have risen to; those that reach the
    // surface meanwhile pop unseen.
    const double warmUp = std::floor(height * kWarmUpTicksPerPixel);
    for (double step = 0; step < warmUp; ++step) {
        SpawnBubble(code, true);
        // User event 2 is the bubbles' Other_12 handler, their normal step, so they fade in, rise
        // and get destroyed just as they would in play.
        lava::ForEachBubble(code, [](const Code& bubble) { bubble.Call<"event_user">(2); });
    }
    // Bubbles that survived the warm-up were spawned with burst off and would otherwise vanish at
    // the surface without particles.
    lava::ForEachBubble(code, [](const Code& bubble) { bubble.Set(Var<"burst">, true); });

    code.Set(Var<"light_sprite">, kGlowSprite);
    code.Set(Var<"light_color">, code.Call<"make_colour_rgb">(255, 235, 87));
    code.Set(Var<"light_alpha">, 0.7);
    // The glow follows the pool's stretch: an image_xscale of 20 gives a light scale of 2.
    code.Set(Var<"light_x_scale">, code.Get(BuiltinVar<"image_xscale">).Real() / kGlowScaleDivisor);
    code.Set(Var<"light_y_scale">, code.Get(BuiltinVar<"image_yscale">).Real() / kGlowScaleDivisor);
}

// The glow keeps the size Create gave it: no sprite animation, no pulse.
void LavaAnimate(const Code&) {}

void LavaStep(const Code& code) {
    SpawnBubble(code, false);
    // Pools on the front layer skip the lava ball collisions altogether.
    if (!Equal(code.Get(Var<"particle_sys">), Value(kFrontSystem))) {
        code.CallScript<"scr_handle_lava_collision_all">(kLavaBall);
    }
    lava::StepSprings(code);
}

void LavaCleanUp(const Code& code) {
    code.EventInherited();
    // Surfaces are not freed along with the instance, so each id held here must be released by
    // hand. GameMaker can also drop a surface by itself, hence the check before freeing.
    for (const VariableName* surface : {&Var<"srf_spring">, &Var<"waterSurface">, &Var<"resizeSurface">, &Var<"srf_mask">,
                                        &Var<"srf_final">, &Var<"srf_bubbles">}) {
        const Value id = code.Get(*surface);
        if (code.Call<"surface_exists">(id).Truth()) code.Call<"surface_free">(id);
    }
}

}  // namespace

GAME_OBJECT(obj_lava, GAME_HANDLER(PreCreate_0, LavaPreCreate), GAME_HANDLER(Create_0, LavaCreate),
            GAME_HANDLER(Other_11, LavaAnimate), GAME_HANDLER(Other_12, LavaStep), GAME_HANDLER(Draw_0, lava::DrawPool),
            GAME_HANDLER(CleanUp_0, LavaCleanUp));
