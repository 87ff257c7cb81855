// Builds the 19 input actions with their default bindings, the held flags of this and the last
// step, all false, and gives the connected pads the axis deadzone. The controller type starts as
// the pad when one is connected, else as the keyboard and mouse: with no pad, those are all the
// player has, and a prompt naming a pad button would name nothing they can press.
#include "common/GameCode.h"

#include <vector>

namespace {

using namespace game;

struct ActionRow {
    const char* name;
    std::vector<double> codes;
};

const ActionRow kActions[] = {
    {"up", {87, 38, 32781, -32786}},
    {"down", {83, 40, 32782, 32786}},
    {"left", {65, 37, 32783, -32785}},
    {"right", {68, 39, 32784, 32785}},
    {"aim_stick", {33001}},
    {"potion", {1, 32774, 32773, 32775, 32776}},
    {"camera", {67, 32772}},
    {"reset", {82, 32777}},
    {"menu_back", {27, 32770, 32778}},
    {"menu_confirm", {32, 13, 32769}},
    {"menu_up", {87, 38, 32781, -32786}},
    {"menu_left", {65, 37, 32783, -32785}},
    {"menu_down", {83, 40, 32782, 32786}},
    {"menu_right", {68, 39, 32784, 32785}},
    {"menu_tab_left", {81, 32773}},
    {"menu_tab_right", {69, 32774}},
    {"menu_tab_2_left", {88, 32775}},
    {"menu_tab_2_right", {67, 32776}},
    {"menu_special", {9, 32777}},
};

Value scr_init_controls(const Script& s) {
    Value actions = s.Call<"array_create">(0);
    int i = 0;
    for (const ActionRow& row : kActions) {
        Value codes = s.Call<"array_create">(0);
        int k = 0;
        for (const double code : row.codes) codes.SetAt(k++, code);
        actions.SetAt(i++, s.CallScript<"scr_create_action">(row.name, codes, true));
    }
    s.Set(Global<"actions">, actions);
    const Value count = s.Call<"array_length">(actions);
    s.Set(Global<"actions_num">, count);
    s.Set(Global<"actions_current">, s.Call<"array_create">(count, false));
    s.Set(Global<"actions_last">, s.Call<"array_create">(count, false));

    const double slots = s.Call<"gamepad_get_device_count">().Real();
    bool padConnected = false;
    for (int k = 0; Less(k, slots); ++k) {
        if (s.Call<"gamepad_is_connected">(k).Truth()) {
            s.Call<"gamepad_set_axis_deadzone">(k, s.Get(Global<"deadzone">));
            padConnected = true;
        }
    }
    s.Set(Global<"controller_type">, padConnected ? 0 : 1);
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_controls, GAME_FUNCTION(scr_init_controls));

}  // namespace
