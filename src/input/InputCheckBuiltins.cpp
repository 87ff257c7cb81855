/*
 * Answers the keyboard and mouse questions of scripts from the input state and exposes them as
 * tables of named builtins. Templates bind a flag reader or a rule to the table's function
 * signature, so held, pressed and released checks differ only in the reader they are given. The
 * exported mouse functions apply the button rule for a given device; the system mouse builtins
 * pass device 0 and the device builtins pass the one named by the script. The clearing builtins
 * pump waiting messages before they clear.
 */
#include "input/InputCheckBuiltins.h"

#include "core/frame/Window.h"
#include "input/DirectKeys.h"
#include "input/InputState.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/Value.h"

namespace {

constexpr int32_t kNoKey = 0;
constexpr int32_t kAnyKey = 1;
// Any button cannot be 1 as it is for keys, because buttons are numbered from 1.
constexpr int32_t kNoButton = 0;
constexpr int32_t kAnyButton = -1;
constexpr int32_t kSystemMouse = 0;

using KeyFlag = int32_t (*)(int32_t key);
using ButtonFlag = int32_t (*)(int32_t button, int32_t device);

bool AnyKey(KeyFlag flag) {
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
        if (flag(key)) return true;
    }
    return false;
}

// The key rule, the same for the held, pressed and released flags.
bool KeyRule(KeyFlag flag, int32_t key) {
    // No key is the exact opposite of any key for the same flag, so keyboard_check_pressed(0)
    // reads 1 while a key is held but none was newly pressed.
    if (key == kNoKey) return !AnyKey(flag);
    if (key == kAnyKey) return AnyKey(flag);
    // The range tests come first so that the flag is not called with a code outside the table: -5
    // reads false without a call.
    return key > kAnyKey && key < IO_KEY_COUNT && flag(key) != 0;
}

bool AnyButton(ButtonFlag flag, int32_t device) {
    for (int32_t button = 1; button <= IO_BUTTON_COUNT; ++button) {
        if (flag(button, device)) return true;
    }
    return false;
}

// Button -1 scans 1 to IO_BUTTON_COUNT and 0 negates that scan; -2 matches neither and fails the
// range test, so it reads false.
bool ButtonRule(ButtonFlag flag, int32_t button, int32_t device) {
    if (button == kNoButton) return !AnyButton(flag, device);
    if (button == kAnyButton) return AnyButton(flag, device);
    return button >= 1 && button <= IO_BUTTON_COUNT && flag(button, device) != 0;
}

// The reader is a template argument because a table row holds a plain function, with no place for
// extra data.
template <KeyFlag flag>
void KeyboardCheckOf(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, KeyRule(flag, Value_GetArgInt32(args, 0)) ? 1 : 0);
}

// Does not go through KeyRule, so codes 0 and 1 get no special meaning here.
void KeyboardCheckDirect(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, IO_KeyboardCheckDirect(Value_GetArgInt32(args, 0)) ? 1 : 0);
}

template <void (*rule)(RValue&, TVObjectBase*, TVObjectBase*, int32_t, int32_t)>
void MouseCheckOf(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    rule(result, self, other, Value_GetArgInt32(args, 0), kSystemMouse);
}

template <int32_t (*flag)(int32_t device)>
void MouseWheelOf(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, flag(kSystemMouse) ? 1 : 0);
}

void KeyboardGetNumLock(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, IO_KeyboardGetNumLock() ? 1 : 0);
}

// Like the other builtins here that only act, it leaves the result as the caller set it.
void KeyboardSetNumLock(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    IO_KeyboardSetNumLock(Value_GetArgBool(args, 0));
}

void KeyboardKeyPress(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    IO_KeyboardKeyPress(Value_GetArgInt32(args, 0));
}

void KeyboardKeyRelease(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    IO_KeyboardKeyRelease(Value_GetArgInt32(args, 0));
}

void KeyboardSetMap(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    IO_SetKeyMap(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1));
}

void KeyboardGetMap(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, IO_MapKey(Value_GetArgInt32(args, 0)));
}

void KeyboardUnsetMap(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { IO_ResetKeyMap(); }

// The clearing calls first apply the key and button messages already waiting, so that what they
// clear is not set again by a message that arrived before the call.
void KeyboardClear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Run_PumpMessages();
    IO_ClearKey(Value_GetArgInt32(args, 0));
}

void MouseClear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Run_PumpMessages();
    const int32_t button = Value_GetArgInt32(args, 0);
    if (button != kAnyButton) {
        IO_ClearButton(button, kSystemMouse);
        return;
    }
    // Any button is spread into one call for each button from 1 to the last.
    for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b) IO_ClearButton(b, kSystemMouse);
}

void IoClear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Run_PumpMessages();
    IO_Clear();
}

// The device checks name the device first, then the button.
template <void (*rule)(RValue&, TVObjectBase*, TVObjectBase*, int32_t, int32_t)>
void DeviceMouseCheckOf(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // The arguments swap places here: device_mouse_check_button(2, 1) names device 2 first and
    // asks the rule about its button 1.
    rule(result, self, other, Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 0));
}

template <int32_t (*position)(int32_t device)>
void DeviceMousePositionOf(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, position(Value_GetArgInt32(args, 0)));
}

