#pragma once

#include <cstdint>

// The key codes that keyboard messages and the input layer use. Letters and digits are their
// upper-case ASCII codes ('A' .. 'Z', '0' .. '9').
namespace platform {

enum KeyCode : uint8_t {
    KEY_NONE = 0x00,
    KEY_BACKSPACE = 0x08,
    KEY_TAB = 0x09,
    KEY_CLEAR = 0x0C,
    KEY_ENTER = 0x0D,
    KEY_SHIFT = 0x10,
    KEY_CONTROL = 0x11,
    KEY_ALT = 0x12,
    KEY_PAUSE = 0x13,
    KEY_CAPS_LOCK = 0x14,
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_PAGE_UP = 0x21,
    KEY_PAGE_DOWN = 0x22,
    KEY_END = 0x23,
    KEY_HOME = 0x24,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_PRINT_SCREEN = 0x2C,
    KEY_INSERT = 0x2D,
    KEY_DELETE = 0x2E,
    KEY_LEFT_SYSTEM = 0x5B,
    KEY_RIGHT_SYSTEM = 0x5C,
    KEY_MENU = 0x5D,
    KEY_NUMPAD_0 = 0x60,  // to KEY_NUMPAD_0 + 9
    KEY_NUMPAD_MULTIPLY = 0x6A,
    KEY_NUMPAD_ADD = 0x6B,
    KEY_NUMPAD_SUBTRACT = 0x6D,
    KEY_NUMPAD_DECIMAL = 0x6E,
    KEY_NUMPAD_DIVIDE = 0x6F,
    KEY_F1 = 0x70,  // to KEY_F1 + 11
    KEY_F4 = 0x73,
    KEY_NUM_LOCK = 0x90,
    KEY_SCROLL_LOCK = 0x91,
    KEY_LEFT_SHIFT = 0xA0,
    KEY_RIGHT_SHIFT = 0xA1,
    KEY_LEFT_CONTROL = 0xA2,
    KEY_RIGHT_CONTROL = 0xA3,
    KEY_LEFT_ALT = 0xA4,
    KEY_RIGHT_ALT = 0xA5,
    KEY_SEMICOLON = 0xBA,
    KEY_EQUALS = 0xBB,
    KEY_COMMA = 0xBC,
    KEY_MINUS = 0xBD,
    KEY_PERIOD = 0xBE,
    KEY_SLASH = 0xBF,
    KEY_GRAVE = 0xC0,
    KEY_LEFT_BRACKET = 0xDB,
    KEY_BACKSLASH = 0xDC,
    KEY_RIGHT_BRACKET = 0xDD,
    KEY_APOSTROPHE = 0xDE,
};

// Modifier keys held, as the input layer takes them with a key.
enum ModifierBits : uint32_t {
    MODIFIER_SHIFT = 0x1,
    MODIFIER_ALT = 0x2,
    MODIFIER_CONTROL = 0x4,
};

}  // namespace platform
