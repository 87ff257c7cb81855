// The player: its state and constants, what its creation builds, the camera-mode frame over the
// screen, and what it frees. Its control and movement steps live in PlayerControl.cpp and
// PlayerMovement.cpp, its death and goal events in PlayerTransitions.cpp, its drawing in
// PlayerDraw.cpp.
#include "common/GameCode.h"
#include "player/PlayerControl.h"
#include "player/PlayerDraw.h"
#include "player/PlayerMovement.h"
#include "player/PlayerSkin.h"
#include "player/PlayerTransitions.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

// Creation runs in a fixed order because later steps read back instance variables that earlier
// ones stored: the constants precede the start state that copies from them, and the draw position
// needs the offsets set there. The handlers here share state with the control, movement,
// transition and drawing steps only through the instance and the globals. Handles to the trails,
// lists and grid are kept in instance variables, and clean-up releases them from there. The table
// at the end ties each function to its object event.
constexpr int kNoone = -4;
constexpr int kWhite = 16777215;
constexpr int kIndicator = 42;
constexpr int kMask = 476;
constexpr int kLightSprite = 177;
constexpr int kCameraFrame = 426;
constexpr int kSuperHub = 99;
constexpr int kRecentPositions = 300;
// Stored in both replay coordinates at creation, as a value far from ordinary room positions.
constexpr double kNoReplayPosition = -10000;

using Field = std::pair<const VariableName*, Value>;

// Writes in list order, but every value in the braces is worked out before the first write. An
// entry therefore cannot read a field set earlier in the same list, which is why the constants and
// the state derived from them are set by two separate calls.
void SetAll(const Code& code, std::initializer_list<Field> fields) {
    for (const auto& [name, value] : fields) code.Set(*name, value);
}

Value Own(const Code& code, const VariableName& name) { return code.Get(name); }

void SetConstants(const Code& code) {
    SetAll(code, {{&Var<"walkspeed">, 1},
                  {&Var<"maxwalkspeed">, 1},
                  {&Var<"grav_normal">, 0.2},
                  {&Var<"maxgrav_normal">, 9.35},
                  {&Var<"grav_parachute">, 0.1},
                  {&Var<"maxgrav_parachute">, 2},
                  {&Var<"speed_x_max">, 18},
                  {&Var<"speed_y_max">, 19},
                  {&Var<"throw_strength">, 8},
                  {&Var<"updraft_strength">, 0.4},
                  {&Var<"potion_cooldown">, 5},
                  {&Var<"indicator_distance">, 20},
                  {&Var<"bubble_duration">, 30},
                  {&Var<"dark_bubble_deathtime">, 90},
                  {&Var<"hit_duration">, 30},
                  {&Var<"camspeed">, 5},
                  {&Var<"launch_particles_duration">, 20},
                  {&Var<"launch_particles_time_to_delete">, 30},
                  {&Var<"mask_normal">, kMask}});
    // The active mask starts out equal to mask_normal, so the two must be changed together.
    code.Set(BuiltinVar<"mask_index">, kMask);
}

