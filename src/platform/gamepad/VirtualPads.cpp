/*
 * Plugs software controllers into SDL's joystick layer and feeds them input. Attaching describes a
 * device to SDL, opens it and keeps the handle in a map keyed by instance id; the setters and the
 * detach calls look it up there, so an id that was not attached here is refused or ignored. Values
 * set on a handle show up to readers at SDL's next joystick update. The map has no lock of its
 * own.
 */
#include "platform/gamepad/VirtualPads.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace platform {
namespace {

struct VirtualPad {
    SDL_Joystick* joystick = nullptr;  // values are set on it
    bool xbox = false;
    Uint8 padBits = 0;  // the Xbox pad's directions held, as hat bits
};
// The attached virtual controllers, by instance id.
std::map<int32_t, VirtualPad> s_pads;

// The Xbox 360 driver's layout, in its button and axis order.
constexpr const char* kXboxButtonNames[] = {"a",     "b",     "x",         "y",         "leftshoulder", "rightshoulder",
                                            "back",  "start", "guide",     "leftstick", "rightstick",   "dpup",
                                            "dpdown", "dpleft", "dpright"};
// Names from this index on are pad directions, which go to the hat instead of a button.
constexpr int kXboxButtons = 11;
// Same order as the last four button names, since the button number less 11 indexes this table.
constexpr Uint8 kPadBits[] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};
constexpr const char* kXboxAxisNames[] = {"leftx", "lefty", "lefttrigger", "rightx", "righty", "righttrigger"};
constexpr int kXboxAxes = 6;
constexpr int kTriggerAxes[] = {2, 5};

template <size_t N>
int32_t IndexOf(const char* const (&names)[N], const char* name) {
    for (size_t i = 0; i < N; ++i) {
        if (name && std::strcmp(names[i], name) == 0) return int32_t(i);
    }
    return -1;
}

// SDL detaches by device index, which can shift as devices come and go, so it is looked up from
// the instance id each time.
int DeviceIndex(int32_t id) {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
}

VirtualPad* Find(int32_t id) {
    const auto found = s_pads.find(id);
    return found == s_pads.end() ? nullptr : &found->second;
}

}  // namespace

int32_t VirtualPad_Attach(VirtualPadKind kind) {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
    SDL_VirtualJoystickDesc desc;
    // Fields not set below, such as the callbacks, must be zero for SDL to take them as absent.
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    if (kind == VirtualPadKind::Xbox) {
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = kXboxAxes;
        desc.nbuttons = kXboxButtons;
        desc.nhats = 1;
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
        // Without this the device would stay plugged in with no id for the caller to detach it by.
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    const int32_t id = SDL_JoystickInstanceID(joystick);
    // A released trigger rests at the bottom of its range.
    if (kind == VirtualPadKind::Xbox) {
        for (int axis : kTriggerAxes) SDL_JoystickSetVirtualAxis(joystick, axis, SDL_JOYSTICK_AXIS_MIN);
    }
    s_pads[id] = VirtualPad{joystick, kind == VirtualPadKind::Xbox, 0};
    return id;
}

void VirtualPad_Detach(int32_t id) {
    VirtualPad* pad = Find(id);
    if (!pad) return;
    // Copied out first, because erasing the entry leaves the pad pointer dangling.
    SDL_Joystick* joystick = pad->joystick;
    s_pads.erase(id);
    SDL_JoystickClose(joystick);
    const int index = DeviceIndex(id);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
}

void VirtualPad_DetachAll() {
    while (!s_pads.empty()) VirtualPad_Detach(s_pads.begin()->first);
}

bool VirtualPad_SetButton(int32_t id, int32_t button, bool down) {
    VirtualPad* pad = Find(id);
    if (!pad) return false;
    const int32_t direction = button - kXboxButtons;
    if (pad->xbox && direction >= 0 && direction < int32_t(std::size(kPadBits))) {
        // A hat is set as a whole, so held directions are gathered here: up (1) then right (2)
        // gives 3, and releasing up leaves 2.
        pad->padBits = down ? Uint8(pad->padBits | kPadBits[direction]) : Uint8(pad->padBits & ~kPadBits[direction]);
        return SDL_JoystickSetVirtualHat(pad->joystick, 0, pad->padBits) == 0;
    }
    // On the generic pad button 11 is a real button and comes here.
    return SDL_JoystickSetVirtualButton(pad->joystick, button, down ? 1 : 0) == 0;
}

bool VirtualPad_SetAxis(int32_t id, int32_t axis, int32_t value) {
    VirtualPad* pad = Find(id);
    // Clamped before narrowing, so 40000 becomes 32767 instead of wrapping to a negative value.
    const Sint16 clamped = Sint16(std::clamp<int32_t>(value, SDL_JOYSTICK_AXIS_MIN, SDL_JOYSTICK_AXIS_MAX));
    return pad && SDL_JoystickSetVirtualAxis(pad->joystick, axis, clamped) == 0;
}

bool VirtualPad_SetHat(int32_t id, int32_t hat, int32_t bits) {
    VirtualPad* pad = Find(id);
    // The range is tested before the cast, which would otherwise turn 257 into 1.
    return pad && bits >= 0 && bits <= 15 && SDL_JoystickSetVirtualHat(pad->joystick, hat, Uint8(bits)) == 0;
}

// The result can go straight to VirtualPad_SetButton: "dpleft" gives 13, direction 2, the left hat
// bit.
int32_t VirtualPad_XboxButton(const char* name) { return IndexOf(kXboxButtonNames, name); }

int32_t VirtualPad_XboxAxis(const char* name) { return IndexOf(kXboxAxisNames, name); }

}  // namespace platform
