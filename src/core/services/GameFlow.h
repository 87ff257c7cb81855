#pragma once

// The least of the frame loop that start-up calls, until it is built: no frame can run yet, so
// the first one ends the game, and the game-end sequence and shutdown follow.
void Run_Frame();
