#include "debug/overlay/OverlayKeys.h"

#include <array>
#include <cstddef>

namespace {

// Runs of consecutive codes that name consecutive keys.
struct KeyRun {
    uint8_t firstCode;
    OverlayKey firstKey;
    uint8_t count;
};

constexpr KeyRun kRuns[] = {
    {8, OverlayKey::Backspace, 2},     // backspace, tab
    {13, OverlayKey::Enter, 1},
    {19, OverlayKey::Pause, 1},
    {27, OverlayKey::Escape, 1},
    {32, OverlayKey::Space, 9},        // space, page up and down, end, home, the four arrows
    {44, OverlayKey::PrintScreen, 3},  // print screen, insert, delete
    {48, OverlayKey::Key0, 10},
    {65, OverlayKey::A, 26},
    {91, OverlayKey::LeftSuper, 2},
    {96, OverlayKey::Keypad0, 12},     // the keypad's digits, multiply and add
    {109, OverlayKey::KeypadSubtract, 3},  // subtract, decimal, divide (separator 108 has no key)
    {112, OverlayKey::F1, 12},
    {160, OverlayKey::LeftShift, 6},   // left and right Shift, Ctrl and Alt
    {186, OverlayKey::Semicolon, 7},   // ; = , - . / `
    {219, OverlayKey::LeftBracket, 4}, // [ \ ] '
};

constexpr std::array<OverlayKey, 256> BuildTable() {
    std::array<OverlayKey, 256> table{};
    for (const KeyRun& run : kRuns) {
        for (uint8_t i = 0; i < run.count; ++i) table[run.firstCode + i] = OverlayKey(uint8_t(run.firstKey) + i);
    }
    return table;
}

constexpr std::array<OverlayKey, 256> kKeys = BuildTable();

}  // namespace

OverlayKey DebugOverlay_MapKey(int32_t code) { return code >= 0 && code < 256 ? kKeys[size_t(code)] : OverlayKey::None; }

int32_t DebugOverlay_KeyCode(OverlayKey key) {
    if (key == OverlayKey::None) return -1;
    for (int32_t code = 0; code < 256; ++code) {
        if (kKeys[size_t(code)] == key) return code;
    }
    return -1;
}
