#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game controllers attached to the machine, over SDL's joystick and game-controller layers.
// Two families, as the runner's pad slots expect them: fixed-layout pads (the Xbox types, read
// through the game-controller layer in the button order below) and every other joystick, read raw.
// Devices are named by SDL's instance id, which stays the same while the device stays attached.
namespace platform {

// Starts the controller subsystem, with pad input kept while no window has the focus (the runner
// decides itself when pads are read). False when it cannot start.
bool PadDevices_Start();
bool PadDevices_Started();
// Closes every opened device; the subsystem stays up for a following game.
void PadDevices_CloseAll();
// Brings the devices' values up to date; once per frame before reading.
void PadDevices_Update();

// SDL's own controller database for this platform, one mapping string a line.
std::string PadDevices_KnownMappings();

struct PadDeviceInfo {
    int32_t id = -1;       // instance id
    bool fixedLayout = false;
    uint8_t guid[16] = {};  // the product GUID with its checksum bytes cleared
    std::string name;
    std::string mapping;   // SDL's mapping string for the device, empty when it has none
};
// Every attached device, in SDL's device order.
std::vector<PadDeviceInfo> PadDevices_List();

// Fixed-layout pads. Buttons 0-15: pad up, down, left, right, start, back, left stick, right stick,
// left shoulder, right shoulder, (unused), (unused), A, B, X, Y as bits of the button word;
// triggers 0-255; sticks -32768..32767 with y pointing up.
struct FixedPadState {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int32_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
};
// Opens the device when it is not yet open; false when it is gone.
bool FixedPad_Read(int32_t id, FixedPadState* state);
// Motor speeds 0-65535 for a little over a frame; a pad without motors ignores it.
void FixedPad_Rumble(int32_t id, uint16_t left, uint16_t right);

// Raw pads: counts, then values. Buttons 1.0 or 0.0, axes -1..1 in steps of 1/1000, hats as bits
// (1 up, 2 right, 4 down, 8 left).
struct RawPadCounts {
    int32_t buttons = 0, axes = 0, hats = 0;
};
// Opens the device when it is not yet open; false when it is gone.
bool RawPad_Counts(int32_t id, RawPadCounts* counts);
// Fills arrays of the sizes RawPad_Counts gave; false when the device is gone.
bool RawPad_Read(int32_t id, float* buttons, float* axes, int32_t* hats);

// Closes the device when it is open (it went away, or its slot was given up).
void PadDevice_Close(int32_t id);

}  // namespace platform
