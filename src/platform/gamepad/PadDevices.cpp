/*
 * Reads game pads through SDL, either as fixed-layout controllers or as raw joysticks.
 * PadDevices_Start has to succeed first; PadDevices_List then gives the instance ids and the
 * family of each device. The read, count and rumble calls open a device on first use through Open
 * and share its handle in s_open, while PadDevices_Update refreshes the state they report. Handles
 * stay in s_open until PadDevice_Close or PadDevices_CloseAll, and no lock guards the map.
 */
#include "platform/gamepad/PadDevices.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace platform {
namespace {

// An opened device: fixed-layout pads through the game-controller layer, the rest raw.
struct OpenDevice {
    // A stored record has exactly one of the two handles set, and which one it is tells the family
    // the device was opened in.
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};
// Keyed by SDL instance id. Map nodes do not move, so a pointer from Open stays good until its
// record is erased.
std::map<int32_t, OpenDevice> s_open;

// Rumble runs a little over a frame, so that it stops soon after the runner stops refreshing it.
constexpr Uint32 kRumbleMilliseconds = 34;
// Raw axes reach the runner in thousandths.
constexpr int32_t kAxisSteps = 1000;

// SDL opens by device index, which shifts as devices come and go, so the index is looked up from
// the lasting id right before opening.
int DeviceIndex(int32_t id) {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
}

// Being an SDL game controller is not enough: one of any other type counts as raw.
bool IsFixedLayout(int index) {
    if (!SDL_IsGameController(index)) return false;
    switch (SDL_GameControllerTypeForIndex(index)) {
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE:
        return true;
    default:
        return false;
    }
}

// The opened record of the device, opening it in the family asked for; null when it is gone.
OpenDevice* Open(int32_t id, bool fixed) {
    auto found = s_open.find(id);
    if (found == s_open.end()) {
        const int index = DeviceIndex(id);
        if (index < 0) return nullptr;
        OpenDevice device;
        if (fixed)
            device.controller = SDL_GameControllerOpen(index);
        else
            device.joystick = SDL_JoystickOpen(index);
        // A failed open is not stored, so the next call tries again.
        if (!device.controller && !device.joystick) return nullptr;
        found = s_open.emplace(id, device).first;
    }
    OpenDevice& device = found->second;
    const bool attached = device.controller ? SDL_GameControllerGetAttached(device.controller)
                                            : SDL_JoystickGetAttached(device.joystick);
    // An unplugged device keeps its record but yields null. So does one opened in the other
    // family: after FixedPad_Read has opened an id, RawPad_Counts on it fails until
    // PadDevice_Close.
    if (!attached || (device.controller != nullptr) != fixed) return nullptr;
    return &device;
}

// Game-controller buttons in the order of the fixed layout's button word; -1 for the two unused bits.
constexpr int kFixedButtons[16] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_START,        SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    -1,                                 -1,
    SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,            SDL_CONTROLLER_BUTTON_Y,
};

// A trigger's 0..32767 as the fixed layout's byte.
uint8_t TriggerByte(Sint16 value) { return uint8_t(std::clamp<int32_t>(value, 0, 32767) * 255 / 32767); }

}  // namespace

bool PadDevices_Start() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // This flag also starts SDL's joystick subsystem, which the raw functions depend on.
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool PadDevices_Started() { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; }

// Must run before SDL's controller subsystem is shut down, because the handles belong to it.
void PadDevices_CloseAll() {
    for (auto& [id, device] : s_open) {
        if (device.controller) SDL_GameControllerClose(device.controller);
        if (device.joystick) SDL_JoystickClose(device.joystick);
    }
    s_open.clear();
}

void PadDevices_Update() {
    // SDL updates the joysticks in the same call, so raw pads are refreshed too.
    if (PadDevices_Started()) SDL_GameControllerUpdate();
}

std::string PadDevices_KnownMappings() {
    std::string text;
    const int count = SDL_GameControllerNumMappings();
    for (int i = 0; i < count; ++i) {
        char* row = SDL_GameControllerMappingForIndex(i);
        if (!row) continue;
        text += row;
        text += '\n';
        // SDL allocates each row for the caller, so it goes back through SDL_free once copied.
        SDL_free(row);
    }
    return text;
}

