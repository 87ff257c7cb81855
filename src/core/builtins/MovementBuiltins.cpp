/*
 * Carries out the builtins that move the calling instance or change its motion. Most turn self
 * into an instance, read their arguments and hand over to a method of that instance.
 * MoveAndCollide and MoveRandom hold the real logic: both test a candidate place first and call
 * SetPosition only when it is free. When self is not an instance, some builtins report an error
 * and others quietly do nothing, depending on whether they go through CallerOrReport.
 */
#include "core/builtins/CollisionBuiltins.h"

#include "core/builtins/TargetResolution.h"
#include "core/collision/CollisionQueries.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "functions/BuiltinResults.h"
#include "functions/Random.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Double.h"
#include "runtime/values/MathEpsilon.h"
#include "runtime/values/Value.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Used by the snap, contact, outside and bounce builtins. Those that call Target_AsInstance
// directly stay silent instead, so swapping one for the other changes what a script sees.
CInstance* CallerOrReport(TVObjectBase* self) {
    CInstance* caller = Target_AsInstance(self);
    if (!caller) Error_Report("current self is not an instance");
    return caller;
}

// A value rounded to the nearest whole number (ties to even), as an int32; 0 for NaN, clamped
// beyond the int32 range.
int32_t RoundToInt(double value) {
    // NaN has to go first: the clamp would pass it through, and converting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    // Clamping comes before the cast because converting a double outside the int32 range is
    // undefined. With ties to even, 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::clamp(std::nearbyint(value), double(INT32_MIN), double(INT32_MAX)));
}

// The optional arguments of move_and_collide: present unless missing or undefined.
bool Given(int argc, const RValue* args, int index) {
    // The count is tested first, so an argument that was not passed is never read. Passing
    // undefined lets a script skip one argument and still give a later one.
    return argc > index && Value_Kind(&args[index]) != VALUE_UNDEFINED;
}

