#pragma once

#include <cstdint>

// Requests of a room change, carried out at the end of the frame through NewRoom.

// room_goto: a room that does not exist reports and aborts the game; nothing while the game is
// ending.
void Command_RoomGoto(int32_t room);
void Command_RoomGotoNext();
void Command_RoomGotoPrevious();
// room_restart: the running room again.
void Command_RoomRestart();
void Command_GameRestart();
// game_end: the data file's game-end code runs once, then the game ends.
void Command_GameEnd();
// Whether the game-end code is running now.
bool Command_GameEndCodeRunning();
