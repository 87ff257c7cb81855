#pragma once

struct StepContext;

// The frame driver of a rollback game: while a game exists, the step hook replaces the frame's
// game work. It keeps the simulation's random generator apart from the one that drawing and
// everything else uses, lets the session start the game, sends the start event, makes the player
// objects, hands in the local input and runs one managed frame through the session, then draws.

void Rollback_StepHook(StepContext& context);
// One managed frame: synchronise the inputs, step, advance. True when the frame was completed and
// the session advanced. The session listener runs it too when a backend replays a frame.
bool Rollback_RunManagedFrame();
// The next frame tears the game down.
void Rollback_RequestReset();
