// A lava pool's picture: its flat body is drawn into a work surface with a margin, bent along all
// four edges by the springs through the wave shader, with the bubbles that stick out of the body
// as bulges of its surface, and the bubbles inside it drawn at the window's resolution through a
// mask of the waved body.
#include "entities/LavaPool.h"

#include <cmath>
#include <vector>

namespace {

using namespace game;

constexpr int kWaveShader = 2, kMaskShader = 20;
constexpr int kBlobSprite = 157;
constexpr int kBlack = 0, kWhite = 16777215;
constexpr int kLightView = 1, kPlayfieldView = 3;
constexpr int kSpringColumns = 1000, kSpringRows = 4;
constexpr double kSpringRest = 128, kSpringFraction = 256;
// Game time in microseconds to the wave shader's time, 2.5 a second.
constexpr double kTimeScale = 0.0000025;
constexpr int kReplace = 2, kDiscard = 1, kPremultiplied = 1;

// The surface in the field, made at the size when it does not exist.
Value Surface(const Code& pool, const VariableName& field, double width, double height) {
    if (!pool.Call<"surface_exists">(pool.Get(field)).Truth()) pool.Set(field, pool.Call<"surface_create">(width, height));
    return pool.Get(field);
}

// A window-sized surface is made again when the window's size has changed since it was made, so
// that it still covers the window after a change of scale.
Value WindowSurface(const Code& pool, const VariableName& field) {
    const double width = pool.Get(Global<"window_width">).Real(), height = pool.Get(Global<"window_height">).Real();
    const Value surface = pool.Get(field);
    if (pool.Call<"surface_exists">(surface).Truth() &&
        (!Equal(pool.Call<"surface_get_width">(surface).Real(), width) ||
         !Equal(pool.Call<"surface_get_height">(surface).Real(), height))) {
        pool.Call<"surface_free">(surface);
    }
    return Surface(pool, field, width, height);
}

void Target(const Code& pool, const Value& surface) {
    pool.Call<"surface_set_target">(surface);
    pool.Call<"draw_clear_alpha">(kBlack, 0);
}

// Back to the blending in force when the event began, kept for the next restore.
void RestoreState(const Code& pool) {
    pool.Call<"gpu_pop_state">();
    pool.Call<"gpu_push_state">();
}

void ReplacingBlend(const Code& pool) {
    RestoreState(pool);
    pool.Call<"gpu_set_blendmode_ext">(kReplace, kDiscard);
}

// Each spring is one pixel: its displacement plus 128, whole pixels in red and 256ths in green.
void WriteSprings(const Code& pool, const Value& surface) {
    pool.Call<"surface_set_target">(surface);
    pool.Call<"draw_clear_alpha">(pool.Call<"make_colour_rgb">(kSpringRest, 0, 0), 0);
    for (int row = 0; row < kSpringRows; ++row) {
        const std::vector<double> springs = lava::ReadChainArray(pool, *lava::kChains[row].displacement);
        for (size_t i = 0; i < springs.size() && i < size_t(kSpringColumns); ++i) {
            const double v = springs[i] + kSpringRest;
            const double whole = std::floor(v);
            const Value colour = pool.Call<"make_colour_rgb">(whole, std::floor((v - whole) * kSpringFraction), 0);
            // A one-pixel rectangle: a point primitive does not reach a surface on every device.
            pool.Call<"draw_rectangle_colour">(double(i), row, double(i), row, colour, colour, colour, colour, false);
        }
    }
    pool.Call<"surface_reset_target">();
}

void SetWaveUniform(const Code& pool, const GlobalName& handle, const Value& value) {
    pool.Call<"shader_set_uniform_f">(pool.Get(handle), value);
}

// The body surface bent by the springs into the current target.
void WavePass(const Code& pool, const Value& body, const Value& springs, double time) {
    pool.Call<"shader_set">(kWaveShader);
    SetWaveUniform(pool, Global<"u_pixelH_Wave">, pool.Get(Var<"pH">));
    SetWaveUniform(pool, Global<"u_pixelW_Wave">, pool.Get(Var<"pW">));
    SetWaveUniform(pool, Global<"u_springCount">, pool.Get(Var<"springCount">));
    SetWaveUniform(pool, Global<"u_springCount_v">, pool.Get(Var<"springCount_v">));
    pool.Call<"texture_set_stage">(pool.Call<"shader_get_sampler_index">(kWaveShader, "u_springs"),
                                   pool.Call<"surface_get_texture">(springs));
    SetWaveUniform(pool, Global<"u_time">, time);
    pool.Call<"draw_surface">(body, 0, 0);
    pool.Call<"shader_reset">();
}

void DrawPlayfield(const Code& pool) {
    const double b = pool.Get(Var<"transparencyBufferHeight">).Real();
    const double w = pool.Get(BuiltinVar<"sprite_width">).Real(), h = pool.Get(BuiltinVar<"sprite_height">).Real();
    const double x0 = pool.Get(BuiltinVar<"bbox_left">).Real(), y0 = pool.Get(BuiltinVar<"bbox_top">).Real();
    const double camX = pool.Get(Global<"cam_x_corner">).Real(), camY = pool.Get(Global<"cam_y_corner">).Real();
    const double scale = pool.Get(Global<"scale">).Real();

    pool.Call<"gpu_push_state">();
    const Value body = Surface(pool, Var<"waterSurface">, w + 2 * b, h + 2 * b);
    Target(pool, body);
    ReplacingBlend(pool);
    pool.CallScript<"scr_create_lava_surface_content">();
    pool.Call<"surface_reset_target">();
    const Value bodyTexture = pool.Call<"surface_get_texture">(body);
    pool.Set(Var<"pW">, pool.Call<"texture_get_texel_width">(bodyTexture));
    pool.Set(Var<"pH">, pool.Call<"texture_get_texel_height">(bodyTexture));

    const Value springs = Surface(pool, Var<"srf_spring">, kSpringColumns, kSpringRows);
    WriteSprings(pool, springs);
    const double time = pool.Get(Global<"game_tick_micro">).Real() * kTimeScale;

    const Value waved = Surface(pool, Var<"resizeSurface">, w + 2 * b, h + 2 * b);
    Target(pool, waved);
    WavePass(pool, body, springs, time);
    pool.Call<"surface_reset_target">();
    RestoreState(pool);

    // The waved body without bubbles, where it lies in the window: the bubbles' mask.
    const double sx = x0 - b, sy = y0 - b;
    const Value mask = WindowSurface(pool, Var<"srf_mask">);
    Target(pool, mask);
    pool.Call<"draw_surface_ext">(waved, (sx - camX) * scale, (sy - camY) * scale, scale, scale, 0, kWhite, 1);
    pool.Call<"surface_reset_target">();

    // Blobs under the body: the parts that stick out stay as bulges.
    Target(pool, body);
    ReplacingBlend(pool);
    const Value blobColour = pool.Call<"make_colour_rgb">(255, 155, 49);
    lava::ForEachBubble(pool, [&](const Code& bubble) {
        pool.Call<"draw_sprite_ext">(kBlobSprite, bubble.Get(BuiltinVar<"image_index">),
                                     bubble.Get(BuiltinVar<"x">).Real() - x0 + b, bubble.Get(BuiltinVar<"y">).Real() - y0 + b,
                                     bubble.Get(BuiltinVar<"image_xscale">), bubble.Get(BuiltinVar<"image_yscale">),
                                     bubble.Get(BuiltinVar<"image_angle">), blobColour, bubble.Get(BuiltinVar<"image_alpha">));
    });
    pool.CallScript<"scr_create_lava_surface_content">();
    pool.Call<"surface_reset_target">();

    Target(pool, waved);
    WavePass(pool, body, springs, time);
    pool.Call<"surface_reset_target">();
    RestoreState(pool);
    pool.Call<"draw_surface">(waved, sx, sy);

    // The bubbles at the window's resolution, then cut to the waved body.
    const Value bubbles = WindowSurface(pool, Var<"srf_bubbles">);
    Target(pool, bubbles);
    pool.CallScript<"gpu_blend">(kPremultiplied);
    const Value bubbleColour = pool.Call<"make_colour_rgb">(245, 90, 18);
    lava::ForEachBubble(pool, [&](const Code& bubble) {
        pool.Call<"draw_sprite_ext">(
            bubble.Get(BuiltinVar<"sprite_index">), bubble.Get(BuiltinVar<"image_index">),
            (bubble.Get(BuiltinVar<"x">).Real() - camX) * scale, (bubble.Get(BuiltinVar<"y">).Real() - camY) * scale,
            bubble.Get(BuiltinVar<"image_xscale">).Real() * scale, bubble.Get(BuiltinVar<"image_yscale">).Real() * scale,
            bubble.Get(BuiltinVar<"image_angle">), bubbleColour, bubble.Get(BuiltinVar<"image_alpha">));
    });
    pool.Call<"surface_reset_target">();

    const Value masked = WindowSurface(pool, Var<"srf_final">);
    Target(pool, masked);
    pool.CallScript<"gpu_blend">(kPremultiplied);
    pool.Call<"shader_set">(kMaskShader);
    pool.Call<"texture_set_stage">(pool.Call<"shader_get_sampler_index">(kMaskShader, "u_mask"),
                                   pool.Call<"surface_get_texture">(mask));
    pool.Call<"draw_surface">(bubbles, 0, 0);
    pool.Call<"shader_reset">();
    pool.Call<"surface_reset_target">();
    pool.Call<"gpu_pop_state">();
    pool.Call<"draw_surface_ext">(masked, camX, camY, 1 / scale, 1 / scale, 0, kWhite, 1);
}

}  // namespace

namespace game::lava {

void DrawPool(const Code& pool) {
    const Value view = pool.Get(BuiltinVar<"view_current">);
    if (Equal(view, Value(kPlayfieldView))) {
        DrawPlayfield(pool);
    } else if (Equal(view, Value(kLightView))) {
        pool.EventInherited();
    }
}

}  // namespace game::lava
