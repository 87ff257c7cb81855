/*
 * Walks the caller along its velocity by asking the collision script at rounded positions, then
 * settles what is left of the motion. MoveWithCollision finds the first blocked step, goes back to
 * the one before it, and lets Mover slide along the surface and nudge past a corner. Mover caches
 * nothing: position and speed are read from the instance at each call, so a speed cleared midway
 * is seen by the tests after it.
 */
#include "player/MoveWithCollision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace {

double Sign(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

class Mover {
public:
    explicit Mover(const Code& code) : code_(code) {}

    double X() const { return code_.Get(BuiltinVar<"x">).Real(); }
    double Y() const { return code_.Get(BuiltinVar<"y">).Real(); }
    double Hsp() const { return code_.Get(Var<"hsp">).Real(); }
    double Vsp() const { return code_.Get(Var<"vsp">).Real(); }
    void MoveTo(double x, double y) const {
        code_.Set(BuiltinVar<"x">, x);
        code_.Set(BuiltinVar<"y">, y);
    }
    double Round(double value) const { return code_.Call<"round">(value).Real(); }
    bool Hit(double x, double y) const { return code_.CallScript<"scr_has_collision">(x, y).Truth(); }

    // Moves by `slide` pixels along one axis: in one jump when the end is free, else up to the
    // last free pixel before the first blocked one.
    void Slide(bool horizontal, double slide) const {
        const double x = X(), y = Y();
        const auto at = [&](double d) { return horizontal ? Hit(x + d, y) : Hit(x, y + d); };
        double moved = slide;
        if (at(slide)) {
            const double step = Sign(slide);
            moved = 0;
            // A slide of -5 whose third pixel is blocked ends at -2. Callers pass whole numbers,
            // so the loop reaches the blocked end itself at the latest.
            for (double j = 1; j <= std::fabs(slide); ++j) {
                if (at(step * j)) {
                    moved = (j - 1) * step;
                    break;
                }
            }
        }
        if (horizontal) {
            MoveTo(x + moved, y);
        } else {
            MoveTo(x, y + moved);
        }
    }

    // The nudge off a corner that the motion met only diagonally: a quarter turn of the motion's
    // direction away from the corner.
    void Nudge() const {
        const double hsp = Hsp(), vsp = Vsp();
        const double x = X(), y = Y(), sx = Sign(hsp), sy = Sign(vsp);
        // Past this test both speeds are nonzero: with one of them zero, the diagonal probe would
        // equal one of the straight ones.
        if (Hit(x + sx, y) || Hit(x, y + sy) || !Hit(x + sx, y + sy)) return;
        double direction = code_.Call<"point_direction">(0, 0, hsp, vsp).Real();
        if (Greater(hsp, 0)) {
            direction -= 90;
        } else if (Less(hsp, 0)) {
            direction += 90;
        } else {
            return;
        }
        const double radians = direction * std::numbers::pi / 180;
        // The step goes against the turned direction: moving right and down at (2, 2) is 315
        // degrees, turned to 225, which puts the player one pixel right and one up.
        MoveTo(Round(x - Sign(std::cos(radians))), Round(y - Sign(-std::sin(radians))));
    }

private:
    const Code& code_;
};

}  // namespace

void MoveWithCollision(const Code& code, BlockedSpeed blocked) {
    const Mover mover(code);
    const double hsp = mover.Hsp(), vsp = mover.Vsp();
    const double x0 = mover.X(), y0 = mover.Y();
    const double steps = std::ceil(std::max(std::fabs(hsp), std::fabs(vsp)));
    // A speed that is no finite number moves nothing rather than stepping forever.
    if (!std::isfinite(steps)) return;
    // A speed of (3.5, -2) gives 4 steps of 0.875 and -0.5. At rest both quotients are NaN, but
    // the loop makes no pass and the caller is merely rounded to whole pixels.
    const double sx = hsp / steps, sy = vsp / steps;
    double blockedStep = 0;
    for (double i = 1; i <= steps; ++i) {
        if (mover.Hit(mover.Round(x0 + sx * i), mover.Round(y0 + sy * i))) {
            blockedStep = i;
            break;
        }
    }
    if (blockedStep == 0) {
        mover.MoveTo(mover.Round(x0 + hsp), mover.Round(y0 + vsp));
        return;
    }
    mover.MoveTo(mover.Round(x0 + sx * (blockedStep - 1)), mover.Round(y0 + sy * (blockedStep - 1)));
    // Measured after rounding, so that the slides below make up the remainder: a `vsp` of 6 with 2
    // pixels already moved leaves a slide of 4.
    const double movedX = mover.X() - x0, movedY = mover.Y() - y0;

    if (mover.Hit(mover.X() + Sign(mover.Hsp()), mover.Y())) {
        code.Set(Var<"xacc">, 0);
        if (blocked == BlockedSpeed::Stop) code.Set(Var<"hsp">, 0);
        mover.Slide(false, mover.Round(mover.Vsp() - movedY));
    }
    if (mover.Hit(mover.X(), mover.Y() + Sign(mover.Vsp()))) {
        code.Set(Var<"yacc">, 0);
        if (blocked == BlockedSpeed::Stop) code.Set(Var<"vsp">, 0);
        mover.Slide(true, mover.Round(mover.Hsp() - movedX));
    }
    mover.Nudge();
}

}  // namespace game
