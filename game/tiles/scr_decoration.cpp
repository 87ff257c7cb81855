// Replaces each decoration marker of the room by a row of small pieces along its bottom edge, 8
// pixels apart with a random nudge to the right, and removes the marker.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kMarker = 337, kPiece = 202;
constexpr double kStep = 8, kJitter = 16, kBelowMarker = 2;

Value scr_decoration(const Script& s) {
    s.With(Value(kMarker), [](const Code& marker) {
        for (double x = marker.Get(BuiltinVar<"bbox_left">).Real() + kStep;
             Less(x, marker.Get(BuiltinVar<"bbox_right">).Real() - kStep); x += kStep) {
            const double jitter = marker.Call<"irandom">(kJitter).Real();
            marker.Call<"instance_create_layer">(x + jitter, marker.Get(BuiltinVar<"bbox_bottom">).Real() + kBelowMarker,
                                                 marker.Get(BuiltinVar<"layer">), kPiece);
        }
        marker.Call<"instance_destroy">();
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_decoration, GAME_FUNCTION(scr_decoration));

}  // namespace