// Needs SetConstants to have run: gravityinc starts at 0.2, maxgravity at 9.35, timer_potion at 5
// and launch_particles_timer at 20, each copied from a constant. The previous and launch positions
// start at the creation point, so a difference taken from them is 0 until the player moves. Fields
// that refer to another instance start at -4, GameMaker's noone.
void SetStartState(const Code& code) {
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    SetAll(code, {{&Var<"hsp">, 0},
                  {&Var<"vsp">, 0},
                  {&Var<"xacc">, 0},
                  {&Var<"yacc">, 0},
                  {&Var<"xdelta">, 0},
                  {&Var<"ydelta">, 0},
                  {&Var<"gravflip">, 1},
                  {&Var<"gravityinc">, Own(code, Var<"grav_normal">)},
                  {&Var<"maxgravity">, Own(code, Var<"maxgrav_normal">)},
                  {&Var<"grounded">, false},
                  {&Var<"onleftwall">, false},
                  {&Var<"onrightwall">, false},
                  {&Var<"onupwall">, false},
                  {&Var<"ondownwall">, false},
                  {&Var<"xprev">, x},
                  {&Var<"yprev">, y},
                  {&Var<"real_input_left">, false},
                  {&Var<"real_input_right">, false},
                  {&Var<"real_input_potion">, false},
                  {&Var<"input_left">, false},
                  {&Var<"input_right">, false},
                  {&Var<"throw_angle">, 0},
                  {&Var<"mx">, 0},
                  {&Var<"my">, 0},
                  {&Var<"timer_potion">, Own(code, Var<"potion_cooldown">)},
                  {&Var<"_x_replay">, kNoReplayPosition},
                  {&Var<"_y_replay">, kNoReplayPosition},
                  {&Var<"camera_mode">, false},
                  {&Var<"gliding">, false},
                  {&Var<"parachute_id">, kNoone},
                  {&Var<"bubbling">, false},
                  {&Var<"timer_bubble">, 0},
                  {&Var<"dark_bubbling">, false},
                  {&Var<"timer_dark_bubble">, 0},
                  {&Var<"bubble_reminder">, kNoone},
                  {&Var<"portal_reminder">, kNoone},
                  {&Var<"timer_hit">, 0},
                  {&Var<"cauldron">, kNoone},
                  {&Var<"collectable_found">, false},
                  {&Var<"key_found">, false},
                  {&Var<"tick">, 0},
                  {&Var<"id_close_gate">, kNoone},
                  {&Var<"_image_speed">, 1},
                  {&Var<"launch_x">, x},
                  {&Var<"launch_y">, y},
                  {&Var<"launch_particles_timer">, Own(code, Var<"launch_particles_duration">)},
                  {&Var<"timer_death">, 0},
                  {&Var<"timer_goal">, 0}});
}

// What reaching the goal leads to: the replay of the run, or with the level-clear screen skipped
// the next level, or the super hub after a secret level.
void ChooseGoalScript(const Code& code) {
    // Stays empty except for the super hub, the one destination here that is given an argument.
    // The replay script is the default, and it stands unless the level-clear screen is skipped.
    Value args = code.Call<"array_create">(0);
    Value script = code.Get(Global<"scr_enter_same_level_but_replay">);
    if (code.Get(Global<"auto_skip_level_clear">).Truth()) {
        const Value level = code.GetOn(code.Get(Global<"manager">), Var<"current_level">);
        if (code.CallScript<"scr_check_if_secret_level">(level).Truth()) {
            script = code.Get(Global<"scr_enter_hub">);
            args.SetAt(0, kSuperHub);
        } else {
            script = code.Get(Global<"scr_advance_level">);
        }
    }
    // Script and arguments are stored as a pair, after the branches have settled both, so they
    // always match.
    code.Set(Var<"script_end">, script);
    code.Set(Var<"script_end_args">, args);
}

