// Draws every shockwave as its ring, scaled, in its colour with full blue, fading with the life it
// has left.
#include "common/GameCode.h"
#include "effects/ShockwaveRecords.h"

namespace {

using namespace game;

constexpr int kRing = 595;
constexpr double kChannel = 255;

Value scr_shockwave_draw(const Script& s) {
    const Value list = ShockwaveList(s);
    for (int i = 0; i < int(s.Call<"ds_list_size">(list).Real()); ++i) {
        const Value r = s.Call<"ds_list_find_value">(list, i);
        const Value colour = s.Call<"make_colour_rgb">(s.Call<"floor">(r.At(kShockwaveRed).Real() * kChannel),
                                                      s.Call<"floor">(r.At(kShockwaveGreen).Real() * kChannel), kChannel);
        const double alpha = r.At(kShockwaveLife).Real() / r.At(kShockwaveStartLife).Real() * r.At(kShockwaveAlpha).Real();
        s.Call<"draw_sprite_ext">(kRing, r.At(kShockwaveFrame), r.At(kShockwaveX), r.At(kShockwaveY), r.At(kShockwaveScale),
                                  r.At(kShockwaveScale), 0, colour, alpha);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_shockwave_draw, GAME_FUNCTION(scr_shockwave_draw));

}  // namespace
