/*
 * Registers the game module's builtins in one fixed order, although their records come from
 * several tables. Function_Game_Register walks the list of names, has FindInFamilies look up each
 * one and registers the records found. The runner's spans must be filled before that call, because
 * a name missing then is skipped and not tried again.
 */
#include "functions/GameBuiltins.h"

#include <cstring>

// kFamilies keeps the addresses of these spans, not copies, so spans assigned after start-up are
// still seen when the builtins are registered.
GameRunnerFamilies Game_RunnerFamilies;

namespace {

// Builtin ids follow this order, whichever family a builtin comes from.
constexpr const char* kRegistrationOrder[] = {
    "move_random",
    "place_free",
    "place_empty",
    "place_meeting",
    "place_snapped",
    "move_snap",
    "move_towards_point",
    "move_contact_solid",
    "move_contact_all",
    "move_outside_solid",
    "move_outside_all",
    "move_and_collide",
    "move_bounce_solid",
    "move_bounce_all",
    "move_wrap",
    "motion_set",
    "motion_add",
    "distance_to_point",
    "distance_to_object",
    "path_start",
    "path_end",
    "mp_linear_step",
    "mp_linear_path",
    "mp_linear_step_object",
    "mp_linear_path_object",
    "mp_potential_settings",
    "mp_potential_step",
    "mp_potential_path",
    "mp_potential_step_object",
    "mp_potential_path_object",
    "mp_grid_create",
    "mp_grid_destroy",
    "mp_grid_clear_all",
    "mp_grid_clear_cell",
    "mp_grid_clear_rectangle",
    "mp_grid_add_cell",
    "mp_grid_get_cell",
    "mp_grid_add_rectangle",
    "mp_grid_add_instances",
    "mp_grid_path",
    "mp_grid_draw",
    "mp_grid_to_ds_grid",
    "collision_point",
    "collision_point_list",
    "collision_rectangle",
    "collision_rectangle_list",
    "collision_circle",
    "collision_circle_list",
    "collision_ellipse",
    "collision_ellipse_list",
    "collision_line",
    "collision_line_list",
    "instance_find",
    "instance_exists",
    "instance_number",
    "instance_position",
    "instance_position_list",
    "instance_nearest",
    "instance_furthest",
    "instance_place",
    "instance_place_list",
    "instance_create_depth",
    "instance_create_layer",
    "instance_copy",
    "instance_change",
    "instance_destroy",
    "position_empty",
    "position_meeting",
    "position_destroy",
    "position_change",
    "instance_id_get",
    "instance_deactivate_all",
    "instance_deactivate_object",
    "instance_deactivate_region",
    "instance_activate_all",
    "instance_activate_object",
    "instance_activate_region",
    "room_goto",
    "room_goto_previous",
    "room_goto_next",
    "room_previous",
    "room_next",
    "room_restart",
    "game_end",
    "game_restart",
    "game_load",
    "game_save",
    "game_save_buffer",
    "game_load_buffer",
    "game_change",
    "transition_define",
    "transition_exists",
    "sleep",
    "scheduler_resolution_set",
    "scheduler_resolution_get",
    "point_in_rectangle",
    "point_in_triangle",
    "point_in_circle",
    "rectangle_in_rectangle",
    "rectangle_in_triangle",
    "rectangle_in_circle",
};

// The families that contribute records; their own order does not matter.
const std::span<const BuiltinFunctionRecord>* const kFamilies[] = {
    &Game_RunnerFamilies.instances,
    &Game_RunnerFamilies.roomsAndGame,
    &Game_RunnerFamilies.collisions,
    &Game_RunnerFamilies.movement,
    &Game_RunnerFamilies.motionPlanning,
    &Game_ShapeTestBuiltins,
};

// Compares the exact name, case included, against each record in turn. Should two families hold
// the same name, the one listed first in kFamilies wins.
const BuiltinFunctionRecord* FindInFamilies(const char* name) {
    for (const std::span<const BuiltinFunctionRecord>* family : kFamilies)
        for (const BuiltinFunctionRecord& record : *family)
            if (std::strcmp(record.name, name) == 0) return &record;
    // Null tells the caller to pass the name over.
    return nullptr;
}

}  // namespace

// A const at namespace scope is private to its file by default; the extern declaration in the
// header is what makes this one reachable from others.
const std::span<const char* const> Game_RegistrationOrder{kRegistrationOrder};

// A skipped name leaves no gap: with A, B and C listed and B held by no family, C is registered
// right after A. The list alone decides what is registered, so a record added to a family also
// needs its name there.
void Function_Game_Register() {
    for (const char* name : kRegistrationOrder)
        if (const BuiltinFunctionRecord* record = FindInFamilies(name))
            Code_Function_Add(record->name, record->function, record->argumentCount);
}
