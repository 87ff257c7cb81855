// The rebind window: it darkens the whole view, asks for an input for the row's action and binds
// the next key or mouse button (keyboard rows) or pad button or stick push (pad rows) to it; Escape
// closes it without a change. While it is open, global.rebind_screen keeps the menus from the
// mouse and the options screen from its own keys.
#include "gui/GuiTree.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace game;

constexpr int kEscape = 27;
constexpr int kFirstMouseButton = 1, kLastMouseButton = 5, kFirstKey = 6, kLastKey = 255;
constexpr int kFirstPadButton = 32769, kLastPadButton = 32784;
constexpr int kFirstAxis = 32785, kLastAxis = 32788;
constexpr int kLeftStickX = 32785, kLeftStickY = 32786, kRightStickX = 32787, kRightStickY = 32788;
constexpr int kLeftStick = 33000, kRightStick = 33001;
constexpr int kAimStick = 4;
constexpr int kPadRow = 0, kKeyboardRow = 1;
constexpr double kPushed = 0.5;
constexpr int kFill = 318, kBlack = 0, kWhite = 16777215, kMediumFont = 2;
constexpr double kDarkening = 0.8, kCentreX = 320, kCentreY = 180;

void WindowCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"description_name">, gui::CreationArgument(code, 3));
    code.Set(Var<"action_name">, gui::CreationArgument(code, 4));
    code.Set(Var<"controller_type_name">, gui::CreationArgument(code, 5));
    code.Set(Var<"ui_element_id">, gui::CreationArgument(code, 6));
    code.Set(Var<"first_step_event">, true);
    code.Set(Var<"already_bound">, false);
}

bool Pushed(double value) { return Less(value, -kPushed) || Greater(value, kPushed); }

// The code of the first input of the keyboard and mouse pressed this step: mouse buttons before
// keys, lower codes first; none when nothing was pressed.
std::optional<int> KeyboardInput(const Code& code) {
    for (int button = kFirstMouseButton; button <= kLastMouseButton; ++button) {
        if (code.Call<"mouse_check_button_pressed">(button).Truth()) return button;
    }
    for (int key = kFirstKey; key <= kLastKey; ++key) {
        if (code.Call<"keyboard_check_pressed">(key).Truth()) return key;
    }
    return std::nullopt;
}

// The aim stick takes a whole stick, the left one first; buttons do not count for it.
std::optional<int> StickInput(const Code& code, int slot) {
    for (const auto& [x, y, stick] : {std::tuple{kLeftStickX, kLeftStickY, kLeftStick}, {kRightStickX, kRightStickY, kRightStick}}) {
        if (Pushed(code.Call<"gamepad_axis_value">(slot, x).Real()) || Pushed(code.Call<"gamepad_axis_value">(slot, y).Real())) {
            return stick;
        }
    }
    return std::nullopt;
}

// A button pressed this step, the lowest first, then an axis held past half either way: minus the
// axis for a push below, the axis for a push above. The axes are read whether the pad is reported
// connected or not; only its buttons are skipped.
std::optional<int> PadInput(const Code& code, int slot, bool connected) {
    for (int button = kFirstPadButton; connected && button <= kLastPadButton; ++button) {
        if (code.Call<"gamepad_button_check_pressed">(slot, button).Truth()) return button;
    }
    for (int axis = kFirstAxis; axis <= kLastAxis; ++axis) {
        const double value = code.Call<"gamepad_axis_value">(slot, axis).Real();
        if (Less(value, -kPushed)) return -axis;
        if (Greater(value, kPushed)) return axis;
    }
    return std::nullopt;
}

// The lowest pad slot with an input wins.
std::optional<int> GamepadInput(const Code& code) {
    const int slots = int(code.Call<"gamepad_get_device_count">().Real());
    std::vector<bool> connected;
    for (int slot = 0; slot < slots; ++slot) connected.push_back(code.Call<"gamepad_is_connected">(slot).Truth());
    const bool aimStick = Equal(code.Get(Var<"action_name">), Value(kAimStick));
    for (int slot = 0; slot < slots; ++slot) {
        const std::optional<int> input = aimStick ? StickInput(code, slot) : PadInput(code, slot, connected[size_t(slot)]);
        if (input) return input;
    }
    return std::nullopt;
}

// The step in which the window opens is skipped, so the press that opened it is never taken; a
// finished window waits for its destruction.
void WindowPass14(const Code& code) {
    code.EventInherited();
    if (!code.Call<"instance_exists">(code.Get(BuiltinVar<"id">)).Truth()) return;
    if (code.Get(Var<"already_bound">).Truth()) return;
    if (code.Get(Var<"first_step_event">).Truth()) {
        code.Set(Var<"first_step_event">, false);
        return;
    }
    const Value action = code.Get(Var<"action_name">), row = code.Get(Var<"ui_element_id">);
    if (code.Call<"keyboard_check_pressed">(kEscape).Truth()) {
        code.CallScript<"scr_return_from_rebind_window">(action, row);
        return;
    }
    const Value type = code.Get(Var<"controller_type_name">);
    std::optional<int> input;
    if (Equal(type, Value(kKeyboardRow))) input = KeyboardInput(code);
    if (Equal(type, Value(kPadRow))) input = GamepadInput(code);
    if (input) code.CallScript<"scr_rebind">(action, *input, row);
}

// The alignment, font and colour set here stay for whatever is drawn next.
void WindowDraw(const Code& code) {
    code.Call<"draw_sprite_ext">(kFill, 0, 0, 0, code.Get(Global<"window_width">), code.Get(Global<"window_height">), 0, kBlack,
                                 kDarkening);
    code.Call<"gpu_push_state">();
    code.Call<"draw_set_halign">(1);
    code.Call<"draw_set_valign">(1);
    code.Call<"draw_set_font">(code.CallScript<"scr_get_font">(kMediumFont));
    code.Call<"draw_set_colour">(kWhite);
    const std::string prompt = code.CallScript<"str">("ui.settings.controls.press_key_for").Text() + " \n" +
                               code.Get(Var<"description_name">).Text();
    code.Call<"draw_text">(kCentreX, kCentreY + code.CallScript<"scr_get_font_y_offset">().Real(), prompt);
    code.Call<"gpu_pop_state">();
    code.EventInherited();
}

void WindowClosed(const Code& code) {
    code.EventInherited();
    code.Set(Global<"rebind_screen">, false);
}

GAME_OBJECT(obj_optionmenu_rebind_window, GAME_HANDLER(Create_0, WindowCreate), GAME_HANDLER(Other_24, WindowPass14),
            GAME_HANDLER(Other_15, WindowDraw), GAME_HANDLER(Other_11, WindowClosed), GAME_HANDLER(Destroy_0, WindowClosed));

}  // namespace
