// Gives every global of the game its start value, in the order in which the later values rely on
// the earlier ones: the languages before anything that draws text, the scale before the window
// size, the skins before the achievements.
#include "common/GameCode.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

// Fills the globals in batches of plain values, broken up wherever a value has to be computed from
// one stored earlier or a script needs what is already set. The boot object runs this before its
// control, save and settings scripts, so what is stored here is the state those scripts start
// from. Shader handles and the vertex format come last and are kept in globals too, so that they
// are looked up or built once.
constexpr int kNoone = -4;
constexpr int kDrawWidth = 640, kDrawHeight = 360;
constexpr int kMenuFont = 3;
constexpr int kNoCursor = -1;
constexpr int kLavaWaveShader = 2, kOutlineShader = 12;

using Start = std::pair<const GlobalName*, Value>;

// Stores the pairs in list order. The whole list is evaluated before the first store, so a value
// that reads a global set in the same list would still see its old content; such values need a Set
// of their own after the batch, as the window size has.
void SetAll(const Script& s, std::initializer_list<Start> starts) {
    for (const auto& [name, value] : starts) s.Set(*name, value);
}

// The uniforms of the lava wave, which keep -1 when its shader did not compile.
struct Uniform {
    // The global that receives the handle.
    const GlobalName* global;
    // The uniform's name as the shader declares it; the lookup goes by this text, so it has to
    // change together with the shader.
    const char* name;
};
const Uniform kWaveUniforms[] = {
    {&Global<"u_pixelH_Wave">, "pixelH"}, {&Global<"u_pixelW_Wave">, "pixelW"}, {&Global<"u_springCount">, "springCount"},
    {&Global<"u_springCount_v">, "springCount_v"}, {&Global<"u_time">, "time"},
};

// Writes -1 to the wave globals first, so that they exist and hold "no uniform" even when the
// lookup is skipped.
void InitUniforms(const Script& s) {
    for (const Uniform& uniform : kWaveUniforms) s.Set(*uniform.global, -1);
    if (s.Call<"shader_is_compiled">(kLavaWaveShader).Truth()) {
        for (const Uniform& uniform : kWaveUniforms) s.Set(*uniform.global, s.Call<"shader_get_uniform">(kLavaWaveShader, uniform.name));
    }
    s.Set(Global<"u_outline_w">, s.Call<"shader_get_uniform">(kOutlineShader, "pixelW"));
    s.Set(Global<"u_outline_h">, s.Call<"shader_get_uniform">(kOutlineShader, "pixelH"));
}