// A stepwise move that slides along what it meets; the instances met, each once, in the order met.
void MoveAndCollide(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    CInstance* caller = Target_AsInstance(self);
    if (!caller) {
        Error_Report("Error:: move_and_collide::current self is not an instance");
        return;
    }
    std::vector<int32_t> hits;
    const float dx = Value_GetArgFloat(args, 0), dy = Value_GetArgFloat(args, 1);
    int32_t target = Target_Resolve(self, other, Value_GetArgInt32(args, 2));
    // Four iterations unless the script says otherwise.
    const int32_t iterations = argc >= 4 && Given(argc, args, 3) ? Value_GetArgInt32(args, 3) : 4;
    // A negative maximum means no limit on that axis, while 0 pins the axis to its starting
    // coordinate.
    float offsetX = 0, offsetY = 0, maxX = -1, maxY = -1;
    // Offsets, like the maxima below, are looked at only when argc covers the whole pair; either
    // one may still be undefined and keep its default.
    if (argc >= 6) {
        if (Given(argc, args, 4)) offsetX = Value_GetArgFloat(args, 4);
        if (Given(argc, args, 5)) offsetY = Value_GetArgFloat(args, 5);
    }
    if (argc >= 8) {
        if (Given(argc, args, 6)) maxX = Value_GetArgFloat(args, 6);
        if (Given(argc, args, 7)) maxY = Value_GetArgFloat(args, 7);
    }
    // The maxima are measured from this starting place, not from where the caller has got to.
    const float x0 = caller->x, y0 = caller->y;
    const double epsilon = Math_GetEpsilon();
    // Nothing moves without a target, when the caller already overlaps the target at the start,
    // for a negligible distance, or without iterations. The last two tests also keep the divisions
    // below away from zero.
    const bool moves = target != TARGET_NOONE && !Command_InstancePlace(caller, x0, y0, target, nullptr) &&
                       !(std::fabs(dx) < epsilon && std::fabs(dy) < epsilon) && iterations > 0;
    if (moves) {
        const bool slide = offsetX != 0 || offsetY != 0;
        // The slide direction is scaled to length 1, and the division is done only when an offset
        // was given.
        const float offsetLength = std::sqrt(offsetX * offsetX + offsetY * offsetY);
        const float nx = slide ? offsetX / offsetLength : 0, ny = slide ? offsetY / offsetLength : 0;
        // For dx 3, dy 4 and four iterations, the remaining distance is 5, the direction (0.6,
        // 0.8) and the step 1.25.
        float remaining = std::sqrt(dx * dx + dy * dy);
        const float ux = dx / remaining, uy = dy / remaining;
        const float step = remaining / float(iterations);
        // Tries the candidate, clamped to the maxima in force: moves there when free, else notes
        // what is in the way.
        auto tryMove = [&](float cx, float cy) {
            // With x0 at 10 and a maximum of 4, cx is held between 6 and 14.
            if (maxX >= 0) cx = std::clamp(cx, x0 - maxX, x0 + maxX);
            if (maxY >= 0) cy = std::clamp(cy, y0 - maxY, y0 + maxY);
            CInstance* hit = Command_InstancePlace(caller, cx, cy, target, nullptr);
            if (!hit) {
                caller->SetPosition(cx, cy);
                return true;
            }
            // Sliding often meets the same instance again, so an id is added only when it is not
            // in the list yet.
            if (std::find(hits.begin(), hits.end(), hit->id) == hits.end()) hits.push_back(hit->id);
            return false;
        };
        // Slides keep half their length forward: k is the cosine of 45 degrees.
        constexpr float k = 0.70710677f;
        for (int32_t i = 0; i < iterations; ++i) {
            float s = step;
            // The last step is cut to what is left. Slides can use up more than one step's worth,
            // so the distance may run out before the iterations do.
            if (step > remaining) {
                if (remaining <= 0) break;
                s = remaining;
            }
            if (tryMove(caller->x + s * ux, caller->y + s * uy)) {
                remaining -= s;
                continue;
            }
            bool moved = false;
            // Each further j leans the slide more to the side. The number of tries shrinks with
            // the iterations left: with four in all, the first allows j up to 4, the last only 1.
            for (int32_t j = 1; j <= iterations - i && !moved; ++j) {
                const float fj = float(j), ks = k * s;
                if (slide) {
                    moved = tryMove(caller->x + ks * (ux + fj * nx), caller->y + ks * (uy + fj * ny));
                } else {
                    // Without a given direction both perpendiculars are tried, and the first free
                    // one wins. For a move along +x with s 4 and j 1, that is about (+2.83, -2.83)
                    // first, then (+2.83, +2.83).
                    moved = tryMove(caller->x + ks * (ux + fj * uy), caller->y + ks * (uy - fj * ux)) ||
                            tryMove(caller->x + ks * (ux - fj * uy), caller->y + ks * (uy + fj * ux));
                }
                // A wider slide costs more of the distance: j 2 with s 1.25 takes off 2.5.
                if (moved) remaining -= fj * s;
            }
            // The caller has not moved, so another iteration would only try some of the same
            // places again.
            if (!moved) break;
        }
    }
    // The array is made even when nothing was hit, so a script with a valid caller gets one in
    // every case.
    RValue* items = Result_NewArray(result, int32_t(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i) Value_SetInstanceRef(&items[i], hits[i]);
}

// A place drawn at random within the room, the box kept inside it, snapped, and taken when free;
// up to 100 draws. An empty range draws below zero, which gives its start.
void MoveRandom(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CInstance* caller = Target_AsInstance(self);
    if (!Run_Room || !caller) return;
    const int32_t hsnap = Value_GetArgInt32(args, 0), vsnap = Value_GetArgInt32(args, 1);
    const double width = Run_Room->width, height = Run_Room->height;
    int64_t xmin = 0, xmax = Run_Room->width, ymin = 0, ymax = Run_Room->height;
    // Without a sprite or mask there is no box to keep inside, and the origin may fall anywhere in
    // the room.
    if (Sprite_Get(caller->spriteIndex) || Sprite_Get(caller->maskIndex)) {
        caller->UpdateBoundingBox(true);
        // The limits apply to the origin, not to the box. With x 100, box edges at 84 and 116 and
        // a room 640 wide, the origin ranges from 16 to 624.
        xmin = RoundToInt(double(caller->x) - caller->bboxLeft);
        xmax = RoundToInt(width + caller->x - caller->bboxRight);
        ymin = RoundToInt(double(caller->y) - caller->bboxTop);
        ymax = RoundToInt(height + caller->y - caller->bboxBottom);
    }
    auto draw = [](int64_t low, int64_t high, int32_t snap) {
        // The difference is taken in 64 bits so that it cannot overflow, then clamped to fit the
        // int32 parameter.
        const int64_t span = std::clamp<int64_t>(high - low, -INT32_MAX, INT32_MAX);
        double value = double(low + int64_t(int32_t(Random_IntBelow(int32_t(span)))));
        // Snapping rounds down: with a snap of 32, a draw of 70 becomes 64. A snap of 0 or less
        // leaves the draw as it is.
        if (snap > 0) value = std::floor(value / snap) * snap;
        return float(value);
    };
    constexpr int kAttempts = 100;
    // When no attempt finds a free place, the caller stays where it was.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // x is drawn before y; swapping them would change the place that a given random sequence
        // leads to.
        const float x = draw(xmin, xmax, hsnap);
        const float y = draw(ymin, ymax, vsnap);
        if (caller->PlaceFree(x, y)) {
            caller->SetPosition(x, y);
            return;
        }
    }
}

