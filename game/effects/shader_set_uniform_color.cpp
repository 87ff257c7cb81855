// Hands a colour to a uniform of the current shader as three floats of 0 to 1, red first.
#include "common/GameCode.h"
#include "runtime/values/Conversions.h"

#include <cstdint>

namespace {

using namespace game;

constexpr double kChannelScale = 1.0 / 255;

Value shader_set_uniform_color(const Script& s) {
    const Value given = s.Arg(1);
    const int64_t colour = Value_ToInt64(given.raw());
    const auto channel = [colour](int shift) { return double((colour >> shift) & 255) * kChannelScale; };
    s.Call<"shader_set_uniform_f">(s.Arg(0), channel(0), channel(8), channel(16));
    return Value();
}

GAME_SCRIPT_ASSET(shader_set_uniform_color, GAME_FUNCTION(shader_set_uniform_color));

}  // namespace
