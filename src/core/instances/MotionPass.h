#pragma once

// The motion pass of the step: friction and gravity, the path step with its end-of-path event,
// then the move by hspeed and vspeed, for every instance of the room's active list in order.
// Instances made during the pass get no end-of-path event from it.
void Run_MotionPass();
