/*
 * Acts on what the player touches at its present position, then runs the tick's visual extras and
 * the replay check. Pickups, goals and the cauldron come before hazards and room edges, so a goal
 * reached in the same tick as a spike is handled first. Several steps rely on values left by other
 * parts of the tick: the `ondownwall` flag and recorded position from the control step, and the
 * timer of the launch trail.
 */
#include "player/PlayerGoalsAndHazards.h"

#include "player/PlayerSkin.h"

#include <numbers>

namespace game {

namespace {

// GameMaker's noone, which instance_place returns when nothing is touched.
constexpr int kNoone = -4;
constexpr int kCollectable = 358, kGoal = 330, kSecretKey = 126, kCauldron = 44, kCauldronExplosion = 84;
constexpr int kTransitionOut = 343, kSpikeParent = 83, kRotateParent = 395, kDroplet = 265;
constexpr int kCollectSound = 23;
constexpr int kScarfSkin = 1, kSkinWithScarf = 9;
constexpr double kRoomMargin = 24;
constexpr double kNoReplayPosition = -10000;
constexpr double kPi = std::numbers::pi;

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }
bool Flag(const Code& code, const VariableName& name) { return code.Get(name).Truth(); }
double X(const Code& code) { return code.Get(BuiltinVar<"x">).Real(); }
double Y(const Code& code) { return code.Get(BuiltinVar<"y">).Real(); }
bool Found(const Value& instance) { return !Equal(instance, Value(kNoone)); }
Value Self(const Code& code) { return code.Get(BuiltinVar<"id">); }

Value Touching(const Code& code, int object) { return code.Call<"instance_place">(X(code), Y(code), object); }

Value MotionDirection(const Code& code) {
    return code.Call<"point_direction">(0, 0, code.Get(Var<"hsp">), code.Get(Var<"vsp">));
}

void Collectable(const Code& code) {
    const Value collectable = Touching(code, kCollectable);
    if (!Found(collectable)) return;
    code.With(collectable, [](const Code& item) {
        item.Call<"audio_play_sound">(kCollectSound, 100, false, item.Get(Global<"sound_volume">));
        item.Call<"instance_destroy">();
    });
    // Set outside the With block, where self is the player again rather than the item.
    code.Set(Var<"collectable_found">, true);
}

void GoalAndSecretKey(const Code& code) {
    const Value goal = Touching(code, kGoal);
    // A goal counts with its portal active, a secret key on mere touch. Both hand the touched
    // instance to the same script.
    if (Found(goal) && code.GetOn(goal, Var<"portal_active">).Truth()) {
        code.CallScript<"scr_player_handle_levelstats_and_leaderboards">(goal);
    }
    const Value key = Touching(code, kSecretKey);
    if (Found(key)) {
        code.Set(Var<"key_found">, true);
        code.CallScript<"scr_player_handle_levelstats_and_leaderboards">(key);
    }
}

// Into the secret level of the current world that the cauldron's letter names, behind a purple
// wipe that the goal transition waits for.
void Cauldron(const Code& code) {
    const Value cauldron = Touching(code, kCauldron);
    if (!Found(cauldron)) return;
    const Value cx = code.GetOn(cauldron, BuiltinVar<"x">), cy = code.GetOn(cauldron, BuiltinVar<"y">);
    code.Call<"instance_create_layer">(cx, cy, "Pixelate_Front", kCauldronExplosion);
    const Value letter = code.Call<"string_upper">(code.GetOn(cauldron, Var<"secret_level">));
    code.CallScript<"scr_unlock_level">(code.GetOn(code.Get(Global<"manager">), Var<"current_world">), letter);
    const double secretTime = Number(code, Var<"transition_out_time_secret">);
    code.Set(Var<"transition_out_time_goal">, secretTime);
    code.Set(Global<"entered_through_cauldron">, true);
    code.Set(Var<"cauldron">, cauldron);
    const Value wipe = code.Call<"instance_create_layer">(0, 0, "GUI", kTransitionOut);
    code.SetOn(wipe, Var<"delay">, secretTime);
    code.SetOn(wipe, Var<"color">, code.Call<"make_colour_rgb">(242, 101, 255));
    // The final value runs 15 longer than the wipe's delay: a secret time of 60 gives the wipe 60
    // and the goal transition 75. The value set before the wipe was created is replaced here.
    code.Set(Var<"transition_out_time_goal">, secretTime + 15);
    code.CallScript<"scr_splatter">(kDroplet, cx, cy, 30, 3, 7, 70, 110, 0.5, 1, code.Call<"make_colour_rgb">(201, 37, 204));
    code.CallScript<"scr_set_music">(0, -1);
    code.CallScript<"scr_level_end_secret">(letter);
}

// A spike spares only a player moving away from it: within a half turn around the way it points,
// both bounds excluded, and never a player at rest.
bool SparedBySpike(const Code& code, const Value& spike) {
    // The direction of a zero motion comes out as 0, which would read as moving right, so rest is
    // ruled out first.
    if (Equal(Number(code, Var<"hsp">), 0) && Equal(Number(code, Var<"vsp">), 0)) return false;
    const double direction = MotionDirection(code).Real();
    const double angle = code.GetOn(spike, Var<"spike_angle">).Real();
    return Greater(direction, angle - 90) && Less(direction, angle + 90);
}

// The killer test gives true for lava tiles, which must not be read as an instance.
bool IsSpike(const Code& code, const Value& killer) {
    return !code.Call<"is_bool">(killer).Truth() && code.Call<"instance_exists">(killer).Truth() &&
           code.CallScript<"instance_is_type">(killer, kSpikeParent).Truth();
}

void Hazards(const Code& code) {
    // Spikes get the direction test; lava, which comes back as true, and other killers fail the
    // level whichever way the player moves.
    const Value killer = code.CallScript<"scr_has_collision_killer">(X(code), Y(code));
    if (Equal(killer, Value(false))) return;
    if (IsSpike(code, killer) && SparedBySpike(code, killer)) return;
    code.CallScript<"scr_fail_level">(Self(code));
}

// There is no edge above the room: a player flung over the top comes down again.
void RoomEdges(const Code& code) {
    const double width = code.Get(BuiltinVar<"room_width">).Real(), height = code.Get(BuiltinVar<"room_height">).Real();
    // In a room 640 wide the level fails from x = 664 on at the right, and below x = -24 at the
    // left.
    if (Greater(Y(code), height + kRoomMargin) || Less(X(code), -kRoomMargin) ||
        GreaterEqual(X(code), width + kRoomMargin)) {
        code.CallScript<"scr_fail_level">(Self(code));
    }
}

void LaunchBurst(const Code& code) {
    // LaunchTrailStep counts this timer up by one a tick, so the burst comes once per launch and
    // not along the whole trail.
    if (!Equal(Number(code, Var<"launch_particles_timer">), 1)) return;
    const Value direction = MotionDirection(code);
    // Equal minimum and maximum, with no change or wiggle, send the particles along one line, that
    // of the player's motion.
    code.Call<"part_type_direction">(code.Get(Global<"part_types">).At(6), direction, direction, 0, 0);
    code.CallScript<"particles_create_burst">(6, 1, 10, code.Get(Var<"launch_x">), code.Get(Var<"launch_y">), 5, 5);
}

void LandingDust(const Code& code) {
    // `ondownwall` still holds the contact measured before the move, so no contact then and a
    // floor one pixel below now means a landing in this tick.
    if (Flag(code, Var<"ondownwall">) || Less(Number(code, Var<"vsp">), 0)) return;
    if (!code.CallScript<"scr_has_collision_player">(X(code), Y(code) + 1).Truth()) return;
    code.CallScript<"particles_create_burst">(5, 1, 10, X(code), code.Get(BuiltinVar<"bbox_bottom">).Real() + 4, 10, 5);
}

void SwayPlants(const Code& code) {
    const double hsp = Number(code, Var<"hsp">);
    if (!code.Call<"instance_exists">(kRotateParent).Truth() || Equal(hsp, 0)) return;
    const Value list = code.Call<"ds_list_create">();
    code.Call<"instance_place_list">(X(code), Y(code), kRotateParent, list, false);
    for (int i = 0; Less(i, code.Call<"ds_list_size">(list).Real()); ++i) {
        const Value plant = code.Call<"ds_list_find_value">(list, i);
        // Comparing the two booleans with != flips the sway for inverted plants: moving right
        // gives pi / 2 for a normal plant and 3 * pi / 2 for an inverted one.
        const bool rightwards = Greater(hsp, 0) != code.GetOn(plant, Var<"inverted">).Truth();
        code.SetOn(plant, Var<"wave_extern">, rightwards ? kPi / 2 : 3 * kPi / 2);
    }
    // A ds_list lives until it is destroyed; without this, ticks of movement would each leave one
    // behind.
    code.Call<"ds_list_destroy">(list);
}

double Sign(const Code& code, double value) { return code.Call<"sign">(value).Real(); }
double Rounded(const Code& code, const VariableName& name) { return code.Call<"round">(code.Get(name)).Real(); }

// The scarf drifts away against the movement, or behind a player at rest, and flutters with a
// wave whose second strip runs a quarter period behind the first.
void Scarf(const Code& code) {
    if (!Equal(code.Get(Global<"savefile_global">).At(kScarfSkin), Value(kSkinWithScarf))) return;
    // Rounded speeds decide the drift, so an `hsp` of 0.3 counts as rest.
    const double hsp = Rounded(code, Var<"hsp">), vsp = Rounded(code, Var<"vsp">);
    const double facing = Sign(code, Number(code, Var<"facing">));
    // An `hsp` of 3 with a `vsp` of -2 gives (-4, 1). With no horizontal speed the facing takes
    // over: (-5, 0) at rest facing right, (-4, 1) when rising straight up.
    double sy = -Sign(code, vsp), sx = -4 * Sign(code, hsp);
    if (Equal(hsp, 0)) {
        sx = -5 * facing;
        sy = 0;
        if (!Equal(vsp, 0)) {
            sy = -Sign(code, vsp);
            sx = -4 * facing;
        }
    }
    double wave = Number(code, Var<"scarf_ywave">) + kPi / 40;
    if (Equal(wave, 2 * kPi)) wave = 0;
    code.Set(Var<"scarf_ywave">, wave);
    const double offset = Number(code, Var<"scarf_yoffset_normal">);
    const Value scarf1 = code.Get(Var<"scarf1">), scarf2 = code.Get(Var<"scarf2">);
    code.CallScript<"trail_update">(scarf1, X(code), Y(code) + offset - 1);
    code.CallScript<"trail_move">(scarf1, sx, sy + code.Call<"sin">(wave).Real());
    // The second strip starts 2 pixels toward the facing side and one pixel lower than the first.
    code.CallScript<"trail_update">(scarf2, X(code) + Number(code, Var<"facing">) * 2, Y(code) + offset);
    code.CallScript<"trail_move">(scarf2, sx, sy + code.Call<"sin">(wave + kPi / 2).Real());
}

// A replay that has drifted from its recording is reported and goes on; outside a replay the
// tick is recorded.
void ReplayCheckAndRecord(const Code& code) {
    const double rx = Number(code, Var<"_x_replay">), ry = Number(code, Var<"_y_replay">);
    // Outside a replay, or on a tick without a record, the position is at its no-position mark and
    // the comparison is skipped.
    if (!Equal(rx, kNoReplayPosition) && !Equal(ry, kNoReplayPosition) && (!Equal(rx, X(code)) || !Equal(ry, Y(code)))) {
        code.Call<"show_debug_message">("REPLAY ERROR REEEEEEEEEEEEEEEEE");
    }
    if (!code.Get(Global<"replay">).Truth()) code.CallScript<"scr_save_replay_state">();
}

}  // namespace

void PlayerGoalsAndHazards(const Code& code) {
    Collectable(code);
    GoalAndSecretKey(code);
    Cauldron(code);
    code.CallScript<"scr_handle_hub_interactables">();
    Hazards(code);
    RoomEdges(code);
    LaunchBurst(code);
    LandingDust(code);
    SwayPlants(code);
    PlayerReadSkinSprites(code);
    Scarf(code);
    ReplayCheckAndRecord(code);
}

}  // namespace game
