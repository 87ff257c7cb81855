#pragma once

// Applies the changes that the passes of the step deferred: activation changes, object changes
// and depth changes, in that order, each list walked to its end as it grows and then emptied; then
// the Ogg streams, when the main thread polls them.
void Run_ApplyDeferredChanges();
// Moves activated and deactivated instances between the running room's lists.
void Run_ApplyActivationChanges();
// Empties the object-change and depth-change lists (set-up).
void Run_ClearDeferredLists();
