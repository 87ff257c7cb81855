/*
 * Keeps up to two SDL joysticks open in s_opened and reads them as unsigned axes and a button
 * mask. LegacyJoystick_Probe fills and clears the slots, while LegacyJoystick_Read uses only what
 * a probe has opened, so a successful probe must come first.
 */
#include "platform/window/LegacyJoystick.h"

#include <SDL.h>

namespace platform {
namespace {

constexpr int kLegacyButtons = 8;
SDL_Joystick* s_opened[LEGACY_JOYSTICK_COUNT] = {};

// Signed axis values move up by half the range: -32768 .. 32767 becomes 0 .. 65535.
uint32_t AxisValue(SDL_Joystick* joystick, int axis) {
    return uint32_t(int32_t(SDL_JoystickGetAxis(joystick, axis)) + 32768);
}

}  // namespace

bool LegacyJoystick_Probe(int32_t n) {
    if (n < 0 || n >= LEGACY_JOYSTICK_COUNT) return false;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    SDL_JoystickUpdate();
    SDL_Joystick*& opened = s_opened[n];
    // The handle of an unplugged device is closed first, so that this same call can open whatever
    // now has index n.
    if (opened && !SDL_JoystickGetAttached(opened)) {
        SDL_JoystickClose(opened);
        opened = nullptr;
    }
    if (!opened && n < SDL_NumJoysticks()) opened = SDL_JoystickOpen(n);
    return opened != nullptr;
}

bool LegacyJoystick_Read(int32_t n, LegacyJoystickState* state) {
    if (n < 0 || n >= LEGACY_JOYSTICK_COUNT) return false;
    SDL_Joystick* joystick = s_opened[n];
    if (!joystick) return false;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(joystick)) return false;
    state->x = AxisValue(joystick, 0);
    state->y = AxisValue(joystick, 1);
    state->buttons = 0;
    const int buttons = SDL_JoystickNumButtons(joystick);
    // Buttons past the eighth are dropped and missing ones read as 0; buttons 0 and 2 held give 5.
    for (int b = 0; b < kLegacyButtons && b < buttons; ++b) {
        if (SDL_JoystickGetButton(joystick, b)) state->buttons |= 1u << b;
    }
    return true;
}

}  // namespace platform
