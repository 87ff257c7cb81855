#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

struct RValue;
struct TVObjectBase;

// The keyboard and mouse checks of scripts over the frame's input state. Key 0 means no key and 1
// any key; button 0 means no button and -1 any button; other codes outside the keys and buttons
// name nothing and read 0.

// keyboard_check, which compiled scripts call directly.
bool Interaction_KeyboardCheck(int32_t key);
// The held, pressed and released button rules for a device, for the mouse builtins here and for
// the device builtins of touch contacts.
void Interaction_MouseCheckButton(RValue& result, TVObjectBase* self, TVObjectBase* other, int32_t button, int32_t device);
void Interaction_MouseCheckButtonPressed(RValue& result, TVObjectBase* self, TVObjectBase* other, int32_t button,
                                         int32_t device);
void Interaction_MouseCheckButtonReleased(RValue& result, TVObjectBase* self, TVObjectBase* other, int32_t button,
                                          int32_t device);

// The families in their order of registration: the checks (Num Lock to the wheel), the on-screen
// keyboard (only for version-2 games) and the clearing calls with the two accepted no-ops.
extern const std::span<const BuiltinFunctionRecord> Interaction_CheckBuiltins;
extern const std::span<const BuiltinFunctionRecord> Interaction_VirtualKeyboardBuiltins;
extern const std::span<const BuiltinFunctionRecord> Interaction_ClearBuiltins;
// The checks and room positions of any device (device first), then the same under their second
// names; the platform builtins register them.
extern const std::span<const BuiltinFunctionRecord> Interaction_DeviceMouseBuiltins;
