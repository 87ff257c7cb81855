/*
 * Turns static tables of settings into the rows of the video, audio and gameplay pages. The tables
 * hold text keys and names of globals, not texts and scripts, so a table built once serves later
 * fills in whatever language is then current. A fill picks the tab's table, resolves titles and
 * row arguments in the container's context and hands the result to LayOutPage, which creates the
 * elements and links the rows. The accessors travel along as arguments; no setting is read or
 * written here.
 */
#include "options/SettingsTabs.h"

#include <span>
#include <vector>

namespace game::options {
namespace {

enum Object : int {
    kChoose = 1286,
    kChooseShort = 1287,
    kWindowScale = 1288,
    kSlider = 1289,
};

// What a row offers after its label and accessors: texts of keys, the window scales, the current
// language's name for every language, or a slider's range and key step.
enum class Choices { kKeys, kScales, kLanguages, kSlider };

// These counts alone decide how many choices the two rows offer. The languages are not listed
// anywhere here, so the second must agree with the number that the language setting can take.
constexpr int kScales = 6, kLanguages = 10;

// The order of the keys in these lists matters: a row receives the texts in this order with no
// value beside them, so a choice is known by its position alone.
const char* const kOffOn[] = {"ui.settings.off", "ui.settings.on"};
const char* const kDisplayModes[] = {"ui.settings.video.display_mode_windowed", "ui.settings.video.display_mode_borderless",
                                     "ui.settings.video.display_mode_fullscreen"};
const char* const kControlTypes[] = {"ui.settings.gameplay.smart_controls_raw", "ui.settings.gameplay.smart_controls_smart"};

// The references and the span own nothing. What they point to must live as long as the static
// pages do, which holds for the Global names and the key arrays above but would not for a
// temporary.
struct RowSpec {
    const char* name;
    int object;
    const char* label;
    const GlobalName& get;
    const GlobalName& set;
    Choices choices;
    std::span<const char* const> keys;  // Choices::kKeys
    int max = 0, steps = 0;             // Choices::kSlider
};

RowSpec OffOn(const char* name, const char* label, const GlobalName& get, const GlobalName& set) {
    return {name, kChooseShort, label, get, set, Choices::kKeys, kOffOn};
}
RowSpec Slider(const char* name, const char* label, const GlobalName& get, const GlobalName& set, int max, int steps) {
    return {name, kSlider, label, get, set, Choices::kSlider, {}, max, steps};
}

struct Section {
    const char* name;
    const char* key;
    std::vector<RowSpec> rows;
};

struct Page {
    std::vector<Section> sections;
    bool scrolls;
};

// The first call builds all three tables, whichever tab it asks for, because the statics are
// initialised before the switch. Later calls reuse them, and the returned reference stays valid.
const Page& PageOf(SettingsTab tab) {
    static const Page kVideo{
        {{"display",
          "ui.settings.video.display",
          {{"display_mode", kChoose, "ui.settings.video.display_mode", Global<"scr_get_option_display_mode">,
            Global<"scr_set_option_display_mode">, Choices::kKeys, kDisplayModes},
           {"window_scale", kWindowScale, "ui.settings.video.window_scale", Global<"scr_get_option_screen_scale">,
            Global<"scr_set_option_screen_scale">, Choices::kScales, {}},
           OffOn("v-sync", "ui.settings.video.v-sync", Global<"scr_get_option_v_sync">, Global<"scr_set_option_v_sync">)}},
         {"vfx",
          "ui.settings.video.vfx",
          {Slider("screenshake", "ui.settings.video.screenshake", Global<"scr_get_option_screenshake">,
                  Global<"scr_set_option_screenshake">, 200, 20),
           Slider("particle_density", "ui.settings.video.particle_density", Global<"scr_get_option_particle_density">,
                  Global<"scr_set_option_particle_density">, 200, 20)}}},
        false};
    static const Page kAudio{
        {{"audio",
          "ui.settings.audio.audio",
          {Slider("master_volume", "ui.settings.audio.master_volume", Global<"scr_get_option_master_volume">,
                  Global<"scr_set_option_master_volume">, 100, 10),
           Slider("music_volume", "ui.settings.audio.music_volume", Global<"scr_get_option_music_volume">,
                  Global<"scr_set_option_music_volume">, 100, 10),
           Slider("sound_volume", "ui.settings.audio.sound_volume", Global<"scr_get_option_sound_volume">,
                  Global<"scr_set_option_sound_volume">, 100, 10),
           Slider("ambient_volume", "ui.settings.audio.ambient_volume", Global<"scr_get_option_ambient_volume">,
                  Global<"scr_set_option_ambient_volume">, 100, 10),
           OffOn("mute_on_focus_loss", "ui.settings.audio.mute_on_focus_loss", Global<"scr_get_option_mute_on_focus_loss">,
                 Global<"scr_set_option_mute_on_focus_loss">)}}},
        false};
    // The one page here that scrolls. Its four sections take 22 + 11 each and its nine rows 20
    // each, so the layout cursor ends at 132 + 180 = 312.
    static const Page kGameplay{
        {{"localization",
          "ui.settings.gameplay.localization",
          {{"language", kChoose, "ui.settings.gameplay.language", Global<"scr_get_option_language">,
            Global<"scr_set_option_language">, Choices::kLanguages, {}}}},
         {"stats",
          "ui.settings.gameplay.stats",
          {OffOn("show_game_timer", "ui.settings.gameplay.show_game_timer", Global<"scr_get_option_show_game_timer">,
                 Global<"scr_set_option_show_game_timer">),
           OffOn("show_level_timer", "ui.settings.gameplay.show_level_timer", Global<"scr_get_option_show_level_timer">,
                 Global<"scr_set_option_show_level_timer">),
           OffOn("show_death_counter", "ui.settings.gameplay.show_death_counter", Global<"scr_get_option_show_death_counter">,
                 Global<"scr_set_option_show_death_counter">)}},
         {"mouse_settings",
          "ui.settings.gameplay.mouse_settings",
          {{"smart_controls", kChoose, "ui.settings.gameplay.controls_type", Global<"scr_get_option_smart_controls">,
            Global<"scr_set_option_smart_controls">, Choices::kKeys, kControlTypes},
           Slider("smart_controls_sense", "ui.settings.gameplay.smart_controls_sensitivity",
                  Global<"scr_get_option_smart_controls_sense">, Global<"scr_set_option_smart_controls_sense">, 400, 20)}},
         {"accessibility",
          "ui.settings.gameplay.accessibility",
          {Slider("throw_indicator_size", "ui.settings.gameplay.throw_indicator_size",
                  Global<"scr_get_option_throw_indicator_size">, Global<"scr_set_option_throw_indicator_size">, 200, 20),
           OffOn("auto_skip_level_clear", "ui.settings.gameplay.auto_skip_level_clear",
                 Global<"scr_get_option_skip_level_clear">, Global<"scr_set_option_skip_level_clear">),
           OffOn("show_level_name_box", "ui.settings.gameplay.show_level_name_box",
                 Global<"scr_get_option_show_level_name_box">, Global<"scr_set_option_show_level_name_box">)}}},
        true};
    switch (tab) {
        case SettingsTab::kVideo:
            return kVideo;
        case SettingsTab::kAudio:
            return kAudio;
        // Leaves the switch for the return below it, so that the function returns a page on every
        // path.
        case SettingsTab::kGameplay:
            break;
    }
    return kGameplay;
}

// The arguments after the position: label, accessors, then the row kind's own.
std::vector<Value> RowArguments(const Code& code, const RowSpec& row) {
    // The order is fixed, as the row's object receives these by position. The v-sync row gets
    // five: label, getter, setter, the text for off and the text for on.
    std::vector<Value> arguments{code.CallScript<"str">(row.label), code.Get(row.get), code.Get(row.set)};
    switch (row.choices) {
        case Choices::kKeys:
            for (const char* key : row.keys) arguments.push_back(UpperText(code, key));
            break;
        case Choices::kScales:
            // Passed as numbers, not texts. They start at 1, so a choice's position counted from 0
            // is one less than its scale.
            for (int scale = 1; scale <= kScales; ++scale) arguments.emplace_back(scale);
            break;
        case Choices::kLanguages:
            // The row never shows another language than the current one: a change reloads the menu.
            arguments.insert(arguments.end(), kLanguages, UpperText(code, "language_name_for_language_select"));
            break;
        case Choices::kSlider:
            // The range comes before the key step: screenshake passes 200, then 20.
            arguments.emplace_back(row.max);
            arguments.emplace_back(row.steps);
            break;
    }
    return arguments;
}

}  // namespace

// Must run as the container, since the elements are created and start_state is set in its context.
// The texts are fixed at this moment, so a page filled before a language change keeps the old ones
// until it is filled again.
void FillSettingsTab(const Code& container, SettingsTab tab, LayoutCursor& cursor) {
    const Page& page = PageOf(tab);
    std::vector<PageSection> sections;
    for (const Section& section : page.sections) {
        // The reference holds only until the next emplace_back, which may move the sections, so a
        // section's rows are added within the same turn of the loop.
        PageSection& laid = sections.emplace_back(PageSection{section.name, UpperText(container, section.key), {}});
        for (const RowSpec& row : section.rows) laid.rows.push_back({row.name, row.object, RowArguments(container, row)});
    }
    LayOutPage(container, sections, page.scrolls, cursor);
}

}  // namespace game::options
