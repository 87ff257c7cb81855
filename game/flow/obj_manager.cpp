// The game manager: one persistent instance that holds the level catalogue and the state the game
// flow shares, and that every script reaches through the global `manager`.
#include "common/GameCode.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

constexpr int kSuperHub = 99;
constexpr int kNoone = -4;
constexpr int kPotionPool = 10;

using Start = std::pair<const VariableName*, Value>;

void SetAll(const Code& code, std::initializer_list<Start> starts) {
    for (const auto& [name, value] : starts) code.Set(*name, value);
}

// The slide-in animation of one HUD counter.
struct Counter {
    const VariableName *timer, *duration, *distance, *x;
};
const Counter kCounters[] = {
    {&Var<"gold_counter_approach_timer">, &Var<"gold_counter_approach_duration">, &Var<"gold_counter_distance">,
     &Var<"gold_counter_x">},
    {&Var<"soul_counter_approach_timer">, &Var<"soul_counter_approach_duration">, &Var<"soul_counter_distance">,
     &Var<"soul_counter_x">},
    {&Var<"secret_key_counter_approach_timer">, &Var<"secret_key_counter_approach_duration">,
     &Var<"secret_key_counter_distance">, &Var<"secret_key_counter_x">},
};

void ManagerCreate(const Code& code) {
    // First, so that the catalogue scripts below reach the tables they are building.
    code.Set(Global<"manager">, code.GetOn(Value(-1), BuiltinVar<"id">));
    code.Set(Var<"game_state_current">, code.Call<"int64">(0));
    code.Set(Var<"backgrounds">, code.CallScript<"Array">());
    code.Set(Var<"foregrounds">, code.CallScript<"Array">());
    SetAll(code, {{&Var<"darken_alpha">, 0}, {&Var<"blur_steps">, 0}, {&Var<"blur_sigma">, 0}});
    code.CallScript<"scr_set_ambient_light">(0, 0, 170);
    // The drawing chain keeps surfaces of its own; textures are sampled pixel for pixel.
    code.Call<"application_surface_draw_enable">(false);
    code.Call<"application_surface_enable">(false);
    code.Call<"gpu_set_tex_filter">(false);

    code.CallScript<"scr_init_levels">();
    code.CallScript<"scr_init_gold_and_dev_times">();
    code.CallScript<"scr_init_world_and_level_names">();

    code.Set(Global<"death">, false);
    code.Set(Global<"goal">, false);
    code.Set(Global<"speedrun_timer">, 0);
    code.Set(Global<"speedrun_timer_level">, 0);
    code.Set(Global<"death_counter">, 0);
    code.Set(Global<"nomove">, false);
    SetAll(code, {{&Var<"current_world">, kSuperHub}, {&Var<"current_level">, 0}, {&Var<"current_hub_spawner">, kNoone}});
    code.Set(Global<"flag_skipped">, false);

    code.Set(Global<"queue_fragments">, code.Call<"ds_queue_create">());
    code.Set(Global<"queue_fragments_size">, code.Call<"round">(100 * (code.Get(Global<"particle_density">).Real() / 100)));
    code.Set(Global<"queue_potions">, code.Call<"ds_queue_create">());
    code.Set(Global<"queue_potions_size">, kPotionPool);

    SetAll(code, {{&Var<"video_timer">, 0}, {&Var<"video_end_duration">, 150}});
    code.Set(Global<"surf_background_effects">, -1);
    SetAll(code, {{&Var<"surf_speedruntimer">, -1}, {&Var<"surf_colors">, -1}, {&Var<"surf_high_res">, -1}});
    for (const Counter& counter : kCounters) {
        SetAll(code, {{counter.timer, 0}, {counter.duration, 15}, {counter.distance, 60}, {counter.x, 0}});
    }

    SetAll(code, {{&Var<"distortion_strength">, 0.5}, {&Var<"abberation_strength">, 0.2}, {&Var<"abberation_weight">, 0.5}});
    code.Set(Var<"color1">, code.Call<"make_colour_rgb">(0, 255, 255));
    code.Set(Var<"color2">, code.Call<"make_colour_rgb">(255, 0, 255));
    SetAll(code, {{&Var<"abberation_intensity_max">, 0.1},
                  {&Var<"abberation_intensity">, 0},
                  {&Var<"abberation_inc">, 0.01},
                  {&Var<"abberation_cycle">, 300},
                  {&Var<"abberation_active_frames">, 60},
                  {&Var<"abberation_active">, false},
                  {&Var<"abberation_intensity_max_intense">, 3},
                  {&Var<"timer_abberation_intense">, 0},
                  {&Var<"timer_freeze">, 0},
                  {&Var<"timepoint_unfreeze">, 0}});
}

GAME_OBJECT(obj_manager, GAME_HANDLER(Create_0, ManagerCreate));

}  // namespace
