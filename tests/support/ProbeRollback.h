#pragma once

struct TVObjectBase;

// The probe game's rollback room: obj_rbhost's Create makes obj_rbplayer the player object and
// creates a two-player sync test through the steps the game-creation builtin takes, printing
// "probe: rollback game created"; its Step ends the game once managed frame
// ROLLBACK_LAST_FRAME has run, printing "probe: rollback frame <n> players <count>". obj_rbplayer
// (managed) moves by its player's input and by random_range in its Step; with PROBE_ROLLBACK_CLOCK
// set its Step also adds current_time, a millisecond after the previous step read it, so that a
// replayed frame never repeats it.
//
// With PROBE_ROLLBACK_MODE=builtins the same objects go through the rollback builtins alone:
// obj_rbhost's Create defines the player object and a four-arrow input, asks for a manual start,
// creates a two-player sync test and starts it; its Step, once ROLLBACK_SCRIPTED_LAST_FRAME has
// run, prints "probe: rollback info <name> <type> <width>x<height>" of player 1 and its avatar,
// then the frame line as above, leaves the game and ends it. obj_rbplayer moves by
// rollback_get_input() and random_range; with PROBE_ROLLBACK_DRIFT set it also writes a member
// "drift" counted outside the game state.
//
// With "loopback_dir=<folder>" and "loopback_side=<0|1>" on the command line, obj_rbhost's Create
// plays one side of a two-player game with another process on the loopback backend
// (LoopbackBackend.h): it writes its port to "side<n>.port" in the folder, waits at most 10 s for
// the other side's, and writes every confirmed frame's checksum to "side<n>.sums"; with
// "loopback_hold=1" its sends are held back once from LOOPBACK_HOLD_FRAME. Its Step ends the game
// once frame LOOPBACK_LAST_FRAME is confirmed (the backend gives up after 60 s). The players move as
// in the builtins fixture.
namespace probe {

inline constexpr int ROLLBACK_LAST_FRAME = 120;
inline constexpr int ROLLBACK_SCRIPTED_LAST_FRAME = 60;
inline constexpr int LOOPBACK_LAST_FRAME = 300;
inline constexpr int LOOPBACK_HOLD_FRAME = 100;

void RollbackHostCreate(TVObjectBase* self, TVObjectBase* other);
void RollbackHostStep(TVObjectBase* self, TVObjectBase* other);
void RollbackPlayerStep(TVObjectBase* self, TVObjectBase* other);

}  // namespace probe
