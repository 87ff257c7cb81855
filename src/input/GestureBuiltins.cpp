/*
 * Lets scripts read and write the shared g_GestureSettings through one setter and one getter for
 * each setting in the table. The templates take the setting as a pointer to member, so one body
 * yields a separate plain function per field, which is what the table stores. A value goes
 * straight from the script's argument into the shared settings, where the gesture recognisers read
 * it at their next check, even for a gesture already under way.
 */
#include "input/GestureBuiltins.h"

#include "input/GestureSettings.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/Double.h"
#include "runtime/values/Value.h"

namespace {

constexpr double kMicroseconds = 1000000.0;

// A setting as scripts see it: times in seconds (stored as whole microseconds), the rest as is.
template <int64_t GestureSettings::*Setting>
void SetTime(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Seconds become microseconds here: 0.25 is stored as 250000, and GetTime gives 0.25 back. The
    // result value is left untouched, as in the other setters.
    g_GestureSettings.*Setting = Double_TruncToInt64(Value_GetArgReal(args, 0) * kMicroseconds);
}
template <int64_t GestureSettings::*Setting>
void GetTime(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, double(g_GestureSettings.*Setting) / kMicroseconds);
}
template <float GestureSettings::*Setting>
void SetFloat(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The argument is narrowed to float, so 0.1 reads back as about 0.100000001.
    g_GestureSettings.*Setting = float(Value_GetArgReal(args, 0));
}
template <float GestureSettings::*Setting>
void GetFloat(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, double(g_GestureSettings.*Setting));
}
void SetTapCount(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // A switch, not a number of taps: the argument is read as a boolean and the getter answers 1
    // or 0.
    g_GestureSettings.tapCount = Value_GetArgBool(args, 0);
}
void GetTapCount(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, g_GestureSettings.tapCount ? 1 : 0);
}

using S = GestureSettings;
// The last field is the argument count and has to match the body: setters read args[0], getters
// read none.
constexpr BuiltinFunctionRecord kGestureBuiltins[] = {
    {"gesture_drag_time", SetTime<&S::dragTime>, 1},
    {"gesture_get_drag_time", GetTime<&S::dragTime>, 0},
    {"gesture_drag_distance", SetFloat<&S::dragDistance>, 1},
    {"gesture_get_drag_distance", GetFloat<&S::dragDistance>, 0},
    {"gesture_flick_speed", SetFloat<&S::flickSpeed>, 1},
    {"gesture_get_flick_speed", GetFloat<&S::flickSpeed>, 0},
    {"gesture_double_tap_time", SetTime<&S::doubleTapTime>, 1},
    {"gesture_get_double_tap_time", GetTime<&S::doubleTapTime>, 0},
    {"gesture_double_tap_distance", SetFloat<&S::doubleTapDistance>, 1},
    {"gesture_get_double_tap_distance", GetFloat<&S::doubleTapDistance>, 0},
    {"gesture_pinch_distance", SetFloat<&S::pinchDistance>, 1},
    {"gesture_get_pinch_distance", GetFloat<&S::pinchDistance>, 0},
    {"gesture_pinch_angle_towards", SetFloat<&S::pinchAngleTowards>, 1},
    {"gesture_get_pinch_angle_towards", GetFloat<&S::pinchAngleTowards>, 0},
    {"gesture_pinch_angle_away", SetFloat<&S::pinchAngleAway>, 1},
    {"gesture_get_pinch_angle_away", GetFloat<&S::pinchAngleAway>, 0},
    {"gesture_rotate_time", SetTime<&S::rotateTime>, 1},
    {"gesture_get_rotate_time", GetTime<&S::rotateTime>, 0},
    {"gesture_rotate_angle", SetFloat<&S::rotateAngle>, 1},
    {"gesture_get_rotate_angle", GetFloat<&S::rotateAngle>, 0},
    {"gesture_tap_count", SetTapCount, 1},
    {"gesture_get_tap_count", GetTapCount, 0},
};

}  // namespace

// The extern declaration in the header gives this const object external linkage. The array it
// views lives as long as the program.
const std::span<const BuiltinFunctionRecord> Gesture_Builtins = kGestureBuiltins;
