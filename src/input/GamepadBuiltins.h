#pragma once

// Registers every gamepad builtin, then fills the mapping database: the device layer's own rows,
// "gamecontrollerdb.txt" and the SDL_GAMECONTROLLERCONFIG environment variable, newest winning.
void Gamepad_RegisterBuiltins();
