#include "player/PotionExplosion.h"

#include <string>

namespace game {

namespace {

constexpr int kPlayer = 290, kSwitch = 176, kGateBlock = 193;
constexpr int kDebris[] = {145, 256};
constexpr int kLoudBlocks = 384, kQuietBlocks = 375;
constexpr int kPress = 6;
constexpr int kBreakSound = 7;
// The size of every push, in pixels per tick: inside the range in full, outside not at all.
constexpr double kPush = 7;

struct Blast {
    Value x, y;
    double range;
};

// Runs the effect, with the direction from the blast to the instance, on each instance of the
// object closer to the blast than its range.
template <class Effect>
void InRange(const Code& code, const Blast& blast, int object, Effect&& effect) {
    code.With(Value(object), [&](const Code& target) {
        const Value x = target.Get(BuiltinVar<"x">), y = target.Get(BuiltinVar<"y">);
        const double distance = target.Call<"point_distance">(blast.x, blast.y, x, y).Real();
        if (Greater(blast.range - distance, 0)) effect(target, target.Call<"point_direction">(blast.x, blast.y, x, y));
    });
}

void Report(const Code& code, const char* label, const Value& number) {
    code.Call<"show_debug_message">(std::string(label) + code.Call<"string">(number).Text());
}

void PushPlayer(const Code& player, const Blast& blast, const Value& direction, const Value& color) {
    player.Set(Var<"timer_hit">, player.Get(Var<"hit_duration">));
    const Value fx = player.Call<"lengthdir_x">(kPush, direction), fy = player.Call<"lengthdir_y">(kPush, direction);
    Report(player, "x_ex: ", blast.x);
    Report(player, "y_ex: ", blast.y);
    Report(player, "x_pl: ", player.Get(BuiltinVar<"x">));
    Report(player, "y_pl: ", player.Get(BuiltinVar<"y">));
    Report(player, "x_force: ", fx);
    Report(player, "y_force: ", fy);
    player.Set(Var<"hsp">, player.Get(Var<"hsp">).Real() + fx.Real());
    player.Set(Var<"vsp">, player.Get(Var<"vsp">).Real() + fy.Real());
    // The launch droplets start at the blast, in the potion's colour.
    player.Set(Var<"launch_particles_timer">, 0);
    player.Set(Var<"launch_x">, blast.x);
    player.Set(Var<"launch_y">, blast.y);
    player.Set(Var<"launch_color">, color);
}

// Every leading block of the switch's gate is triggered, besides what the switch's own press does.
void PressSwitch(const Code& button) {
    button.Call<"event_user">(kPress);
    const Value gate = button.Get(Var<"gate_id">);
    button.With(Value(kGateBlock), [&](const Code& block) {
        if (block.Get(Var<"first">).Truth() && Equal(block.Get(Var<"gate_id">), gate)) block.Set(Var<"triggered">, true);
    });
}

// Debris takes only the sideways part of the push, and always flies up off the floor.
void KickDebris(const Code& piece, const Value& direction) {
    piece.Set(Var<"hsp">, piece.Call<"lengthdir_x">(kPush, direction).Real() * piece.Call<"random_range">(0.5, 1.5).Real());
    piece.Set(Var<"vsp">, piece.Call<"random_range">(-7, -1));
    piece.Set(BuiltinVar<"y">, piece.Get(BuiltinVar<"y">).Real() - 1);
    piece.Set(Var<"rot_spd">, piece.Call<"random_range">(-5, 5));
}

// Destroys the blocks of the object whose boxes touch the inner half of the range; how many.
double BreakBlocks(const Code& code, const Blast& blast, int object) {
    const Value list = code.Call<"ds_list_create">();
    const double count =
        code.Call<"collision_circle_list">(blast.x, blast.y, blast.range / 2, object, false, true, list, false).Real();
    for (int i = 0; i < count; ++i) code.Call<"instance_destroy">(code.Call<"ds_list_find_value">(list, i));
    code.Call<"ds_list_destroy">(list);
    return count;
}

}  // namespace

void PotionExplode(const Code& code) {
    const Value gain = code.Get(Global<"sound_volume">);
    const Blast blast{code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), code.Get(Var<"explosion_range">).Real()};
    const Value color = code.Get(Var<"color1">);
    InRange(code, blast, kPlayer, [&](const Code& player, const Value& direction) { PushPlayer(player, blast, direction, color); });
    InRange(code, blast, kSwitch, [](const Code& button, const Value&) { PressSwitch(button); });
    for (const int debris : kDebris) InRange(code, blast, debris, KickDebris);
    const double loud = BreakBlocks(code, blast, kLoudBlocks);
    BreakBlocks(code, blast, kQuietBlocks);
    if (loud > 0) {
        code.Call<"audio_sound_pitch">(kBreakSound, code.Call<"random_range">(0.9, 1.1));
        code.Call<"audio_play_sound">(kBreakSound, 100, false, gain);
    }
    code.Set(Var<"death">, true);
    code.Set(Var<"explosion">, true);
}

}  // namespace game
