// Once a step: keeps the last step's held flags and finds each action's flag anew, trying its
// live bindings in order and stopping at the first held one. The device of that binding becomes
// the controller type (0 pad, 1 keyboard and mouse); with nothing held the type stays.
#include "common/GameCode.h"

#include <cmath>
#include <vector>

namespace {

using namespace game;

constexpr double kAxisLow = 32785, kAxisHigh = 32788;
constexpr double kTilt = 0.5;

// Whether a key or button holds for this step: held now, or gone down since the last step. A
// binding counts as held for the step that sees it go down even when it came up again before
// that step: without a GPU a frame can take longer than a quick tap (the first frames of a
// blurred pause or a new page most of all), and such a tap would otherwise be lost.
template <FixedName Held, FixedName Pressed, class... Args>
bool HeldOrPressed(const Script& s, const Args&... args) {
    return s.Call<Held>(args...).Truth() || s.Call<Pressed>(args...).Truth();
}

// Whether a pad code holds on any slot: an axis direction by the tilt past half its travel on
// any slot, a button only on a connected slot.
bool PadHolds(const Script& s, double code, const std::vector<bool>& connected) {
    const bool axis = s.CallScript<"is_between">(std::fabs(code), kAxisLow, kAxisHigh).Truth();
    for (size_t k = 0; k < connected.size(); ++k) {
        if (!axis) {
            if (connected[k] && HeldOrPressed<"gamepad_button_check", "gamepad_button_check_pressed">(s, int(k), code))
                return true;
            continue;
        }
        const double tilt = s.Call<"gamepad_axis_value">(int(k), std::fabs(code)).Real();
        if (Less(code, 0) ? Less(tilt, -kTilt) : Greater(tilt, kTilt)) return true;
    }
    return false;
}

// Whether the code holds, and then the controller type it stands for.
bool Holds(const Script& s, double code, const std::vector<bool>& connected, int* type) {
    if (s.CallScript<"is_between">(code, 1, 5).Truth()) {
        *type = 1;
        return HeldOrPressed<"mouse_check_button", "mouse_check_button_pressed">(s, code);
    }
    if (s.CallScript<"scr_check_if_input_is_type_keyboard">(code).Truth()) {
        *type = 1;
        return HeldOrPressed<"keyboard_check", "keyboard_check_pressed">(s, code);
    }
    *type = 0;
    return PadHolds(s, code, connected);
}

Value scr_update_actions(const Script& s) {
    std::vector<bool> connected;
    const double slots = s.Call<"gamepad_get_device_count">().Real();
    for (int k = 0; Less(k, slots); ++k) connected.push_back(s.Call<"gamepad_is_connected">(k).Truth());

    const Value count = s.Get(Global<"actions_num">);
    s.Call<"array_copy">(s.Get(Global<"actions_last">), 0, s.Get(Global<"actions_current">), 0, count);
    s.Set(Global<"actions_current">, s.Call<"array_create">(count, false));
    for (int i = 0; Less(i, count.Real()); ++i) {
        const Value codes = s.Get(Global<"actions">).At(i).At(3);
        for (int c = 0; Less(c, s.Call<"array_length">(codes).Real()); ++c) {
            int type = 0;
            if (!Holds(s, codes.At(c).Real(), connected, &type)) continue;
            s.SetAt(Global<"actions_current">, i, true);
            s.Set(Global<"controller_type">, type);
            break;
        }
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_update_actions, GAME_FUNCTION(scr_update_actions));

}  // namespace
