#pragma once

#include <cstdint>

// The two joysticks of the legacy joystick interface, read whole: axes from 0 to 65535 with the
// centre at 32768, and buttons 1 to 8 as bits 0 to 7.
namespace platform {

struct LegacyJoystickState {
    uint32_t x = 0, y = 0;
    uint32_t buttons = 0;
};

inline constexpr int32_t LEGACY_JOYSTICK_COUNT = 2;

// Looks for joystick n (0 or 1) again, opening it when it has appeared; true when it is there.
bool LegacyJoystick_Probe(int32_t n);
// The state of an opened joystick n; false when it is gone or was never found.
bool LegacyJoystick_Read(int32_t n, LegacyJoystickState* state);

}  // namespace platform
