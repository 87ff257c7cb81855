/*
 * Turns one tick's commands, wall contacts and gravity into the player's speed, aim and throws.
 * Results travel through the instance's variables: ReadCommands fills the `real_input_` ones,
 * MeasureContacts the wall flags and ReadMouse `mx` and `my`, and later helpers read them back, so
 * these three have to run first. The ground state then picks Walk or Fall, both of which steer
 * through Steer, and Updraft adds to the speed they leave. During a replay the commands and the
 * throw angle come from the recording, and camera mode, aiming and the reset key are skipped.
 * Camera mode in turn blocks steering, aiming and throws.
 */
#include "player/PlayerControl.h"

#include <cmath>

namespace game {

namespace {

enum Action { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kAimStick = 4, kPotion = 5, kCamera = 6, kReset = 7 };
enum Record { kRecordX = 0, kRecordY = 1, kRecordLeft = 4, kRecordRight = 5, kRecordPotion = 6, kRecordAngle = 7 };

constexpr int kCam = 251;
constexpr int kUpdraft = 53;
constexpr int kPurpleDroplet = 240;
constexpr int kBubbleSound = 28, kBurstSound = 1;
constexpr int kKeyboardAndMouse = 1;
constexpr int kLeftStick = 33000, kRightStick = 33001;
constexpr int kLeftStickX = 32785, kLeftStickY = 32786, kRightStickX = 32787, kRightStickY = 32788;
constexpr double kStickDeadZone = 0.3;
// Marks a tick without a recorded position. The constant of the same name in
// PlayerGoalsAndHazards.cpp has to hold the same value, since the replay check there compares
// against it.
constexpr double kNoReplayPosition = -10000;

bool Held(const Code& code, int action) { return code.CallScript<"scr_action_check">(action).Truth(); }
bool Pressed(const Code& code, int action) { return code.CallScript<"scr_action_check_pressed">(action).Truth(); }
bool Flag(const Code& code, const VariableName& name) { return code.Get(name).Truth(); }
bool Flag(const Code& code, const GlobalName& name) { return code.Get(name).Truth(); }
double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }
double Number(const Code& code, const GlobalName& name) { return code.Get(name).Real(); }
double X(const Code& code) { return code.Get(BuiltinVar<"x">).Real(); }
double Y(const Code& code) { return code.Get(BuiltinVar<"y">).Real(); }

void Add(const Code& code, const VariableName& name, double amount) { code.Set(name, Number(code, name) + amount); }

void ApproachTo(const Code& code, const VariableName& name, double target, double step) {
    code.Set(name, code.CallScript<"Approach">(code.Get(name), target, step));
}

void ReadCommands(const Code& code) {
    if (Flag(code, Global<"replay">)) {
        const Value record = code.Call<"ds_list_find_value">(code.Get(Global<"replay_list">), code.Get(Global<"level_tick">));
        // A tick without a record leaves the `real_input_` variables as the tick before left them,
        // and the replay position at its no-position mark.
        if (!code.Call<"is_array">(record).Truth()) return;
        code.Set(Var<"real_input_left">, record.At(kRecordLeft));
        code.Set(Var<"real_input_right">, record.At(kRecordRight));
        code.Set(Var<"real_input_potion">, record.At(kRecordPotion));
        code.Set(Var<"throw_angle">, record.At(kRecordAngle));
        code.Set(Var<"_x_replay">, record.At(kRecordX));
        code.Set(Var<"_y_replay">, record.At(kRecordY));
        return;
    }
    code.Set(Var<"real_input_left">, Held(code, kLeft));
    code.Set(Var<"real_input_right">, Held(code, kRight));
    code.Set(Var<"real_input_potion">, Pressed(code, kPotion));
}

// Probes one pixel beyond the player's position on four sides. The flags name screen directions,
// so under flipped gravity the player stands on `onupwall`.
void MeasureContacts(const Code& code) {
    const struct {
        const VariableName* flag;
        double dx, dy;
    } kContacts[] = {{&Var<"ondownwall">, 0, 1}, {&Var<"onupwall">, 0, -1}, {&Var<"onleftwall">, -1, 0}, {&Var<"onrightwall">, 1, 0}};
    const double x = X(code), y = Y(code);
    for (const auto& contact : kContacts) {
        code.Set(*contact.flag, code.CallScript<"scr_has_collision_player">(x + contact.dx, y + contact.dy).Truth());
    }
}

void ReadMouse(const Code& code) {
    const double mouseX = code.Get(BuiltinVar<"mouse_x">).Real(), mouseY = code.Get(BuiltinVar<"mouse_y">).Real();
    const double roomWidth = code.Get(BuiltinVar<"room_width">).Real(), roomHeight = code.Get(BuiltinVar<"room_height">).Real();
    // Scales the mouse from room size to view size and shifts it by the camera corner: halfway
    // across the room, with a `draw_width` of 480 and a corner at 100, gives 240 + 100 = 340.
    code.Set(Var<"mx">, mouseX / roomWidth * Number(code, Global<"draw_width">) + Number(code, Global<"cam_x_corner">));
    code.Set(Var<"my">, mouseY / roomHeight * Number(code, Global<"draw_height">) + Number(code, Global<"cam_y_corner">));
}

void CameraMode(const Code& code) {
    const bool exists = code.Call<"instance_exists">(kCam).Truth();
    // Keeps the press that turns camera mode on from turning it off again in the block below,
    // which tests the same press.
    bool toggledOn = false;
    if (!Flag(code, Var<"camera_mode">) && Pressed(code, kCamera) && Flag(code, Var<"grounded">) &&
        Equal(Number(code, Var<"hsp">), 0)) {
        code.Set(Var<"camera_mode">, true);
        if (exists) code.SetOn(Value(kCam), Var<"smoothing">, false);
        toggledOn = true;
    }
    if (!toggledOn && Flag(code, Var<"camera_mode">) && Pressed(code, kCamera)) {
        code.Set(Var<"camera_mode">, false);
        if (exists) code.SetOn(Value(kCam), Var<"smoothing">, true);
    }
    if (!Flag(code, Var<"camera_mode">) || !exists) return;
    const double speed = Number(code, Var<"camspeed">);
    const double dx = (double(Held(code, kRight)) - double(Held(code, kLeft))) * speed;
    const double dy = (double(Held(code, kDown)) - double(Held(code, kUp))) * speed;
    // Inside the callback `cam` is the camera, so the player's `camspeed` has to be read
    // beforehand and captured.
    code.With(Value(kCam), [dx, dy](const Code& cam) {
        cam.Set(BuiltinVar<"x">, X(cam) + dx);
        cam.Set(BuiltinVar<"y">, Y(cam) + dy);
    });
}

// The mouse as a stick around the display's centre: kept on a circle of `mouse_radius`.
void AimSmart(const Code& code) {
    const double cx = code.Call<"display_get_width">().Real() / 2, cy = code.Call<"display_get_height">().Real() / 2;
    const Value mouseX = code.Call<"display_mouse_get_x">(), mouseY = code.Call<"display_mouse_get_y">();
    const double radius = Number(code, Var<"mouse_radius">);
    // Inside the circle the mouse is left alone. With a radius of 100, a mouse 300 pixels right of
    // the centre is put back to 100 pixels right, its direction unchanged.
    if (Greater(code.Call<"point_distance">(cx, cy, mouseX, mouseY).Real(), radius)) {
        const Value towards = code.Call<"point_direction">(cx, cy, mouseX, mouseY);
        code.Call<"display_mouse_set">(cx + code.Call<"lengthdir_x">(radius, towards).Real(),
                                       cy + code.Call<"lengthdir_y">(radius, towards).Real());
    }
    code.Set(Var<"throw_angle">,
             code.Call<"point_direction">(cx, cy, code.Call<"display_mouse_get_x">(), code.Call<"display_mouse_get_y">()));
}

// Each connected pad's aiming sticks, the right one first, past the dead zone on either axis.
void AimPads(const Code& code) {
    const Value bindings = code.Get(Global<"actions">).At(kAimStick).At(3);
    const struct {
        int stick, axisX, axisY;
    } kSticks[] = {{kRightStick, kRightStickX, kRightStickY}, {kLeftStick, kLeftStickX, kLeftStickY}};
    const double pads = code.Call<"gamepad_get_device_count">().Real();
    for (int pad = 0; pad < pads; ++pad) {
        if (!code.Call<"gamepad_is_connected">(pad).Truth()) continue;
        // A later match overwrites an earlier one: with both sticks bound and pushed, the left one
        // sets the angle, and a higher pad number wins over a lower. With no stick pushed the
        // angle stays as it was.
        for (const auto& stick : kSticks) {
            if (!code.Call<"array_contains">(bindings, stick.stick).Truth()) continue;
            const Value ax = code.Call<"gamepad_axis_value">(pad, stick.axisX);
            const Value ay = code.Call<"gamepad_axis_value">(pad, stick.axisY);
            // One axis is enough: (0.1, -0.5) passes and aims at about 79 degrees, while (0.2,
            // 0.2) is ignored.
            if (GreaterEqual(std::fabs(ax.Real()), kStickDeadZone) || GreaterEqual(std::fabs(ay.Real()), kStickDeadZone)) {
                code.Set(Var<"throw_angle">, code.Call<"point_direction">(0, 0, ax, ay));
            }
        }
    }
}

void Aim(const Code& code) {
    if (!Equal(Number(code, Global<"controller_type">), kKeyboardAndMouse)) {
        AimPads(code);
    } else if (Flag(code, Global<"smart_controls">)) {
        AimSmart(code);
    } else {
        code.Set(Var<"throw_angle">, code.Call<"point_direction">(X(code), Y(code), code.Get(Var<"mx">), code.Get(Var<"my">)));
    }
}

// Walking on the ground or steering in the air toward one side, when that key alone is held and
// no wall is in the way; whether it did.
bool Steer(const Code& code, double step) {
    const bool left = Flag(code, Var<"real_input_left">), right = Flag(code, Var<"real_input_right">);
    const double top = Number(code, Var<"maxwalkspeed">);
    const struct {
        bool wanted;
        const VariableName* wall;
        double direction;
        const VariableName* input;
    } kSides[] = {{left && !right, &Var<"onleftwall">, -1, &Var<"input_left">},
                  {right && !left, &Var<"onrightwall">, 1, &Var<"input_right">}};
    for (const auto& side : kSides) {
        if (!side.wanted || Flag(code, *side.wall)) continue;
        // Speed beyond walking pace toward the held side is kept: with a top of 3, an `hsp` of 5
        // stays 5 when right is held, but -5 is brought toward 3. Facing and the input flag are
        // set either way.
        if (Less(Number(code, Var<"hsp">) * side.direction, top)) ApproachTo(code, Var<"hsp">, top * side.direction, step);
        code.Set(Var<"facing">, side.direction);
        code.Set(*side.input, true);
        return true;
    }
    return false;
}

void Walk(const Code& code) {
    // Landing ends a glide, and the normal gravity values have to come back with it, since Fall
    // takes its pull and its terminal speed from them.
    if (Flag(code, Var<"gliding">)) {
        code.Set(Var<"gliding">, false);
        code.Set(Var<"gravityinc">, code.Get(Var<"grav_normal">));
        code.Set(Var<"maxgravity">, code.Get(Var<"maxgrav_normal">));
    }
    if (Flag(code, Var<"onleftwall">) || Flag(code, Var<"onrightwall">) || Equal(Number(code, Var<"hsp">), 0)) {
        code.Set(Var<"xacc">, 0);
    }
    code.Set(Var<"yacc">, 0);
    const double walk = Number(code, Var<"walkspeed">);
    // Camera mode is tested first, so that Steer does not run in it. The player then brakes at
    // half the walking step, as with no key, both keys or a wall on the wanted side.
    if (Flag(code, Var<"camera_mode">) || !Steer(code, walk)) ApproachTo(code, Var<"hsp">, 0, walk / 2);
}

void Fall(const Code& code) {
    // Steer's result is ignored: in the air a released key does not brake `hsp`. The step is a
    // fifth of the one on the ground, 0.1 for a `walkspeed` of 0.5.
    if (!Flag(code, Var<"bubbling">) && !Flag(code, Var<"dark_bubbling">) && !Flag(code, Var<"camera_mode">)) {
        Steer(code, Number(code, Var<"walkspeed">) / 5);
    }
    const double flip = Number(code, Var<"gravflip">), limit = Number(code, Global<"vspd_max">);
    // The parachute value is a lower bound: with 0.5 for it and a `vspd_max` of 1, a `maxgravity`
    // of 4 gives 4, but 0.2 gives 0.5. `gravflip` then supplies the sign.
    const double terminal = std::fmax(Number(code, Var<"maxgrav_parachute">), Number(code, Var<"maxgravity">) * limit);
    const double step = Number(code, Var<"gravityinc">) * Number(code, Global<"grav">);
    ApproachTo(code, Var<"vsp">, terminal * flip, step);
    if (Flag(code, Var<"gliding">) &&
        Greater(std::fabs(Number(code, Var<"vsp">)), std::fabs(Number(code, Var<"maxgravity">) * flip))) {
        ApproachTo(code, Var<"vsp">, terminal * flip * limit, step);
    }
}

void Updraft(const Code& code) {
    if (Flag(code, Var<"dark_bubbling">)) return;
    const Value updraft = code.Call<"instance_place">(X(code), Y(code), kUpdraft);
    // With no updraft touched, instance_place gives noone, -4, which counts as false in GameMaker.
    if (!updraft.Truth()) return;
    const double strength = Number(code, Var<"updraft_strength">);
    // Added after Walk or Fall, so this tick's push is not limited by `maxwalkspeed` or the
    // terminal speed.
    Add(code, Var<"hsp">, strength * code.GetOn(updraft, Var<"hsp_dir">).Real());
    Add(code, Var<"vsp">, strength * code.GetOn(updraft, Var<"vsp_dir">).Real());
}

void PlayBubbleBackwards(const Code& code, const Value& bubble) {
    code.With(bubble, [](const Code& held) {
        held.Set(BuiltinVar<"sprite_index">, held.Get(Var<"sprite_backwards">));
        held.Set(Var<"_image_index">, 0);
        held.Set(Var<"_image_speed">, 1);
    });
}

// Out of the dark bubble with an explosion where it held the player.
void BurstBubble(const Code& code) {
    const Value bubble = code.Get(Var<"bubble_reminder">);
    code.Set(Var<"dark_bubbling">, false);
    code.Set(Var<"gravityinc">, code.Get(Var<"grav_normal">));
    PlayBubbleBackwards(code, bubble);
    code.CallScript<"scr_shockwave_create">(3, X(code), Y(code), 0.1, 0.65, 30, 1, 0.25, 0, "dark_bubble");
    code.CallScript<"scr_splatter">(kPurpleDroplet, code.GetOn(bubble, BuiltinVar<"x">), code.GetOn(bubble, BuiltinVar<"y">),
                                    20, 0, 5, 0, 360, 0.5, 1, code.Call<"make_colour_rgb">(201, 37, 204));
    // Unlike the ordinary throw, this one neither checks nor resets `timer_potion`, and it runs
    // the new potion's user events 2 and 4 at once.
    const Value potion = code.CallScript<"scr_handle_potionthrow">();
    code.With(potion, [](const Code& thrown) {
        thrown.Call<"event_user">(2);
        thrown.Call<"event_user">(4);
    });
    code.Call<"audio_stop_sound">(kBubbleSound);
    code.Call<"audio_sound_pitch">(kBurstSound, code.Call<"random_range">(0.9, 1.1));
    code.Call<"audio_play_sound">(kBurstSound, 100, false, code.Get(Global<"sound_volume">));
}

void PotionsAndDarkBubble(const Code& code) {
    if (!Flag(code, Var<"dark_bubbling">)) {
        // The test is strict and the timer is counted up before it: after a throw with a cooldown
        // of 20, the next can come when the timer reaches 21.
        if (Flag(code, Var<"real_input_potion">) && Greater(Number(code, Var<"timer_potion">), Number(code, Var<"potion_cooldown">))) {
            code.CallScript<"scr_handle_potionthrow">();
            code.Set(Var<"timer_potion">, 0);
        }
        return;
    }
    // Walk or Fall has already run this tick, so the zero pull takes hold from the next one;
    // BurstBubble puts the normal value back.
    code.Set(Var<"gravityinc">, 0);
    Add(code, Var<"timer_dark_bubble">, 1);
    if (Greater(Number(code, Var<"timer_dark_bubble">), Number(code, Var<"dark_bubble_deathtime">))) {
        PlayBubbleBackwards(code, code.Get(Var<"bubble_reminder">));
        code.Call<"audio_stop_sound">(kBubbleSound);
        code.CallScript<"scr_fail_level">(code.Get(BuiltinVar<"id">));
    }
    if (Flag(code, Var<"real_input_potion">)) BurstBubble(code);
}

}  // namespace