void MoveSnap(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    if (CInstance* caller = CallerOrReport(self)) caller->MoveSnap(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1));
}

// Whether the coordinate lies within a thousandth of a multiple of the snap.
bool Snapped(double value, double snap) {
    // A snap of 0 or less accepts any coordinate and avoids the division. With a snap of 32,
    // 63.9995 lies 0.0005 from 64 and counts, while 63 does not.
    return snap <= 0 || std::fabs(value - double(Double_TruncToInt32(std::nearbyint(value / snap))) * snap) < 0.001;
}

void PlaceSnapped(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    const CInstance* caller = Target_AsInstance(self);
    // The caller is tested first, so the coordinates are read only from a real instance; otherwise
    // the answer is 0.
    const bool snapped = caller && Snapped(caller->x, Value_GetArgReal(args, 0)) && Snapped(caller->y, Value_GetArgReal(args, 1));
    Value_SetReal(&result, snapped ? 1 : 0);
}

void MoveWrap(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CInstance* caller = Target_AsInstance(self);
    if (!Run_Room || !caller) return;
    const float margin = Value_GetArgFloat(args, 2);
    // Leaving on one side enters on the other, margin included. With size 640 and margin 10, -11
    // becomes 649 and 651 becomes -9, while exactly -10 stays.
    auto wrap = [margin](float value, float size) {
        if (value < -margin) value += size + 2 * margin;
        if (value > size + margin) value -= size + 2 * margin;
        return value;
    };
    if (Value_GetArgBool(args, 0)) caller->SetPosition(wrap(caller->x, float(Run_Room->width)), caller->y);
    // This reads x again after the horizontal wrap, so a caller leaving through a corner is
    // wrapped on both axes.
    if (Value_GetArgBool(args, 1)) caller->SetPosition(caller->x, wrap(caller->y, float(Run_Room->height)));
}

void MoveTowardsPoint(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    if (CInstance* caller = Target_AsInstance(self))
        caller->MoveTowardsPoint(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2));
}

// kAll is what separates the _all builtin from the _solid one; the same holds for the two
// templates below.
template <bool kAll>
void MoveContact(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    if (CInstance* caller = CallerOrReport(self)) caller->MoveContact(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), kAll);
}

template <bool kAll>
void MoveOutside(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    if (CInstance* caller = CallerOrReport(self)) caller->MoveOutside(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), kAll);
}

template <bool kAll>
void MoveBounce(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    // Argument 0 is a flag here, unlike the two numbers of the contact and outside builtins.
    if (CInstance* caller = CallerOrReport(self)) caller->MoveBounce(Value_GetArgBool(args, 0), kAll);
}

void MotionSet(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    if (CInstance* caller = Target_AsInstance(self)) {
        // Both go through setters, not plain field writes, with the direction first.
        caller->SetDirection(Value_GetArgFloat(args, 0));
        caller->SetSpeed(Value_GetArgFloat(args, 1));
    }
}

void MotionAdd(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    // Adds to the current motion, where motion_set replaces it.
    if (CInstance* caller = Target_AsInstance(self)) caller->AddMotion(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1));
}

// Each _solid and _all pair names one template with kAll false and true, so a change to the
// template affects both.
constexpr BuiltinFunctionRecord kMovementBuiltins[] = {
    {"move_random", MoveRandom, 2},
    {"place_snapped", PlaceSnapped, 2},
    {"move_snap", MoveSnap, 2},
    {"move_towards_point", MoveTowardsPoint, 3},
    {"move_contact_solid", MoveContact<false>, 2},
    {"move_contact_all", MoveContact<true>, 2},
    {"move_outside_solid", MoveOutside<false>, 2},
    {"move_outside_all", MoveOutside<true>, 2},
    {"move_and_collide", MoveAndCollide, 5},
    {"move_bounce_solid", MoveBounce<false>, 1},
    {"move_bounce_all", MoveBounce<true>, 1},
    {"move_wrap", MoveWrap, 3},
    {"motion_set", MotionSet, 2},
    {"motion_add", MotionAdd, 2},
};

}  // namespace

// Points at the table above without copying it.
const std::span<const BuiltinFunctionRecord> Game_MovementBuiltins{kMovementBuiltins};
