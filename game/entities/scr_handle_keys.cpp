// The player's keys: a moving player records its path in a ring of recent positions and picks up
// the key it touches; each carried key trails along that path ten recorded moves behind the one
// before it. Every tick the goal nearest to the player is found, and the whole chain goes over to
// it as soon as the player carries exactly as many keys as it has locks.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

constexpr int kKey = 166, kGoal = 330;
constexpr int kNoone = -4;
constexpr int kPickupSound = 34;
constexpr int kRecorded = 300;
constexpr int kLinkSpacing = 10;
constexpr double kSearchBound = 10000;
constexpr int kLying = 0, kCarried = 1, kHandedOver = 2;

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }
double Number(const Code& code, const BuiltinVariableName& name) { return code.Get(name).Real(); }

bool Moved(const Code& code) {
    return !Equal(Number(code, BuiltinVar<"x">), Number(code, BuiltinVar<"xprevious">)) ||
           !Equal(Number(code, BuiltinVar<"y">), Number(code, BuiltinVar<"yprevious">));
}

// A column of the ring holds a position once a moving tick has written it: column c on tick c,
// column 0 first on tick 300.
bool Written(double column, double ticks) {
    return Equal(column, 0) ? GreaterEqual(ticks, kRecorded) : GreaterEqual(ticks, column);
}

// The column that the moving tick of that count writes.
double Column(double ticks) { return std::fmod(ticks, kRecorded); }

void Record(const Code& code, double ticks) {
    const Value grid = code.Get(Var<"inputlist">);
    const double column = Column(ticks);
    code.Call<"ds_grid_set">(grid, column, 0, code.Get(BuiltinVar<"x">));
    code.Call<"ds_grid_set">(grid, column, 1, code.Get(BuiltinVar<"y">));
}

void PickUp(const Code& code) {
    const Value key = code.Call<"instance_place">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), kKey);
    if (Equal(key, Value(kNoone)) || !Equal(code.GetOn(key, Var<"state">), Value(kLying))) return;
    code.SetOn(key, Var<"state">, kCarried);
    code.Call<"ds_list_add">(code.Get(Var<"keylist">), key);
    code.Call<"audio_play_sound">(kPickupSound, 100, false, code.Get(Global<"sound_volume">));
}

// A key whose column has not been written yet keeps its target: an unwritten column would send it
// to the room's corner.
void AimChain(const Code& code, double ticks) {
    const Value list = code.Get(Var<"keylist">), grid = code.Get(Var<"inputlist">);
    const double last = Column(ticks);
    for (int i = 0; Less(i, code.Call<"ds_list_size">(list).Real()); ++i) {
        const Value key = code.Call<"ds_list_find_value">(list, i);
        code.SetOn(key, Var<"offset">, -i / 10.0);
        const Value column = code.CallScript<"Wrap">(last - kLinkSpacing * (i + 1), 0, kRecorded - 1);
        if (!Written(column.Real(), ticks)) continue;
        code.SetOn(key, Var<"x_pos">, code.Call<"ds_grid_get">(grid, column, 0));
        code.SetOn(key, Var<"y_pos">, code.Call<"ds_grid_get">(grid, column, 1));
    }
}

// The goal whose box centre is nearest, within the bound; the first visited wins a tie.
Value NearestGoal(const Code& code) {
    const double x = Number(code, BuiltinVar<"x">), y = Number(code, BuiltinVar<"y">);
    double bound = kSearchBound;
    Value nearest(kNoone);
    code.With(Value(kGoal), [&](const Code& goal) {
        const double cx = (Number(goal, BuiltinVar<"bbox_left">) + Number(goal, BuiltinVar<"bbox_right">)) / 2;
        const double cy = (Number(goal, BuiltinVar<"bbox_bottom">) + Number(goal, BuiltinVar<"bbox_top">)) / 2;
        const double distance = goal.Call<"point_distance">(x, y, cx, cy).Real();
        if (distance < bound) {
            bound = distance;
            nearest = goal.Get(BuiltinVar<"id">);
        }
    });
    return nearest;
}

void HandOver(const Code& code, const Value& goal) {
    const Value list = code.Get(Var<"keylist">);
    if (!Equal(code.Call<"ds_list_size">(list), code.GetOn(goal, Var<"amount_locks">))) return;
    const Value keys = code.GetOn(goal, Var<"list_keys">);
    while (!code.Call<"ds_list_empty">(list).Truth()) {
        const Value key = code.Call<"ds_list_find_value">(list, 0);
        code.Call<"ds_list_add">(keys, key);
        code.SetOn(key, Var<"state">, kHandedOver);
        code.SetOn(key, Var<"id_gate">, goal);
        code.Call<"ds_list_delete">(list, 0);
    }
}

Value scr_handle_keys(const Script& s) {
    if (Moved(s)) {
        const double ticks = Number(s, Var<"tick">) + 1;
        s.Set(Var<"tick">, ticks);
        Record(s, ticks);
        PickUp(s);
        AimChain(s, ticks);
    }
    const Value goal = NearestGoal(s);
    s.Set(Var<"id_close_gate">, goal);
    if (!Equal(goal, Value(kNoone))) HandOver(s, goal);
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_keys, GAME_FUNCTION(scr_handle_keys));

}  // namespace
