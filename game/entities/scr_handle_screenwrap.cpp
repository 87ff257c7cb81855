// Folds a mover that has left the camera zone back in from the opposite edge, the zone widened by
// a margin on every side, and starts its next gravity-gate path there so that the jump crosses no
// gate.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr double kMargin = 8;

// The position brought into the span [start - margin, start + size + margin).
Value Fold(const Script& s, const Value& position, const Value& start, const Value& size) {
    const double from = start.Real() - kMargin;
    return s.CallScript<"floormod">(position.Real() - from, size.Real() + 2 * kMargin).Real() + from;
}

Value scr_handle_screenwrap(const Script& s) {
    s.Set(BuiltinVar<"x">, Fold(s, s.Get(BuiltinVar<"x">), s.Get(Global<"campoint_x">), s.Get(Global<"campoint_width">)));
    s.Set(Var<"xprev">, s.Get(BuiltinVar<"x">));
    s.Set(BuiltinVar<"y">, Fold(s, s.Get(BuiltinVar<"y">), s.Get(Global<"campoint_y">), s.Get(Global<"campoint_height">)));
    s.Set(Var<"yprev">, s.Get(BuiltinVar<"y">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_screenwrap, GAME_FUNCTION(scr_handle_screenwrap));

}  // namespace
