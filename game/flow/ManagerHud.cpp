/*
 * Draws the manager's display in two parts: the replay frame, the name box and the bars go
 * straight to the current target, while the texts and icons of timers and counters gather on the
 * surface held in `surf_speedruntimer`. ManagerHud_Draw readies that surface first, lets the
 * timers and then the counter rows add to it, and at last draws it whole through the outline
 * shader, so that one pass outlines all of it. Outside the play state only the replay frame and
 * the name box can appear. The numbers come from the slot record in memory, the slide positions
 * from variables that the manager's step moves.
 */
#include "flow/ManagerHud.h"

namespace game {

namespace {

constexpr int kReplayFrame = 359, kTimerBar = 376, kRowBar = 563, kSign = 483, kHudFont = 7, kOutlineShader = 12;
// `level_tick` counts sixty to the second, so 180 ticks keep a name up for about three seconds.
constexpr int kLevelSettings = 47, kPlayState = 1, kNameTicks = 180, kWhite = 16777215;
// These repeat element numbers of the slot record listed in flow/LevelStats.h and have to change
// together with them.
constexpr int kSlotTotalTime = 2, kSlotDeaths = 3, kSlotGold = 4, kSlotSouls = 5, kSlotSecretKeys = 6;
constexpr double kBaseX = -3, kBaseY = 16;

// `row` is the height below kBaseY and `start` places the bar; the three shifts count from a left
// edge shared by icon, sign and number. `x` and `distance` are both set or both null, since
// DrawCounter tests only `x` before it reads the two.
struct CounterRow {
    double row, start;
    int icon;
    double iconShift, signShift, textShift;
    int slot;
    const VariableName* x;  // the slide position, or none for a row that never slides
    const VariableName* distance;
};

const CounterRow kDeaths{28, -128, 418, 0, 12, 21, kSlotDeaths, nullptr, nullptr};
// The rows lie 15 apart, the deaths at 28 and these at 43, 58 and 73; a row that is not drawn
// leaves its gap, as no other row moves up.
const CounterRow kSlidingRows[] = {
    {43, -126, 493, -1, 14, 23, kSlotSouls, &Var<"soul_counter_x">, &Var<"soul_counter_distance">},
    {58, -126, 268, 0, 14, 23, kSlotGold, &Var<"gold_counter_x">, &Var<"gold_counter_distance">},
    {73, -126, 236, -3, 14, 23, kSlotSecretKeys, &Var<"secret_key_counter_x">, &Var<"secret_key_counter_distance">},
};

Value SlotField(const Code& code, int field) { return code.Call<"array_get">(code.Get(Global<"savefile">), field); }

// Font, colour and alignment are not part of the saved draw state, so each block sets its own.
void TextSetup(const Code& code) {
    // Each call needs a gpu_pop_state after its block, or the state stack grows with every frame.
    code.Call<"gpu_push_state">();
    code.Call<"draw_set_font">(kHudFont);
    code.Call<"draw_set_colour">(code.Call<"make_colour_rgb">(255, 255, 255));
    code.Call<"draw_set_halign">(0);
    code.Call<"draw_set_valign">(1);
}

void DrawNameBox(const Code& code) {
    const bool shown = code.Get(Global<"show_level_name_box">).Truth() && !code.Get(Global<"same_level">).Truth() &&
                       !code.Get(Global<"pause">).Truth() && !code.Get(Global<"replay">).Truth() &&
                       Less(code.Get(Global<"level_tick">).Real(), kNameTicks) && code.Call<"instance_exists">(kLevelSettings).Truth();
    if (!shown) return;
    const Value box = code.Call<"make_colour_rgb">(9, 15, 10);
    code.Call<"draw_set_font">(code.CallScript<"scr_get_font">(2));
    code.Call<"draw_set_halign">(1);
    code.Call<"draw_set_valign">(0);
    code.Call<"draw_rectangle_color">(120, 5, 520, 30, box, box, box, box, false);
    const Value manager = code.Get(Global<"manager">);
    // A room entered outside the level catalogue has no level to name.
    const Value world = code.GetOn(manager, Var<"current_world">);
    const double worlds = code.Call<"ds_list_size">(code.GetOn(manager, Var<"list_worlds_level_names">)).Real();
    // With five worlds in the list, 0 to 4 pass, and 99, the super hub, passes on its own. For
    // anything else the box stays without a text; is_real comes first so that an undefined world
    // is never read as a number.
    const bool known = Equal(world, Value(99)) || (code.Call<"is_real">(world).Truth() && world.Real() >= 0 && world.Real() < worlds);
    if (!known) return;
    const Value name = code.CallScript<"scr_get_level_name">(code.GetOn(manager, Var<"current_world">),
                                                             code.GetOn(manager, Var<"current_level">));
    code.Call<"draw_text_color">(320, 10 + code.CallScript<"scr_get_font_y_offset">().Real(), name, kWhite, kWhite, kWhite,
                                 kWhite, 1);
}

void DrawTimers(const Code& code) {
    const bool game = code.Get(Global<"enable_game_timer">).Truth(), level = code.Get(Global<"enable_level_timer">).Truth();
    const Value surface = code.Get(Var<"surf_speedruntimer">);
    if (game && level) {
        // Slot times are ticks of a sixtieth of a second: 3600 ticks make 60000 milliseconds. The
        // wider the formatted time, the further right the bar stands.
        const double width = code.CallScript<"timeFormatSize">(SlotField(code, kSlotTotalTime).Real() * 1000 / 60, true).Real();
        code.Call<"draw_sprite">(kTimerBar, 0, kBaseX - 145 + width, kBaseY);
    }
    if (game) {
        TextSetup(code);
        code.Call<"surface_set_target">(surface);
        code.Call<"draw_text">(kBaseX + 10, kBaseY + 3, code.CallScript<"scr_ticks_to_timer">(SlotField(code, kSlotTotalTime)));
        code.Call<"surface_reset_target">();
        code.Call<"gpu_pop_state">();
    }
    // A replay shows the level's time even when that timer is turned off.
    if (level || code.Get(Global<"replay">).Truth()) {
        TextSetup(code);
        code.Call<"surface_set_target">(surface);
        const Value c = code.Call<"make_colour_rgb">(146, 161, 185);
        code.Call<"draw_text_color">(kBaseX + 12, kBaseY + 14, code.CallScript<"scr_ticks_to_timer">(code.Get(Global<"speedrun_timer_level">)),
                                     c, c, c, c, 1);
        code.Call<"surface_reset_target">();
        code.Call<"gpu_pop_state">();
    }
}

void DrawCounter(const Code& code, const CounterRow& row) {
    // The slide is zero or negative at rest: with a distance of 60, an `x` of 0 puts the row 60 to
    // the left of its place, and an `x` of 60 puts it exactly there.
    const double s = row.x ? code.Get(*row.x).Real() - code.Get(*row.distance).Real() : 0;
    const Value number = SlotField(code, row.slot);
    TextSetup(code);
    const double width = code.CallScript<"numberSize">(number).Real();
    // Drawn before the surface becomes the target, so the bar gets no outline and lies beneath the
    // number. Its position grows with the number's width to make room for more digits.
    code.Call<"draw_sprite">(kRowBar, 0, kBaseX + row.start + width + s, kBaseY + row.row - 4);
    code.Call<"surface_set_target">(code.Get(Var<"surf_speedruntimer">));
    const double left = kBaseX + 9 + s;
    code.Call<"draw_sprite">(row.icon, 0, left + row.iconShift, kBaseY + row.row - 5);
    code.Call<"draw_sprite">(kSign, 0, left + row.signShift, kBaseY + row.row - 3);
    code.Call<"draw_text">(left + row.textShift, kBaseY + row.row - 1, number);
    code.Call<"surface_reset_target">();
    code.Call<"gpu_pop_state">();
}

}  // namespace

void ManagerHud_Draw(const Code& code) {
    if (code.Get(Global<"replay">).Truth()) code.Call<"draw_sprite">(kReplayFrame, 0, 0, 0);
    DrawNameBox(code);
    if (!Equal(code.CallScript<"scr_get_game_state">(), Value(kPlayState))) return;
    const Value width = code.Get(Global<"draw_width">), height = code.Get(Global<"draw_height">);
    // GameMaker's surfaces are volatile and can vanish between frames, so the handle that comes
    // back replaces the old one before anything draws on it.
    code.Set(Var<"surf_speedruntimer">, code.CallScript<"scr_initialize_surface">(code.Get(Var<"surf_speedruntimer">), width, height, 0, 0));
    DrawTimers(code);
    if (code.Get(Global<"enable_death_counter">).Truth()) DrawCounter(code, kDeaths);
    for (const CounterRow& row : kSlidingRows) {
        // Only the key row hides at zero; souls and gold are drawn even when the slot has none.
        if (row.slot == kSlotSecretKeys && Equal(SlotField(code, row.slot), Value(0))) continue;
        DrawCounter(code, row);
    }
    code.Call<"shader_set">(kOutlineShader);
    // Uniforms reach the shader that is set at the time, so these follow shader_set. Each is one
    // pixel in texture coordinates: a width of 320 gives 0.003125.
    code.Call<"shader_set_uniform_f">(code.Get(Global<"u_outline_w">), 1 / width.Real());
    code.Call<"shader_set_uniform_f">(code.Get(Global<"u_outline_h">), 1 / height.Real());
    code.Call<"draw_surface">(code.Get(Var<"surf_speedruntimer">), 0, 0);
    code.Call<"shader_reset">();
}

}  // namespace game
