#include "platform/gamepad/VirtualPads.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace platform {
namespace {

// The opened joystick of each attached virtual controller, by instance id: values are set on it.
std::map<int32_t, SDL_Joystick*> s_pads;

constexpr int kXboxButtons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
constexpr int kXboxAxes = SDL_CONTROLLER_AXIS_MAX;

int DeviceIndex(int32_t id) {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
}

SDL_Joystick* Find(int32_t id) {
    const auto found = s_pads.find(id);
    return found == s_pads.end() ? nullptr : found->second;
}

}  // namespace

int32_t VirtualPad_Attach(VirtualPadKind kind) {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    if (kind == VirtualPadKind::Xbox) {
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = kXboxAxes;
        desc.nbuttons = kXboxButtons;
        desc.vendor_id = 0x045E;
        desc.product_id = 0x028E;
        desc.name = "Virtual Xbox 360 pad";
    } else {
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 4;
        desc.nbuttons = 12;
        desc.nhats = 1;
        desc.name = "Virtual generic pad";
    }
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    const int32_t id = SDL_JoystickInstanceID(joystick);
    // A released trigger rests at the bottom of its range.
    if (kind == VirtualPadKind::Xbox) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    }
    s_pads[id] = joystick;
    return id;
}

void VirtualPad_Detach(int32_t id) {
    SDL_Joystick* joystick = Find(id);
    if (!joystick) return;
    s_pads.erase(id);
    SDL_JoystickClose(joystick);
    const int index = DeviceIndex(id);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
}

void VirtualPad_DetachAll() {
    while (!s_pads.empty()) VirtualPad_Detach(s_pads.begin()->first);
}

bool VirtualPad_SetButton(int32_t id, int32_t button, bool down) {
    SDL_Joystick* joystick = Find(id);
    return joystick && SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0) == 0;
}

bool VirtualPad_SetAxis(int32_t id, int32_t axis, int32_t value) {
    SDL_Joystick* joystick = Find(id);
    const Sint16 clamped = Sint16(std::clamp<int32_t>(value, SDL_JOYSTICK_AXIS_MIN, SDL_JOYSTICK_AXIS_MAX));
    return joystick && SDL_JoystickSetVirtualAxis(joystick, axis, clamped) == 0;
}

bool VirtualPad_SetHat(int32_t id, int32_t hat, int32_t bits) {
    SDL_Joystick* joystick = Find(id);
    return joystick && bits >= 0 && bits <= 15 && SDL_JoystickSetVirtualHat(joystick, hat, Uint8(bits)) == 0;
}

int32_t VirtualPad_XboxButton(const char* name) {
    const int32_t button = SDL_GameControllerGetButtonFromString(name);
    return button >= 0 && button < kXboxButtons ? button : -1;
}

int32_t VirtualPad_XboxAxis(const char* name) {
    const int32_t axis = SDL_GameControllerGetAxisFromString(name);
    return axis >= 0 && axis < kXboxAxes ? axis : -1;
}

}  // namespace platform
