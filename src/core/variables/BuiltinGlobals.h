#pragma once

#include "runtime/values/Value.h"

#include <cstdint>

// The builtin variables of the call's arguments, constants, game state, input, time and events,
// registered in runs that keep their place in the table's order.

// Instance list: x .. depth (position, motion, alarms, flags and identity).
void Variable_RegisterInstanceMotion();
// Instance list: bbox_left .. timeline_loop (sprite, image, mask, bounding box, path, timeline).
void Variable_RegisterInstanceImage();
// Instance list: async_load, event_data.
void Variable_RegisterAsyncLoad();
// Instance list: phy_rotation .. phy_col_normal_y (the instance's physics body).
void Variable_RegisterInstancePhysics();
// Instance list: display_aa, delta_time, webgl_enabled.
void Variable_RegisterFrameValues();
// Instance list: layer, in_sequence, sequence_instance, drawn_by_sequence.
void Variable_RegisterInstanceLayer();
// Global list: argument_relative, argument, argument0 .. argument15, argument_count.
void Variable_RegisterArguments();
// Global list: debug_mode, pointer_invalid, pointer_null, undefined, NaN, infinity.
void Variable_RegisterConstants();
// Global list: score, lives, health, game_id .. program_directory, instance_count, instance_id.
void Variable_RegisterGameState();
// Global list: mouse_x .. caption_health, fps .. current_second, event_type .. application_surface,
// font_texture_page_size.
void Variable_RegisterInputTimeEvents();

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

// Getter results: the old result is released and the new value stored; always a successful read.
inline bool Variable_ResultReal(RValue* result, double value) {
    Value_Free(result);
    Value_InitReal(result, value);
    return true;
}

inline bool Variable_ResultText(RValue* result, const char* text) {
    Value_Free(result);
    Value_InitString(result, text ? text : "");
    return true;
}
