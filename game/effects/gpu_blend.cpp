// Sets the blend mode of the drawing that follows. Mode 0 is the game's normal blending: colour
// by source alpha over the inverse, alpha added over the inverse source alpha, so that drawing
// into a transparent surface keeps the alpha it should.
#include "common/GameCode.h"

namespace {

using namespace game;

// The device's blend factors.
enum BlendFactor { kOne = 2, kSourceAlpha = 5, kInverseSourceAlpha = 6 };

Value gpu_blend(const Script& s) {
    if (Equal(s.Arg(0), Value(0))) {
        s.Call<"gpu_set_blendmode_ext_sepalpha">(kSourceAlpha, kInverseSourceAlpha, kOne, kInverseSourceAlpha);
    }
    return Value();
}

GAME_SCRIPT_ASSET(gpu_blend, GAME_FUNCTION(gpu_blend));

}  // namespace
