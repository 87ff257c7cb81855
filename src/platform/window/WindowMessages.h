#pragma once

#include <cstdint>

// The messages that the window layer delivers to the game window's procedure, in the order the
// user or the system caused them. Each carries two words whose packing is given per message.
namespace platform {

enum class WindowMessage : uint32_t {
    Destroy,        // the window is gone
    Size,           // wParam: a SizeKind; lParam: client width (low 16 bits), height (high 16 bits)
    Activate,       // wParam: 0 inactive, 1 active; lParam: 0 when another program takes the activation
    SetFocus,       // the window has the keyboard focus
    KillFocus,      // the window lost the keyboard focus
    Close,          // the user asked to close the window
    ActivateApp,    // wParam: non-zero when the program becomes active
    KeyDown,        // wParam: key code; lParam: bit 24 right-hand (extended) key, bit 30 repeat
    KeyUp,          // as KeyDown
    SysKeyDown,     // a key pressed while Alt is held, or Alt itself; as KeyDown
    SysKeyUp,       // as SysKeyDown
    Char,           // wParam: the typed character's code point
    SysCommand,     // wParam: a SysCommandKind; lParam: the character of a menu key
    MouseMove,      // lParam: client x (low 16 bits, signed), y (high 16 bits, signed)
    LeftButtonDown,    // lParam as MouseMove
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    MiddleButtonDown,
    MiddleButtonUp,
    ExtraButtonDown,   // wParam: 1 first extra button, 2 second (high 16 bits); lParam as MouseMove
    ExtraButtonUp,
    MouseWheel,     // wParam: KeyStateBits (low 16 bits), delta (high 16 bits, signed, 120 a notch);
                    // lParam as MouseMove
    DeviceChange,   // an input device was plugged in or removed
    PointerDown,    // a finger touched the window: wParam: the pointer id; lParam as MouseMove
    PointerUpdate,  // as PointerDown, the finger moved
    PointerUp,      // as PointerDown, the finger was lifted
};

enum SizeKind : uint32_t {
    SIZE_KIND_RESTORED = 0,
    SIZE_KIND_MINIMISED = 1,
    SIZE_KIND_MAXIMISED = 2,
};

enum SysCommandKind : uint32_t {
    // A menu key chosen with Alt held: Alt+Enter carries the character 13.
    SYS_COMMAND_KEY_MENU = 1,
};

enum LParamBits : int64_t {
    LPARAM_EXTENDED_KEY = 1 << 24,
    LPARAM_REPEAT = 1 << 30,
};

// Buttons and modifier keys held, in the low word of a wheel message.
enum KeyStateBits : uint32_t {
    KEY_STATE_SHIFT = 0x4,
    KEY_STATE_CONTROL = 0x8,
};

struct WindowMessageRecord {
    WindowMessage message;
    uint64_t wParam;
    int64_t lParam;
};

// A client position packed as a mouse message carries it.
inline int64_t PackPoint(int32_t x, int32_t y) {
    return int64_t((uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16)));
}
inline int16_t PointX(int64_t lParam) { return int16_t(uint16_t(lParam & 0xffff)); }
inline int16_t PointY(int64_t lParam) { return int16_t(uint16_t((lParam >> 16) & 0xffff)); }

}  // namespace platform
