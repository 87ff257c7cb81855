/*
 * Starts and advances glides whose progress lives in the instance's own localpos and localspeed,
 * so both must be set before GlideStep runs.
 */
#include "gui/Glide.h"

#include <algorithm>
#include <cmath>

namespace game::gui {

// Speed 2 over distance 40 gives 0.05, so 20 steps.
double GlideSpeed(double speed, double distance) { return Equal(distance, 0) ? 0 : speed / distance; }

double GlideStep(const Code& code) {
    // Capped at 1, because past it the curve would overshoot the target.
    const double progress = std::min(1.0, code.Get(Var<"localpos">).Real() + code.Get(Var<"localspeed">).Real());
    code.Set(Var<"localpos">, progress);
    return code.CallScript<"tween_cubic_out_simple">(progress).Real();
}

void GlideDescription(const Code& code, const VariableName& target, bool instant) {
    code.With(code.Get(Var<"text_description">), [&](const Code& text) {
        const Value from = text.Get(Var<"x_text">);
        const Value to = text.Get(target);
        text.Set(Var<"old_target_x">, from);
        text.Set(Var<"target_x">, to);
        if (instant) {
            text.Set(Var<"x_text">, to);
            return;
        }
        text.Set(Var<"localpos">, 0);
        // The unsigned distance makes progress rise for leftward moves too.
        text.Set(Var<"localspeed">, GlideSpeed(text.Get(Var<"_speed">).Real(), std::fabs(to.Real() - from.Real())));
    });
}

}  // namespace game::gui
