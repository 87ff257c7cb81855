#pragma once

#include <cstdint>

class IBuffer;

// The engine-level saved game: the runner's game-state values, the global variables, the cameras,
// every running room with its instances, and the virtual keys. Saving happens at once; a load is
// queued and applied at the start of the next frame's game work, when no event code runs. Main
// thread only.

// Writes the state into a new file of the save area.
void Game_SaveToFile(const char* name);
// Writes the state at the buffer's position; false when the buffer does not exist.
bool Game_SaveToBuffer(int32_t index);
// Queues the file (the save area's copy first, then the game's); warnings on the debug console.
void Game_LoadFromFile(const char* name);
// Queues the buffer, held so that the script cannot delete it before the load; true when queued.
bool Game_LoadFromBuffer(int32_t index);
// Applies a queued load: true when one was applied. The whole save is read and checked before
// anything live changes, so a damaged or foreign one leaves the game exactly as it was.
bool Game_ApplyQueuedLoad();
// Drops a queued load without applying it (the game is ending).
void Game_ForgetQueuedLoad();

// The runner-state record that starts the state.
void Game_WriteRunnerState(IBuffer* buffer);
