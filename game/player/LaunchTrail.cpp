/*
 * Counts the ticks since a launch and, while the count is below `launch_particles_duration` and no
 * dark bubble holds the player, releases two particles of freshly made types at the player's
 * position. Emit queues each new type in `list_part_types_to_delete` before its burst. Once the
 * count passes the duration plus `launch_particles_time_to_delete`, the clearing script runs.
 */
#include "player/LaunchTrail.h"

namespace game {

namespace {

constexpr int kTrailSystem = 2;
constexpr int kDropletRegion = 4, kMoteRegion = 5;

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }

// A new type queued for destruction, with one particle of it at the player.
void Emit(const Code& code, const Value& type, int region) {
    code.Call<"ds_list_add">(code.Get(Var<"list_part_types_to_delete">), type);
    code.CallScript<"particles_create_burst">(type, kTrailSystem, 1, code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">),
                                              region, region);
}

}  // namespace

void LaunchTrailStep(const Code& code) {
    const double timer = Number(code, Var<"launch_particles_timer">) + 1;
    code.Set(Var<"launch_particles_timer">, timer);
    const double duration = Number(code, Var<"launch_particles_duration">);
    // With a duration of 20 and a deletion wait of 100, counts up to 19 emit, 20 to 120 do
    // nothing, and from 121 on the clearing script runs.
    if (Less(timer, duration) && !code.Get(Var<"dark_bubbling">).Truth()) {
        const Value direction = code.Call<"point_direction">(0, 0, code.Get(Var<"hsp">), code.Get(Var<"vsp">));
        const Value colour = code.Get(Var<"launch_color">);
        Emit(code, code.CallScript<"scr_player_create_part_type_launching_droplets">(colour, direction), kDropletRegion);
        Emit(code, code.CallScript<"scr_player_create_part_type_launching2">(colour, direction), kMoteRegion);
    } else if (Greater(timer, duration + Number(code, Var<"launch_particles_time_to_delete">))) {
        code.CallScript<"scr_player_clear_part_types">();
    }
}

}  // namespace game
