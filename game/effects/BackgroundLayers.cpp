/*
 * Draws a list of tiled sprites, working out each one's place and frame afresh from the global
 * tick and camera position, so no scroll state is kept between calls.
 */
#include "effects/BackgroundLayers.h"

#include <cmath>

namespace game {

namespace {

// These are indexes into an entry's array, so their order must match the entries.
enum Field { kSprite, kXScale, kYScale, kParallaxX, kParallaxY, kOffsetX, kOffsetY, kDriftX, kFrameSpeed };
constexpr int kWhite = 16777215;

}  // namespace

void BackgroundLayers_Draw(const Code& code, const VariableName& list) {
    const double tick = code.Get(Global<"level_tick">).Real();
    const double cameraX = code.Get(Global<"cam_x_bg">).Real();
    const double cameraY = code.Get(Global<"cam_y_bg">).Real();
    // The list's length is asked again before each entry.
    for (int i = 0; i < code.Call<"array_length">(code.Get(list)).Real(); ++i) {
        const Value entry = code.Get(list).At(i);
        const Value sprite = entry.At(kSprite);
        const double frames = code.Call<"sprite_get_number">(sprite).Real();
        // The remainder loops the animation: tick 50 at speed 0.25 gives 12.5, which with 8 frames
        // is 4.5.
        const double frame = frames == 1 ? 0 : std::fmod(tick * entry.At(kFrameSpeed).Real(), frames);
        const double x = (cameraX * entry.At(kParallaxX).Real() + entry.At(kOffsetX).Real()) +
                         tick * entry.At(kDriftX).Real();
        const double y = cameraY * entry.At(kParallaxY).Real() + entry.At(kOffsetY).Real();
        code.Call<"draw_sprite_tiled_ext">(sprite, frame, x, y, entry.At(kXScale), entry.At(kYScale), kWhite, 1);
    }
}

}  // namespace game
