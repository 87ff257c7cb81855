// Switches among the game's four blend modes, so that draw events name a mode rather than pass
// factors. Mode 0 is the normal blending whose alpha channel accumulates coverage, so that a
// surface drawn this way keeps a usable alpha; 1 draws premultiplied colours; 2 adds; 3 multiplies
// doubled (2 x source x destination). Any other value changes nothing.
#include "common/GameCode.h"

#include <array>

namespace {

using namespace game;

// The device's blend factors.
enum BlendFactor {
    kOne = 2,
    kSourceColour = 3,
    kSourceAlpha = 5,
    kInverseSourceAlpha = 6,
    kDestinationColour = 9,
};

// A mode's colour factors, and its alpha factors when they differ (separate alpha on); with the
// same pair for both channels separate alpha goes off.
struct Mode {
    std::array<int, 4> factors;
    bool separateAlpha;
};

constexpr Mode kModes[] = {
    {{kSourceAlpha, kInverseSourceAlpha, kOne, kInverseSourceAlpha}, true},
    {{kOne, kInverseSourceAlpha}, false},
    {{kSourceAlpha, kOne, kOne, kOne}, true},
    {{kDestinationColour, kSourceColour}, false},
};

Value gpu_blend(const Script& s) {
    const Value mode = s.Arg(0);
    for (int i = 0; i < int(std::size(kModes)); ++i) {
        if (!Equal(mode, Value(i))) continue;
        const std::array<int, 4>& f = kModes[i].factors;
        if (kModes[i].separateAlpha) {
            s.Call<"gpu_set_blendmode_ext_sepalpha">(f[0], f[1], f[2], f[3]);
        } else {
            s.Call<"gpu_set_blendmode_ext">(f[0], f[1]);
        }
        break;
    }
    return Value();
}

GAME_SCRIPT_ASSET(gpu_blend, GAME_FUNCTION(gpu_blend));

}  // namespace