std::vector<PadDeviceInfo> PadDevices_List() {
    std::vector<PadDeviceInfo> list;
    if (!PadDevices_Started()) return list;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        PadDeviceInfo info;
        info.id = SDL_JoystickGetDeviceInstanceID(i);
        // SDL answers -1 for an index that is no longer valid, as when a device leaves during the
        // loop.
        if (info.id < 0) continue;
        info.fixedLayout = IsFixedLayout(i);
        const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
        std::copy(std::begin(guid.data), std::end(guid.data), info.guid);
        // Bytes 2-3 hold a checksum of the name, which the database rows leave out.
        info.guid[2] = info.guid[3] = 0;
        if (const char* name = SDL_JoystickNameForIndex(i)) info.name = name;
        // Null for a device SDL has no mapping for; it is still listed.
        if (char* mapping = SDL_GameControllerMappingForDeviceIndex(i)) {
            info.mapping = mapping;
            SDL_free(mapping);
        }
        list.push_back(std::move(info));
    }
    return list;
}

bool FixedPad_Read(int32_t id, FixedPadState* state) {
    OpenDevice* device = Open(id, true);
    // On failure `state` is left as the caller had it.
    if (!device) return false;
    SDL_GameController* pad = device->controller;
    *state = FixedPadState();
    // Bit n of the word is entry n of kFixedButtons: A is entry 12, so pressing it sets 1 << 12 =
    // 4096.
    for (int bit = 0; bit < 16; ++bit) {
        const int button = kFixedButtons[bit];
        if (button >= 0 && SDL_GameControllerGetButton(pad, SDL_GameControllerButton(button)))
            state->buttons |= uint16_t(1u << bit);
    }
    // A half-pulled trigger at 16384 gives 16384 * 255 / 32767 = 127.
    state->leftTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state->rightTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // SDL's y axes point down; the fixed layout's point up.
    state->leftX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's full-up value -32768 becomes 32768, one more than a signed 16-bit number holds, hence
    // the int32_t.
    state->leftY = -int32_t(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    state->rightX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    state->rightY = -int32_t(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

void FixedPad_Rumble(int32_t id, uint16_t left, uint16_t right) {
    // Each call replaces the rumble still running, so repeating it keeps the motors on and zero
    // strengths stop them.
    if (OpenDevice* device = Open(id, true)) SDL_GameControllerRumble(device->controller, left, right, kRumbleMilliseconds);
}

bool RawPad_Counts(int32_t id, RawPadCounts* counts) {
    OpenDevice* device = Open(id, false);
    if (!device) return false;
    // SDL reports errors as negative counts; they become 0 so that loops over them do nothing.
    counts->buttons = std::max(0, SDL_JoystickNumButtons(device->joystick));
    counts->axes = std::max(0, SDL_JoystickNumAxes(device->joystick));
    counts->hats = std::max(0, SDL_JoystickNumHats(device->joystick));
    return true;
}

// The arrays must have room for the counts RawPad_Counts reports for this device.
bool RawPad_Read(int32_t id, float* buttons, float* axes, int32_t* hats) {
    RawPadCounts counts;
    if (!RawPad_Counts(id, &counts)) return false;
    // The successful count above guarantees the record exists; otherwise `[]` would insert an
    // empty one.
    SDL_Joystick* joystick = s_open[id].joystick;
    for (int b = 0; b < counts.buttons; ++b) buttons[b] = SDL_JoystickGetButton(joystick, b) ? 1.0f : 0.0f;
    for (int a = 0; a < counts.axes; ++a) {
        // Division cuts toward zero: 16384 gives 500 steps, or 0.5, and readings within 32 of the
        // centre give 0. The lowest value, -32768, gives -1000.
        const int32_t steps = std::clamp(int32_t(SDL_JoystickGetAxis(joystick, a)) * kAxisSteps / 32767, -kAxisSteps, kAxisSteps);
        axes[a] = float(steps) / float(kAxisSteps);
    }
    // SDL's hat bits are already 1 up, 2 right, 4 down, 8 left.
    for (int h = 0; h < counts.hats; ++h) hats[h] = SDL_JoystickGetHat(joystick, h);
    return true;
}

// Forgetting the record lets a later call open the id afresh, in either family. An id that is not
// open is ignored.
void PadDevice_Close(int32_t id) {
    const auto found = s_open.find(id);
    if (found == s_open.end()) return;
    if (found->second.controller) SDL_GameControllerClose(found->second.controller);
    if (found->second.joystick) SDL_JoystickClose(found->second.joystick);
    s_open.erase(found);
}

}  // namespace platform
