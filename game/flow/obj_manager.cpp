// The game manager: one persistent instance that holds the level catalogue and the state the game
// flow shares, and that every script reaches through the global `manager`.
#include "common/GameCode.h"
#include "effects/FrameSurfaces.h"
#include "flow/ManagerDebugKeys.h"
#include "flow/ManagerHud.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

using namespace game;

constexpr int kSuperHub = 99;
// GameMaker's `noone`, the value that names no instance.
constexpr int kNoone = -4;
constexpr int kPotionPool = 10;

using Start = std::pair<const VariableName*, Value>;

// The names are those of variables on the running instance; globals have a name type of their own
// and are set one by one.
void SetAll(const Code& code, std::initializer_list<Start> starts) {
    for (const auto& [name, value] : starts) code.Set(*name, value);
}

// The slide-in animation of one HUD counter.
struct Counter {
    // `timer` runs between 0 and `duration`, and `x` is the eased position that SlideCounters
    // derives from it, from 0 towards `distance`. The HUD subtracts `distance` from `x`, so 0
    // means fully slid out.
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

    // Room start resets `death`, `goal` and `speedrun_timer_level` again for each room, but leaves
    // `speedrun_timer` and `death_counter` alone.
    code.Set(Global<"death">, false);
    code.Set(Global<"goal">, false);
    code.Set(Global<"speedrun_timer">, 0);
    code.Set(Global<"speedrun_timer_level">, 0);
    code.Set(Global<"death_counter">, 0);
    code.Set(Global<"nomove">, false);
    SetAll(code, {{&Var<"current_world">, kSuperHub}, {&Var<"current_level">, 0}, {&Var<"current_hub_spawner">, kNoone}});
    code.Set(Global<"flag_skipped">, false);

    code.Set(Global<"queue_fragments">, code.Call<"ds_queue_create">());
    // The density is a percentage of a hundred fragments, so 50 allows 50. It is read here, which
    // means the setting has to be in place before the manager is created.
    code.Set(Global<"queue_fragments_size">, code.Call<"round">(100 * (code.Get(Global<"particle_density">).Real() / 100)));
    code.Set(Global<"queue_potions">, code.Call<"ds_queue_create">());
    code.Set(Global<"queue_potions_size">, kPotionPool);
    // The trail particle types of ended potions, each kept until the last of its particles has died.
    code.Set(Global<"queue_potion_trail_types">, code.Call<"ds_queue_create">());

    SetAll(code, {{&Var<"video_timer">, 0}, {&Var<"video_end_duration">, 150}});
    code.Set(Global<"surf_background_effects">, -1);
    // Minus one stands for a surface not made yet; the HUD, for one, hands its value to
    // scr_initialize_surface and stores what comes back.
    SetAll(code, {{&Var<"surf_speedruntimer">, -1}, {&Var<"surf_colors">, -1}, {&Var<"surf_high_res">, -1}});
    SetAll(code, {{&Var<"surf_distortion_map">, -1}, {&Var<"surf_edge_pass">, -1}});
    for (const Counter& counter : kCounters) {
        // Every counter starts slid out, 60 to the left of its place, and needs 15 steps to come
        // in.
        SetAll(code, {{counter.timer, 0}, {counter.duration, 15}, {counter.distance, 60}, {counter.x, 0}});
    }