void PlayerCreate(const Code& code) {
    code.EventInherited();
    PlayerReadSkinSprites(code);

    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    SetAll(code, {{&Var<"scarf_length">, 4}, {&Var<"scarf_yoffset_normal">, 1}, {&Var<"scarf_ywave">, 0}});
    const double length = Own(code, Var<"scarf_length">).Real(), offset = Own(code, Var<"scarf_yoffset_normal">).Real();
    // The second trail starts one pixel lower and takes a length one greater. With y at 100, the
    // first gets length 4 at 100 + 1 - 1 = 100 and the second length 5 at 101.
    code.Set(Var<"scarf1">, code.CallScript<"trail_create">(length, x, y + offset - 1));
    code.Set(Var<"scarf2">, code.CallScript<"trail_create">(length + 1, x, y + offset));

    if (!code.Get(Global<"replay">).Truth()) code.CallScript<"scr_new_replay">();
    SetConstants(code);
    SetStartState(code);

    // 300 columns by 2 rows. GameMaker does not free grids and lists along with the instance, so
    // each one made here needs its destroy call in PlayerCleanUp.
    code.Set(Var<"inputlist">, code.Call<"ds_grid_create">(kRecentPositions, 2));
    code.Set(Var<"keylist">, code.Call<"ds_list_create">());
    code.Call<"ds_list_clear">(Own(code, Var<"keylist">));

    // The position is floored before the offset is added, so drawing starts on a whole pixel: xacc
    // is still 0 here, and an x of 100.7 gives 100. This must come after SetStartState, which
    // creates xacc and yacc.
    code.Set(Var<"draw_x">, code.Call<"floor">(x).Real() + Own(code, Var<"xacc">).Real());
    code.Set(Var<"draw_y">, code.Call<"floor">(y).Real() + Own(code, Var<"yacc">).Real());
    code.Set(Var<"facing">, code.Get(BuiltinVar<"image_xscale">));
    // The sensitivity is read once, at creation: a setting of 0.5 gives a radius of 100.
    code.Set(Var<"mouse_radius">, 200 * code.Get(Global<"smart_controls_sense">).Real());
    // The 0, 0 does not place the arrowhead, whose triangle is drawn from its own corner fields.
    code.Set(Var<"player_indicator">, code.Call<"instance_create_layer">(0, 0, "GUI", kIndicator));

    // The choice follows the setting and the level as they are at creation, not as they are when
    // the goal is reached.
    ChooseGoalScript(code);
    SetAll(code, {{&Var<"transition_out_time_death">, 45},
                  {&Var<"transition_out_time_secret">, 200},
                  {&Var<"transition_out_time_goal">, 75}});
    code.Set(Var<"list_part_types_to_delete">, code.Call<"ds_list_create">());
    code.Set(Var<"launch_color">, code.CallScript<"scr_get_skin_color_potion_1">());
    code.CallScript<"light_create">(kLightSprite, kWhite, 0.4, 0.7);
}

void PlayerDrawGui(const Code& code) {
    // The Draw GUI event uses screen coordinates, so the frame stays put at the top left while the
    // camera moves.
    if (Own(code, Var<"camera_mode">).Truth()) code.Call<"draw_sprite">(kCameraFrame, 0, 0, 0);
}

// The lists of carried keys and recent positions are made anew with every player, so they go with it.
// So do the particle types of a launch trail whose clearing time the player did not live to see.
void PlayerCleanUp(const Code& code) {
    // GameMaker runs this event when the room ends as well as when the instance is destroyed, so
    // the handles are released either way.
    code.EventInherited();
    code.CallScript<"trail_destroy">(Own(code, Var<"scarf1">));
    code.CallScript<"trail_destroy">(Own(code, Var<"scarf2">));
    // Must come before the list is destroyed: destroying a list frees only the list, not the
    // particle types whose ids it holds.
    code.CallScript<"scr_player_clear_part_types">();
    code.Call<"ds_list_destroy">(Own(code, Var<"list_part_types_to_delete">));
    code.Call<"ds_list_destroy">(Own(code, Var<"keylist">));
    code.Call<"ds_grid_destroy">(Own(code, Var<"inputlist">));
}

// Other_10 is user event 0, so Other_12, 13, 15 and 16 are user events 2, 3, 5 and 6. GameMaker
// does not fire these by itself, so the order of control, movement, death and goal steps is set by
// whoever calls them. Draw_64 is the Draw GUI event.
GAME_OBJECT(obj_player, GAME_HANDLER(Create_0, PlayerCreate), GAME_HANDLER(Other_12, PlayerControlStep),
            GAME_HANDLER(Other_13, PlayerMovementStep), GAME_HANDLER(Other_15, PlayerDeathStep),
            GAME_HANDLER(Other_16, PlayerGoalStep), GAME_HANDLER(Draw_0, PlayerDraw),
            GAME_HANDLER(Draw_64, PlayerDrawGui), GAME_HANDLER(CleanUp_0, PlayerCleanUp));

}  // namespace
