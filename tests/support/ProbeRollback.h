#pragma once

struct TVObjectBase;

// The probe game's rollback room: obj_rbhost's Create makes obj_rbplayer the player object and
// creates a two-player sync test through the steps the game-creation builtin takes, printing
// "probe: rollback game created"; its Step ends the game once managed frame
// ROLLBACK_LAST_FRAME has run, printing "probe: rollback frame <n> players <count>". obj_rbplayer
// (managed) moves by its player's input and by random_range in its Step; with PROBE_ROLLBACK_CLOCK
// set its Step also adds current_time, a millisecond after the previous step read it, so that a
// replayed frame never repeats it.
namespace probe {

inline constexpr int ROLLBACK_LAST_FRAME = 120;

void RollbackHostCreate(TVObjectBase* self, TVObjectBase* other);
void RollbackHostStep(TVObjectBase* self, TVObjectBase* other);
void RollbackPlayerStep(TVObjectBase* self, TVObjectBase* other);

}  // namespace probe