    SetAll(code, {{&Var<"distortion_strength">, 0.5}, {&Var<"abberation_strength">, 0.2}, {&Var<"abberation_weight">, 0.5}});
    code.Set(Var<"color1">, code.Call<"make_colour_rgb">(0, 255, 255));
    code.Set(Var<"color2">, code.Call<"make_colour_rgb">(255, 0, 255));
    // AdvanceAberration reads these: `abberation_cycle` and `abberation_active_frames` are in
    // ticks, and `abberation_inc` is the change of intensity per tick, so going from 0 to the
    // maximum of 0.1 takes about ten ticks.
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

constexpr int kPlayer = 290;
constexpr int kGameplayParent = 48;
constexpr int kMenu = 412;
constexpr int kIntroCutscene = 352;
constexpr int kHalfGravityMarker = 183;
constexpr int kMenuBack = 8;
constexpr int kMenuConfirm = 9;
// Room end frees the surfaces of views 0 to 4.
constexpr int kSavedViews = 5;
// The same element as in flow/LevelStats.h and in the HUD's own constant; the HUD shows as game
// time what PlayTick counts here.
constexpr int kSlotTotalTime = 2;
// Values of `game_state_current` that the step acts on; any other value passes through
// OpeningAndPause without effect.
enum State { kSkipScreen = 2, kIntroState = 5, kPlayState = 1 };

bool Flag(const Code& code, const GlobalName& flag) { return code.Get(flag).Truth(); }
double Number(const Code& code, const VariableName& variable) { return code.Get(variable).Real(); }
bool Pressed(const Code& code, int action) { return code.CallScript<"scr_action_check_pressed">(action).Truth(); }
bool Leaving(const Code& code) { return Pressed(code, kMenuConfirm) || Pressed(code, kMenuBack); }
Value MetaRoom(const Code& code, int index) { return code.CallScript<"scr_get_meta_room">(index); }

// User event n is GameMaker's handler Other_(10 + n): event 2 runs what an object registers as
// Other_12, as the hub gates do with their tick.
void FireOn(const Code& code, int object, int event) {
    code.With(Value(object), [event](const Code& receiver) { receiver.Call<"event_user">(event); });
}

void Increment(const Code& code, const GlobalName& counter) {
    code.Set(counter, code.Get(counter).Real() + 1);
}

// The opening screens hand over to the next one on confirm or back, or on their own.
void OpeningAndPause(const Code& code) {
    const Value state = code.Get(Var<"game_state_current">);
    if (Equal(state, Value(kSkipScreen))) {
        if (Leaving(code) || Number(code, Var<"video_timer">) > Number(code, Var<"video_end_duration">)) {
            code.Call<"room_goto">(MetaRoom(code, 3));
        }
    } else if (Equal(state, Value(kIntroState))) {
        // The timer waits for the cutscene to be done. Counting from 0 against a duration of 150,
        // the strict comparison below moves on in the 151st step after that.
        if (code.GetOn(Value(kIntroCutscene), Var<"done">).Truth()) {
            code.Set(Var<"video_timer">, Number(code, Var<"video_timer">) + 1);
        }
        if (Leaving(code) || Number(code, Var<"video_timer">) > Number(code, Var<"video_end_duration">)) {
            code.Call<"room_goto">(MetaRoom(code, 1));
        }
    } else if (Equal(state, Value(kPlayState)) && !Flag(code, Global<"replay">)) {
        if (Pressed(code, kMenuBack) && !Flag(code, Global<"menu_active">) && !Flag(code, Global<"death">) &&
            !Flag(code, Global<"goal">)) {
            code.CallScript<"scr_activate_menu">();
            code.CallScript<"scr_pause">();
            code.CallScript<"scr_show_pausecontainer">();
        }
    }
}

// PlayTick asks this afresh before the player's events 2 and 3, because an event fired in between
// may have set one of the flags: a player who dies in event 2 gets no event 3 in that tick.
bool PlayerRuns(const Code& code) {
    return !Flag(code, Global<"freeze_player">) && !Flag(code, Global<"death">) && !Flag(code, Global<"goal">) &&
           !Flag(code, Global<"freeze_time">);
}

void AdvanceAberration(const Code& code) {
    // Arriving through a cauldron overrides the periodic effect: the intensity is 0.02 for the
    // first 60 ticks and 1 from the 61st on. The timer behind it goes back to 0 at the next room
    // start.
    if (Flag(code, Global<"entered_through_cauldron">)) {
        code.Set(Var<"timer_abberation_intense">, Number(code, Var<"timer_abberation_intense">) + 1);
        code.Set(Var<"abberation_intensity">, 0.02);
        code.Set(Var<"abberation_active">, false);
        if (Number(code, Var<"timer_abberation_intense">) > 60) code.Set(Var<"abberation_intensity">, 1);
        return;
    }
    const Value level = code.GetOn(code.Get(Global<"manager">), Var<"current_level">);
    // Outside secret levels the intensity stays as it is, which is why room start has to clear it
    // there.
    if (!code.CallScript<"scr_check_if_secret_level">(level).Truth()) return;
    // With a cycle of 300 and 60 active ticks, the effect turns on at ticks 1, 301 and 601 and off
    // at 61, 361 and 661. Both tests are for equality, so a secret level entered at phase 30, with
    // the effect switched off by room start, waits for the next cycle.
    const double phase = std::fmod(code.Get(Global<"game_tick">).Real(), Number(code, Var<"abberation_cycle">));
    if (phase == 1) {
        code.Set(Var<"abberation_active">, true);
    } else if (phase == Number(code, Var<"abberation_active_frames">) + 1) {
        code.Set(Var<"abberation_active">, false);
    }
    const double target = code.Get(Var<"abberation_active">).Truth() ? Number(code, Var<"abberation_intensity_max">) : 0;
    code.Set(Var<"abberation_intensity">,
             code.CallScript<"Approach">(code.Get(Var<"abberation_intensity">), target, code.Get(Var<"abberation_inc">)));
}

// One unpaused tick: the counters, then the gameplay events in their fixed order.
void PlayTick(const Code& code) {
    code.Set(Var<"timer_freeze">, Number(code, Var<"timer_freeze">) + 1);
    // Once the timer has reached the timepoint, scr_unfreeze_time is called in every further tick.
    // A new freeze therefore lasts only if the timer is set back or the timepoint is moved ahead
    // of it; with the timepoint at its initial 0, the first tick of a room already ends the freeze
    // made at room start.
    if (Number(code, Var<"timer_freeze">) >= Number(code, Var<"timepoint_unfreeze">)) {
        code.CallScript<"scr_unfreeze_time">();
    }
    Increment(code, Global<"game_tick">);
    // Worked out from the whole tick count instead of added up, so rounding errors do not pile up:
    // 60 ticks give about 1000 milliseconds and 1000000 microseconds.
    const double milli = code.Get(Global<"game_tick">).Real() * (1.0 / 60) * 1000;
    code.Set(Global<"game_tick_milli">, milli);
    code.Set(Global<"game_tick_micro">, milli * 1000);
    Increment(code, Global<"level_tick">);
    // `nomove` holds back the gameplay events and run timers, while the tick counters above go on;
    // the level's name box still times out.
    if (Flag(code, Global<"nomove">)) return;

    // Death goes before the goal if both are set, so the player gets event 5 or 6 but not both.
    // While either flag stays set the player's events 1 to 3 are withheld, yet the gameplay
    // objects still receive theirs.
    if (Flag(code, Global<"death">)) {
        FireOn(code, kPlayer, 5);
    } else if (Flag(code, Global<"goal">)) {
        FireOn(code, kPlayer, 6);
    }
    // In the first phase the gameplay objects go before the player, in the second and third the
    // player goes first. Objects thus see in events 2 and 3 what the player did in the same phase;
    // another order would show it to them a tick late.
    FireOn(code, kGameplayParent, 1);
    if (!Flag(code, Global<"death">) && !Flag(code, Global<"goal">)) FireOn(code, kPlayer, 1);
    if (PlayerRuns(code)) FireOn(code, kPlayer, 2);
    FireOn(code, kGameplayParent, 2);
    if (PlayerRuns(code)) FireOn(code, kPlayer, 3);
    FireOn(code, kGameplayParent, 3);

    // Tested after the events, so the tick in which the player dies or reaches the goal is no
    // longer counted. `freeze_player` is left out on purpose of the condition: time runs on while
    // only the player is held.
    if (!Flag(code, Global<"freeze_time">) && !Flag(code, Global<"death">) && !Flag(code, Global<"goal">) &&
        code.Call<"instance_exists">(kPlayer).Truth()) {
        const Value slot = code.Get(Global<"savefile">);
        code.Call<"array_set">(slot, kSlotTotalTime, code.Call<"array_get">(slot, kSlotTotalTime).Real() + 1);
        Increment(code, Global<"speedrun_timer">);
        Increment(code, Global<"speedrun_timer_level">);
    }
    AdvanceAberration(code);
}

// Entry i decides over entry i of kCounters, so both lists have to keep the order gold, souls,
// secret keys.
const GlobalName* const kCounterFlags[] = {&Global<"gold_counter">, &Global<"soul_counter">,
                                           &Global<"secret_key_counter">};

void SlideCounters(const Code& code) {
    for (size_t i = 0; i < std::size(kCounters); ++i) {
        const Counter& counter = kCounters[i];
        const bool shown = Flag(code, *kCounterFlags[i]) || Flag(code, Global<"is_hub">);
        // The timer moves one step at a time towards the duration or back to 0, so a counter whose
        // flag changes midway turns round from where it is. A hub shows all three. The manager
        // calls this outside PlayTick, so counters slide during a pause too.
        const Value goal = shown ? code.Get(*counter.duration) : Value(0);
        code.Set(*counter.timer, code.CallScript<"Approach">(code.Get(*counter.timer), goal, 1));
        code.Set(*counter.x, code.CallScript<"ease_out_back">(code.Get(*counter.timer), 0, code.Get(*counter.distance),
                                                              code.Get(*counter.duration), 2));
    }
}

void ManagerStep(const Code& code) {
    // Comes first because the checks for pressed actions further down depend on it.
    code.CallScript<"scr_update_actions">();
    code.CallScript<"scr_handle_mouse_lock">();
    // Meta room 0 is only passed through. room_goto changes the room at the end of the event, not
    // at once, so the return keeps the rest of the step from running here.
    if (Equal(code.Get(BuiltinVar<"room">), MetaRoom(code, 0))) {
        code.Call<"room_goto">(MetaRoom(code, 4));
        return;
    }
    code.CallScript<"scr_handle_lost_focus">();
    code.CallScript<"scr_handle_cursor_sprite">();
    OpeningAndPause(code);
    // The menu acts before the pause is tested, so if one of its events lifts the pause, the game
    // ticks again in this same step.
    if (Flag(code, Global<"menu_active">)) {
        for (const int event : {13, 14, 15}) FireOn(code, kMenu, event);
    }
    if (!Flag(code, Global<"pause">)) PlayTick(code);
    code.CallScript<"scr_reset_sound_globals">();
    SlideCounters(code);
    if (Flag(code, Global<"cheating">)) ManagerDebugKeys_Step(code);
}

bool InSecretLevel(const Code& code) {
    const Value level = code.GetOn(code.Get(Global<"manager">), Var<"current_level">);
    return code.CallScript<"scr_check_if_secret_level">(level).Truth();
}

void ManagerRoomStart(const Code& code) {
    code.CallScript<"scr_room_init">();
    code.CallScript<"scr_room_preload">();
    code.CallScript<"scr_check_collectables">();
    const bool secret = InSecretLevel(code);
    // Only a secret level gets the dimmer 100. A hub keeps 170 even while `current_level` still
    // names a secret level.
    code.CallScript<"scr_set_ambient_light">(0, 0, !secret || Flag(code, Global<"is_hub">) ? 170 : 100);
    code.Set(Var<"abberation_active">, false);
    code.Set(Var<"timer_abberation_intense">, 0);
    // In a secret level the old intensity stays and AdvanceAberration moves it to its target: a 1
    // left over from a cauldron fades by 0.01 a tick once that flag is down. A normal level has
    // nothing that would lower it.
    if (!secret) code.Set(Var<"abberation_intensity">, 0);
    // A single marker instance in the room is enough to halve both values.
    const double gravity = code.Call<"instance_exists">(kHalfGravityMarker).Truth() ? 0.5 : 1;
    code.Set(Global<"grav">, gravity);
    code.Set(Global<"vspd_max">, gravity);
    code.CallScript<"scr_reset_sound_globals">();
    code.Set(Global<"level_tick">, 0);
    code.Set(Global<"death">, false);
    code.Set(Global<"goal">, false);
    code.Set(Global<"speedrun_timer_level">, 0);
    const Value manager = code.Get(Global<"manager">);
    // Taken over at room start, so `current_world` has to be set before the room changes; a later
    // change does not reach the spawner until the next room.
    code.SetOn(manager, Var<"current_hub_spawner">, code.GetOn(manager, Var<"current_world">));
    code.Set(Var<"timer_freeze">, 0);
    code.CallScript<"scr_freeze_time">();
}

void ManagerRoomEnd(const Code& code) {
    for (int view = 0; view < kSavedViews; ++view) {
        const Value surface = code.Call<"view_get_surface_id">(view);
        // A view without a surface, or one whose surface has already vanished, is passed over; the
        // others must be freed by hand, as GameMaker does not reclaim surfaces with the room.
        if (code.Call<"surface_exists">(surface).Truth()) code.Call<"surface_free">(surface);
    }
    code.Call<"camera_destroy">(code.Get(Var<"camera">));
    // Emptied but not destroyed: ManagerCreate makes the queues once, and the next room goes on
    // using them.
    code.Call<"ds_queue_clear">(code.Get(Global<"queue_fragments">));
    code.Call<"ds_queue_clear">(code.Get(Global<"queue_potions">));
}

// A view's own layers show only while that view draws.
void ShowViewLayers(const Code& code, bool shown) {
    const Value lists = code.Get(Var<"view_specific_layers">);
    const Value layers = code.Call<"array_get">(lists, code.Get(BuiltinVar<"view_current">));
    const double count = code.Call<"array_length">(layers).Real();
    for (int i = 0; i < count; ++i) {
        const Value layer = code.Call<"array_get">(layers, i);
        // Minus one marks a place without a layer. Begin and end of a view's drawing have to call
        // this in pairs, or a layer left visible would show up in the views that follow.
        if (!Equal(layer, Value(-1))) code.Call<"layer_set_visible">(layer, shown);
    }
}

// Each view starts with its blend mode; view 0 draws the world's backgrounds under everything else
// and view 4 its foregrounds.
void ManagerDrawBegin(const Code& code) {
    ShowViewLayers(code, true);
    // Views 0 to 4 by index; later views keep the mode they find.
    constexpr int kViewBlendModes[] = {0, 2, 0, 0, 0};
    const double view = code.Get(BuiltinVar<"view_current">).Real();
    // View 1 alone gets mode 2. Setting 0 for view 2 is needed as well, since it would otherwise
    // inherit the mode of view 1.
    for (int v = 0; v < int(std::size(kViewBlendModes)); ++v) {
        if (Equal(view, double(v))) code.CallScript<"gpu_blend">(kViewBlendModes[v]);
    }
    if (Equal(view, 0.0)) code.CallScript<"scr_draw_background_internal">();
    if (Equal(view, 4.0)) code.CallScript<"scr_draw_foreground_internal">();
}

void ManagerDrawEnd(const Code& code) { ShowViewLayers(code, false); }

// The high-resolution surface over everything, then the GUI back in picture units, laid over the
// whole window as the views and the overlay are: in a window that is the game's scale, but a
// fullscreen window on a display of another shape stretches the picture, and a GUI at the game's
// scale would run past the display's edge.
void ManagerDrawGuiEnd(const Code& code) {
    code.Call<"display_set_gui_size">(code.Get(Global<"high_res_width">), code.Get(Global<"high_res_height">));
    code.Call<"draw_surface">(code.Get(Var<"surf_high_res">), 0, 0);
    code.Call<"display_set_gui_size">(code.Get(Global<"draw_width">), code.Get(Global<"draw_height">));
}


// Elements freed while the program shuts down need not detach from their parents.
void ManagerGameEnd(const Code& code) { code.Set(Global<"no_clean_up">, true); }

// The numbers are GameMaker's event subtypes: Other_4 and Other_5 are room start and end, Other_3
// is game end. In a frame Draw_76 prepares the surfaces, Draw_72 and Draw_73 enclose each view,
// Draw_77 composes the picture, Draw_64 lays the HUD over it, and Draw_75 comes last.
GAME_OBJECT(obj_manager, GAME_HANDLER(Create_0, ManagerCreate), GAME_HANDLER(Step_0, ManagerStep),
            GAME_HANDLER(Other_4, ManagerRoomStart), GAME_HANDLER(Other_5, ManagerRoomEnd),
            GAME_HANDLER(Other_3, ManagerGameEnd), GAME_HANDLER(Draw_72, ManagerDrawBegin),
            GAME_HANDLER(Draw_73, ManagerDrawEnd), GAME_HANDLER(Draw_76, FrameSurfaces_Prepare),
            GAME_HANDLER(Draw_77, FrameSurfaces_Compose), GAME_HANDLER(Draw_64, ManagerHud_Draw),
            GAME_HANDLER(Draw_75, ManagerDrawGuiEnd),
            GAME_HANDLER(CleanUp_0, FrameSurfaces_Free));

}  // namespace
