#pragma once

#include "support/GameHarness.h"
#include "game/GlobalSave.h"

#include <utility>

// What the boot sets up before the settings are loaded and every apply script runs: the picture
// size that the window scale multiplies, the volumes with their ducking factors and no loop playing,
// the sound throttles, and the global save that a change of language reloads.
inline void PrepareSettingAppliers(harness::GameHarness& game) {
    using harness::Value;
    const std::pair<const char*, double> globals[] = {
        {"draw_width", 640},     {"draw_height", 360},       {"master_volume", 0.5},     {"music_volume", 1},
        {"sound_volume", 1},     {"ambient_volume", 1},      {"master_reduce", 1},       {"music_reduce", 1},
        {"ambient_reduce", 1},   {"music_index", -1},        {"ambient_index", -1},      {"nomusic", 0},
        {"lost_focus", 0},       {"mute_on_focus_loss", 0},  {"play_arrowshoot", 0},     {"play_arrowhit", 0},
        {"play_switchblock_timer", 0},
    };
    for (const auto& [name, value] : globals) game.call("variable_global_set", {Value::Of(name), Value::Of(value)});
    PrepareGlobalSave(game);
}
