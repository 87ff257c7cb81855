#pragma once

// The least of the frame loop, game start and game end that start-up calls, until those are
// built: no room is entered, so the running flag stays 0 and no frame runs.

// Game preparation before the scripts are prepared; true.
bool Game_Prepare();
// Enters the first room.
void Run_Start();
// One frame of the game.
void Run_Frame();
// The room-end and game-end events after the loop.
void Run_GameEndSequence();
