// Builds the table of the 21 settings with their defaults and the subscriber lists, each setting
// subscribed by its apply script. Nothing is validated or applied here.
#include "common/GameCode.h"

#include <iterator>

namespace {

using namespace game;

// These numbers must match the kinds in scr_validate_setting, which picks the conversion by them;
// its text kind, 1, has no row here.
constexpr int kFlag = 0, kNumber = 2, kWhole = 3;
// The scale's index in kSettings, which has to follow that row if it moves.
constexpr int kScale = 1;

struct SettingRow {
    const char* category;
    const char* name;
    double fallback;  // a flag's default as 0 or 1; the scale's comes from the display
    int kind;
    // Only the global's name is kept; its value is read when scr_init_settings subscribes it.
    const GlobalName* apply;
};

// A row's position is the setting's index, and the option accessors name settings by that number,
// such as 7 for the master volume. Inserting or reordering rows therefore means renumbering them.
const SettingRow kSettings[] = {
    {"video", "display_mode", 3, kWhole, &Global<"scr_change_setting_display_mode">},
    {"video", "scale", 0, kWhole, &Global<"scr_change_setting_scale">},
    {"video", "v_sync", 0, kFlag, &Global<"scr_change_setting_v_sync">},
    {"video", "screenshake", 100, kNumber, &Global<"scr_change_setting_screenshake">},
    {"video", "particle_density", 100, kNumber, &Global<"scr_change_setting_particle_density">},
    {"video", "heat_haze", 1, kFlag, &Global<"scr_change_setting_heat_haze">},
    {"video", "show_fps", 0, kFlag, &Global<"scr_change_setting_show_fps">},
    {"audio", "master_volume", 50, kNumber, &Global<"scr_change_setting_master_volume">},
    {"audio", "music_volume", 100, kNumber, &Global<"scr_change_setting_music_volume">},
    {"audio", "sound_volume", 100, kNumber, &Global<"scr_change_setting_sound_volume">},
    {"audio", "ambient_volume", 100, kNumber, &Global<"scr_change_setting_ambient_volume">},
    {"audio", "mute_on_focus_loss", 0, kFlag, &Global<"scr_change_setting_mute_on_focus_loss">},
    {"gameplay", "show_game_timer", 0, kFlag, &Global<"scr_change_setting_show_game_timer">},
    {"gameplay", "show_level_timer", 0, kFlag, &Global<"scr_change_setting_show_level_timer">},
    {"gameplay", "show_death_counter", 0, kFlag, &Global<"scr_change_setting_show_death_counter">},
    {"gameplay", "smart_controls", 1, kFlag, &Global<"scr_change_setting_smart_controls">},
    {"gameplay", "smart_controls_sensitivity", 100, kNumber, &Global<"scr_change_setting_smart_controls_sense">},
    {"gameplay", "throw_indicator_size", 100, kNumber, &Global<"scr_change_setting_throw_indicator_size">},
    {"gameplay", "auto_skip_level_clear", 0, kFlag, &Global<"scr_change_setting_skip_level_clear">},
    {"gameplay", "language", 0, kWhole, &Global<"scr_change_setting_language">},
    {"gameplay", "show_level_name_box", 1, kFlag, &Global<"scr_change_setting_show_level_name_box">},
};

// Only the display mode and the scale carry bounds.
const double kBounds[][2] = {{1, 3}, {1, 6}};

Value scr_init_settings(const Script& s) {
    Value settings = s.Call<"array_create">(0);
    int i = 0;
    for (const SettingRow& row : kSettings) {
        // A flag's default is turned into a real boolean, so heat_haze stores true rather than 1.
        Value fallback = row.kind == kFlag ? Value(row.fallback != 0) : Value(row.fallback);
        // Replaces the table's 0 with the scale that suits the display: a height of 1080 gives
        // 1080 / 360 = 3.
        if (i == kScale) fallback = s.CallScript<"scr_get_fullscreen_scale">();
        // Bounds are matched to rows by position, so the bounded settings must come first: rows 0
        // and 1 pass theirs, and the rest leave those arguments out.
        settings.SetAt(i, i < int(std::size(kBounds))
                              ? s.CallScript<"scr_create_setting">(row.category, row.name, fallback, row.kind,
                                                                   kBounds[i][0], kBounds[i][1])
                              : s.CallScript<"scr_create_setting">(row.category, row.name, fallback, row.kind));
        ++i;
    }
    s.Set(Global<"settings">, settings);
    // The -1 means that no list exists yet; scr_sub_setting makes one when it finds it. This array
    // must be in place before the loop below, which reads it through that script.
    s.Set(Global<"settings_subs">, s.Call<"array_create">(s.Call<"array_length">(settings), -1));
    i = 0;
    // Counts from 0 again so that each apply script lands on the index its setting was stored at.
    for (const SettingRow& row : kSettings) s.CallScript<"scr_sub_setting">(i++, s.Get(*row.apply));
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_settings, GAME_FUNCTION(scr_init_settings));

}  // namespace