Value scr_init_globals(const Script& s) {
    SetAll(s, {{&Global<"version">, "V1.0.3"},
               {&Global<"no_clean_up">, false},
               {&Global<"cheating">, false},
               {&Global<"debug">, false},
               {&Global<"nomusic">, false}});
    // The ticks start at 0, and Wave divides game_tick by 60 to get seconds, so it has to be a
    // number before anything calls Wave. The next GUI element starts as noone (-4) because 0 would
    // be a valid object index.
    SetAll(s, {{&Global<"meta_tick">, 0},
               {&Global<"game_tick">, 0},
               {&Global<"game_tick_micro">, 0},
               {&Global<"level_tick">, 0},
               {&Global<"is_hub">, false},
               {&Global<"completed_level_time_value">, 0},
               {&Global<"gold_counter">, false},
               {&Global<"soul_counter">, false},
               {&Global<"secret_key_counter">, false},
               {&Global<"entered_through_cauldron">, false},
               {&Global<"menu_active">, false},
               {&Global<"pause">, false},
               {&Global<"freeze_player">, false},
               {&Global<"freeze_time">, false},
               {&Global<"_GUI_mass_removal">, false},
               {&Global<"_GUI_next_element">, kNoone},
               {&Global<"mouse_controls">, true},
               {&Global<"rebind_screen">, false},
               {&Global<"key_image_limit">, 4},
               {&Global<"reloaded">, false}});
    s.CallScript<"scr_init_languages">();
    s.Set(Global<"_creator">, kNoone);

    // randomize picks a new seed and returns it. Keeping it and seeding again with the stored
    // value ties the random sequence that follows to the global.
    s.Set(Global<"seed">, s.Call<"randomize">());
    s.Call<"random_set_seed">(s.Get(Global<"seed">));
    SetAll(s, {{&Global<"seed_deco">, 1},
               {&Global<"grav">, 1},
               {&Global<"vspd_max">, 1},
               {&Global<"draw_width">, kDrawWidth},
               {&Global<"draw_height">, kDrawHeight}});
    s.Set(Global<"scale">, s.CallScript<"scr_get_fullscreen_scale">());
    // Read back from the global, which the batch above could not do for its own entries. A scale
    // of 3 gives a window of 640 * 3 = 1920 by 360 * 3 = 1080.
    const double scale = s.Get(Global<"scale">).Real();
    s.Set(Global<"window_width">, s.Get(Global<"draw_width">).Real() * scale);
    s.Set(Global<"window_height">, s.Get(Global<"draw_height">).Real() * scale);
    SetAll(s, {{&Global<"mouse_lock">, false},
               {&Global<"high_res_width">, 2560},
               {&Global<"high_res_height">, 1440},
               {&Global<"deadzone">, 0.1}});
    s.Call<"draw_set_font">(kMenuFont);

    // The gains are products of a volume and its reduce factor, so a factor of 1 leaves the volume
    // unducked: the master gain starts at 0.5 * 1 = 0.5. An index of -1 stands for no playing
    // loop, which ApplyLoopGain accepts. The global save's file name must be set here, since the
    // boot object looks for that file soon after.
    SetAll(s, {{&Global<"master_volume">, 0.5},
               {&Global<"music_volume">, 1},
               {&Global<"sound_volume">, 1},
               {&Global<"ambient_volume">, 1},
               {&Global<"music_index">, -1},
               {&Global<"ambient_index">, -1},
               {&Global<"master_reduce">, 1},
               {&Global<"music_reduce">, 1},
               {&Global<"ambient_reduce">, 1},
               {&Global<"mute_on_focus_loss">, false},
               {&Global<"lost_focus">, false},
               {&Global<"play_arrowshoot">, false},
               {&Global<"play_arrowhit">, false},
               {&Global<"play_switchblock_timer">, 0},
               {&Global<"request_retry_max">, 5},
               {&Global<"request_timespan">, 60},
               {&Global<"savefile_global_filename">, "SaveDataGlobal.sav"},
               {&Global<"cost_skin">, 4},
               {&Global<"cost_potion_color">, 10},
               {&Global<"cost_potion_color_sale">, 1},
               {&Global<"screenshake_value">, 100},
               {&Global<"particle_density">, 100},
               {&Global<"enable_game_timer">, false},
               {&Global<"enable_level_timer">, false},
               {&Global<"enable_death_counter">, false},
               {&Global<"smart_controls">, true},
               {&Global<"smart_controls_sense">, 1},
               {&Global<"throw_indicator_size">, 1},
               {&Global<"auto_skip_level_clear">, false},
               {&Global<"show_level_name_box">, true},
               {&Global<"intro_video">, "media/quillbo.mp4"},
               {&Global<"enable_cursor">, true}});
    s.Call<"window_set_cursor">(kNoCursor);

    s.CallScript<"scr_init_replay">();
    s.CallScript<"scr_macros">();
    // scr_change_language runs both skin scripts again after a switch, so neither may count on
    // being called only once.
    s.CallScript<"scr_init_skin_colors">();
    s.CallScript<"scr_init_skin_sprites">();
    s.Set(Global<"color_rainbow">, 0);
    s.CallScript<"scr_init_achievements">();
    s.CallScript<"scr_init_pausemenu">();

    // The save version is a text, compared with element 0 of the global record; changing it makes
    // records written under the old one fail that check.
    SetAll(s, {{&Global<"credits">, false},
               {&Global<"regrow_time">, 180},
               {&Global<"same_level">, false},
               {&Global<"version_savefile">, "4"}});
    InitUniforms(s);
    s.Set(Global<"heat">, false);
    s.Set(Global<"option_heat">, true);

    // Vertices for this format must be written in the order of these calls, position and then
    // texture coordinate. vertex_format_end returns the finished format, and the global keeps it
    // for later use.
    s.Call<"vertex_format_begin">();
    s.Call<"vertex_format_add_position">();
    s.Call<"vertex_format_add_texcoord">();
    s.Set(Global<"vertex_format_uv">, s.Call<"vertex_format_end">());
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_globals, GAME_FUNCTION(scr_init_globals));

}  // namespace