// The number in each row must cover the highest argument its function reads, since the functions
// do not look at the count: keyboard_set_map reads args 0 and 1 and has 2.
constexpr BuiltinFunctionRecord kChecks[] = {
    {"keyboard_get_numlock", KeyboardGetNumLock, 0},
    {"keyboard_set_numlock", KeyboardSetNumLock, 1},
    {"keyboard_key_press", KeyboardKeyPress, 1},
    {"keyboard_key_release", KeyboardKeyRelease, 1},
    {"keyboard_set_map", KeyboardSetMap, 2},
    {"keyboard_get_map", KeyboardGetMap, 1},
    {"keyboard_unset_map", KeyboardUnsetMap, 0},
    {"keyboard_check", KeyboardCheckOf<IO_KeyDown>, 1},
    {"keyboard_check_pressed", KeyboardCheckOf<IO_KeyPressed>, 1},
    {"keyboard_check_released", KeyboardCheckOf<IO_KeyReleased>, 1},
    {"keyboard_check_direct", KeyboardCheckDirect, 1},
    {"mouse_check_button", MouseCheckOf<Interaction_MouseCheckButton>, 1},
    {"mouse_check_button_pressed", MouseCheckOf<Interaction_MouseCheckButtonPressed>, 1},
    {"mouse_check_button_released", MouseCheckOf<Interaction_MouseCheckButtonReleased>, 1},
    {"mouse_wheel_up", MouseWheelOf<IO_WheelUp>, 0},
    {"mouse_wheel_down", MouseWheelOf<IO_WheelDown>, 0},
};

constexpr BuiltinFunctionRecord kVirtualKeyboard[] = {
    {"keyboard_virtual_show", Runner_DoNothing, 4},
    {"keyboard_virtual_hide", Runner_DoNothing, 0},
    {"keyboard_virtual_status", Runner_DoNothing, 0},
    {"keyboard_virtual_height", Runner_DoNothing, 0},
};

// The Tavi_ rows name the same functions as the device_ rows, so a change to one changes both
// spellings.
constexpr BuiltinFunctionRecord kDeviceMouse[] = {
    {"device_mouse_check_button", DeviceMouseCheckOf<Interaction_MouseCheckButton>, 2},
    {"device_mouse_check_button_pressed", DeviceMouseCheckOf<Interaction_MouseCheckButtonPressed>, 2},
    {"device_mouse_check_button_released", DeviceMouseCheckOf<Interaction_MouseCheckButtonReleased>, 2},
    {"device_mouse_x", DeviceMousePositionOf<IO_GetMouseX>, 1},
    {"device_mouse_y", DeviceMousePositionOf<IO_GetMouseY>, 1},
    {"Tavi_MouseCheckButton", DeviceMouseCheckOf<Interaction_MouseCheckButton>, 2},
    {"Tavi_MouseCheckButtonPressed", DeviceMouseCheckOf<Interaction_MouseCheckButtonPressed>, 2},
    {"Tavi_MouseCheckButtonReleased", DeviceMouseCheckOf<Interaction_MouseCheckButtonReleased>, 2},
    {"Tavi_MouseX", DeviceMousePositionOf<IO_GetMouseX>, 1},
    {"Tavi_MouseY", DeviceMousePositionOf<IO_GetMouseY>, 1},
};

constexpr BuiltinFunctionRecord kClearing[] = {
    {"keyboard_clear", KeyboardClear, 1},
    {"mouse_clear", MouseClear, 1},
    {"io_clear", IoClear, 0},
    {"device_mouse_dbclick_enable", Runner_DoNothing, 0},
    {"browser_input_capture", Runner_DoNothing, 1},
};

}  // namespace

// Shares KeyRule and IO_KeyDown with the keyboard_check row, so direct calls and table calls
// agree, also for keys 0 and 1.
bool Interaction_KeyboardCheck(int32_t key) { return KeyRule(IO_KeyDown, key); }

// The unused self and other keep the signature that MouseCheckOf and DeviceMouseCheckOf take as a
// template argument.
void Interaction_MouseCheckButton(RValue& result, TVObjectBase*, TVObjectBase*, int32_t button, int32_t device) {
    Value_SetReal(&result, ButtonRule(IO_ButtonDown, button, device) ? 1 : 0);
}

void Interaction_MouseCheckButtonPressed(RValue& result, TVObjectBase*, TVObjectBase*, int32_t button, int32_t device) {
    Value_SetReal(&result, ButtonRule(IO_ButtonPressed, button, device) ? 1 : 0);
}

void Interaction_MouseCheckButtonReleased(RValue& result, TVObjectBase*, TVObjectBase*, int32_t button, int32_t device) {
    Value_SetReal(&result, ButtonRule(IO_ButtonReleased, button, device) ? 1 : 0);
}

// The spans only view the arrays above, so a new row needs no change here.
const std::span<const BuiltinFunctionRecord> Interaction_CheckBuiltins{kChecks};
const std::span<const BuiltinFunctionRecord> Interaction_VirtualKeyboardBuiltins{kVirtualKeyboard};
const std::span<const BuiltinFunctionRecord> Interaction_ClearBuiltins{kClearing};
const std::span<const BuiltinFunctionRecord> Interaction_DeviceMouseBuiltins{kDeviceMouse};
