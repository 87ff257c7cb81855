/*
 * Runs a gate that opens once its row or grid of locks is fully lit, with the differences between
 * gates supplied by a HubGate description. Create spawns the locks and keeps their ids in a list
 * that the later events share. Tick moves one fill value, lights or darkens locks from it, and on
 * a full fill calls the gate's own open callback and freezes. After a delay the frozen gate swaps
 * itself for another object, and Destroy and CleanUp then remove the locks and the list.
 */
#include "flow/HubGate.h"

namespace game {

namespace {

constexpr double kLightUpSpeed = 0.1, kDisappearDelay = 60, kLocksAbove = 5;
constexpr int kOpenSound = 17;
constexpr int kLightLock = 8, kDarkenLock = 9;

template <class Name>
double Number(const Code& code, const Name& name) {
    return code.Get(name).Real();
}

void LockEvent(const Code& code, const Value& lock, int event) {
    code.With(lock, [event](const Code& on) { on.Call<"event_user">(event); });
}

// The last tick of a gate that opened: its crumbling picture takes its place.
void Replace(const Code& code, const HubGate& gate) {
    code.Call<"instance_create_layer">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), "Objects_Middle",
                                       gate.leftBehind);
    code.Call<"instance_destroy">();
}

}  // namespace

void HubGate_Create(const Code& code, const HubGate& gate) {
    code.EventInherited();
    code.Set(Var<"light_up">, false);
    code.Set(Var<"timer_light_up">, 0);
    code.Set(Var<"light_up_speed">, kLightUpSpeed);
    code.Set(Var<"list_locks">, code.Call<"ds_list_create">());
    code.Set(Var<"_number">, 0);
    code.Set(Var<"freeze_light_up">, false);
    code.Set(Var<"disappear_delay">, kDisappearDelay);
    code.Set(Var<"timer_disappear">, 0);
    code.Set(Var<"locks_amount">, gate.locks);
    const double x = Number(code, BuiltinVar<"x">), y = Number(code, BuiltinVar<"y">);
    // A lower depth draws in front in GameMaker, so the locks show over the gate.
    const double depth = Number(code, BuiltinVar<"depth">) - kLocksAbove;
    for (int k = 0; k < gate.locks; ++k) {
        // Locks fill row by row through integer division: with perRow 3, lock 4 lands in column 1,
        // row 1. perRow must not be zero.
        const Value lock = code.Call<"instance_create_depth">(x + gate.firstX + gate.stepX * (k % gate.perRow),
                                                              y + gate.firstY + gate.stepY * (k / gate.perRow), depth,
                                                              gate.lockObject);
        // The lock's own Create numbered it 0 already.
        const double number = Number(code, Var<"_number">);
        code.SetOn(lock, Var<"number">, number);
        code.Set(Var<"_number">, number + 1);
        code.Call<"ds_list_add">(code.Get(Var<"list_locks">), lock);
    }
}

// The fill rises toward the target while touched and falls twice as fast otherwise; the first
// floor(fill) locks are lit, and a lock clicks only when it changes.
void HubGate_Tick(const Code& code, const HubGate& gate) {
    code.EventInherited();
    // Once open, the gate ignores touch and its locks keep their state. The comparison is strict,
    // so a delay of 60 replaces the gate on the 61st frozen tick.
    if (code.Get(Var<"freeze_light_up">).Truth()) {
        const double waited = Number(code, Var<"timer_disappear">) + 1;
        code.Set(Var<"timer_disappear">, waited);
        if (Greater(waited, Number(code, Var<"disappear_delay">))) Replace(code, gate);
        return;
    }
    Value fill = code.Get(Var<"timer_light_up">);
    const double speed = Number(code, Var<"light_up_speed">);
    if (code.Get(Var<"light_up">).Truth()) {
        // Without a target the fill holds its value, neither rising nor falling.
        if (const std::optional<double> target = gate.fillTarget(code)) fill = code.CallScript<"Approach">(fill, *target, speed);
    } else {
        fill = code.CallScript<"Approach">(fill, 0, speed * 2);
    }
    code.Set(Var<"timer_light_up">, fill);
    const Value locks = code.Get(Var<"list_locks">);
    const int count = int(code.Call<"ds_list_size">(locks).Real());
    for (int i = 0; i < count; ++i) {
        const Value lock = code.Call<"ds_list_find_value">(locks, i);
        const bool lit = code.GetOn(lock, Var<"activated">).Truth();
        // Lock i needs a fill of at least i + 1: at 2.9 locks 0 and 1 are lit and lock 2 is dark.
        if (Less(fill.Real(), i + 1)) {
            if (lit) LockEvent(code, lock, kDarkenLock);
        } else if (!lit) {
            LockEvent(code, lock, kLightLock);
        }
    }
    if (Equal(fill.Real(), Number(code, Var<"locks_amount">))) {
        // The freeze keeps the open callback and the sound from repeating on the next tick.
        code.Set(Var<"freeze_light_up">, true);
        gate.open(code);
        code.Call<"audio_play_sound">(kOpenSound, 100, false, code.Get(Global<"sound_volume">));
    }
}

// Only the lock instances go here; the list must outlast this loop and is freed in CleanUp, which
// GameMaker runs after Destroy and also when the room ends.
void HubGate_Destroy(const Code& code) {
    const Value locks = code.Get(Var<"list_locks">);
    const int count = int(code.Call<"ds_list_size">(locks).Real());
    for (int i = 0; i < count; ++i) code.Call<"instance_destroy">(code.Call<"ds_list_find_value">(locks, i));
}

void HubGate_CleanUp(const Code& code) {
    code.EventInherited();
    code.Call<"ds_list_destroy">(code.Get(Var<"list_locks">));
}

}  // namespace game