void PlayerControlStep(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_x_replay">, kNoReplayPosition);
    code.Set(Var<"_y_replay">, kNoReplayPosition);
    ReadCommands(code);
    Add(code, Var<"timer_hit">, -1);
    // Steer sets these to true and no other helper here clears them, so they start each tick as
    // false; the body sprite's walking state depends on them.
    code.Set(Var<"input_left">, false);
    code.Set(Var<"input_right">, false);
    MeasureContacts(code);
    ReadMouse(code);
    code.CallScript<"scr_handle_gravitygates">();
    // Read after the gravity gates script, so that a flip made there counts for this tick. With a
    // flip of -1 the ceiling is the ground.
    const double flip = Number(code, Var<"gravflip">);
    code.Set(Var<"grounded">, (Equal(flip, 1) && Flag(code, Var<"ondownwall">)) || (Equal(flip, -1) && Flag(code, Var<"onupwall">)));

    const bool replay = Flag(code, Global<"replay">);
    if (!replay && !Flag(code, Global<"is_hub">)) CameraMode(code);
    if (!replay && !Flag(code, Var<"camera_mode">)) Aim(code);
    if (Flag(code, Var<"grounded">)) {
        Walk(code);
    } else {
        Fall(code);
    }
    Updraft(code);
    Add(code, Var<"timer_potion">, 1);
    if (!Flag(code, Var<"camera_mode">)) PotionsAndDarkBubble(code);
    if (!replay && Pressed(code, kReset)) code.CallScript<"scr_fail_level">(code.Get(BuiltinVar<"id">));
}

}  // namespace game
