#pragma once

// The pause event, raised when another program takes the activation: a request made during one
// frame becomes the active pause event of the next frame and is cleared in the frame after.

void Run_RequestPauseEvent();
// Once per frame after the input update.
void Run_UpdatePauseEvent();
bool Run_PauseEventActive();
