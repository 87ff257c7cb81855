#pragma once

#include <cstdint>

// The builtin variables of the running room, its views and its backgrounds, registered in runs
// that keep their place in the table's order.

// Global list: room, room_first, room_last, transition_kind, transition_steps.
void Variable_RegisterRoomOrder();
// Global list: room_width .. room_persistent, background_color .. background_alpha,
// view_enabled .. view_camera.
void Variable_RegisterRoomViewsBackgrounds();

// Hands the runner's registration lists to the builtin-variable table (before it is filled).
void Runner_SetBuiltinVariableLists();

// Rounded to the nearest integer, halves to even, and held within an int32 (NaN gives 0).
int32_t Variable_RoundToInt32(double value);
