#pragma once

#include <cstdint>

// The pending room change, which the frame loop applies: a room index, or one of the values below.
// It lives in the script runtime because code below the frame loop sets and reads it (the error
// report's abort, the global scripts that may end the game).
extern int32_t NewRoom;

inline constexpr int32_t NEW_ROOM_NONE = -1;
inline constexpr int32_t NEW_ROOM_GAME_END = -100;
inline constexpr int32_t NEW_ROOM_RESTART = -200;
inline constexpr int32_t NEW_ROOM_ABORT = -400;
