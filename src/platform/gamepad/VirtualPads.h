#pragma once

#include <cstdint>

// Controllers made in software, which the game harness and tests plug in, press and unplug with no
// hardware. They appear to the runner like any attached device.
namespace platform {

enum class VirtualPadKind {
    // An Xbox 360 controller (vendor 045E, product 028E) as its driver presents it, which SDL's
    // database maps: buttons A, B, X, Y, left and right shoulder, back, start, guide, left and right
    // stick (0-10), the pad directions on hat 0 (set as buttons 11-14: up, down, left, right); axes
    // left x, left y, left trigger, right x, right y, right trigger (0-5).
    Xbox,
    // A joystick of no known make: 12 buttons, 4 axes and 1 hat.
    Generic,
};

// Attaches a new controller; its instance id, or -1 (with nothing attached) on failure.
int32_t VirtualPad_Attach(VirtualPadKind kind);
// Unplugs the controller; an unknown id is ignored.
void VirtualPad_Detach(int32_t id);
// Detaches every virtual controller still attached.
void VirtualPad_DetachAll();
// Input of an attached controller; false for an unknown id or an index beyond its counts. Axes run
// -32768..32767 (a trigger is released at -32768); hats take the bits 1 up, 2 right, 4 down, 8 left.
bool VirtualPad_SetButton(int32_t id, int32_t button, bool down);
bool VirtualPad_SetAxis(int32_t id, int32_t axis, int32_t value);
bool VirtualPad_SetHat(int32_t id, int32_t hat, int32_t bits);

// The Xbox pad's button and axis numbers by their game-controller names ("a", "dpup", "lefttrigger"
// ...); -1 for other names.
int32_t VirtualPad_XboxButton(const char* name);
int32_t VirtualPad_XboxAxis(const char* name);

}  // namespace platform
