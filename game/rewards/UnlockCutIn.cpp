/*
 * Pins an instance to the player and counts its life: Create must run first, as it stores the
 * offset, timer and durations that Tick reads to move, shrink and finally destroy it.
 */
#include "rewards/UnlockCutIn.h"

namespace game {

namespace {

constexpr int kPlayer = 290;
constexpr double kAbovePlayer = -20, kDuration = 90, kShrinkTicks = 10, kShrinkStep = 0.1;

// True when there is a player to follow.
bool FollowPlayer(const Code& code) {
    if (!code.Call<"instance_exists">(kPlayer).Truth()) return false;
    code.Set(BuiltinVar<"x">, code.GetOn(Value(kPlayer), BuiltinVar<"x">));
    code.Set(BuiltinVar<"y">, code.GetOn(Value(kPlayer), BuiltinVar<"y">).Real() + code.Get(Var<"_y_offset">).Real());
    return true;
}

}  // namespace

void UnlockCutIn_Create(const Code& code) {
    // Must precede FollowPlayer, which adds it to the player's y.
    code.Set(Var<"_y_offset">, kAbovePlayer);
    FollowPlayer(code);
    code.Set(Var<"timer">, 0);
    code.Set(Var<"scale_down_duration">, kShrinkTicks);
    code.Set(Var<"duration">, kDuration);
}

void UnlockCutIn_Tick(const Code& code) {
    // There is no return here, so the timer steps below still run on this tick.
    if (!FollowPlayer(code)) code.Call<"instance_destroy">();
    const double timer = code.Get(Var<"timer">).Real() + 1;
    code.Set(Var<"timer">, timer);
    const double duration = code.Get(Var<"duration">).Real();
    // With 90 and 10, shrinking starts at timer 81 and the destroy below comes at 91.
    if (Greater(timer, duration - code.Get(Var<"scale_down_duration">).Real())) {
        const Value scale = code.CallScript<"Approach">(code.Get(BuiltinVar<"image_xscale">), 0, kShrinkStep);
        code.Set(BuiltinVar<"image_xscale">, scale);
        code.Set(BuiltinVar<"image_yscale">, scale);
    }
    if (Greater(timer, duration)) code.Call<"instance_destroy">();
}

}  // namespace game
