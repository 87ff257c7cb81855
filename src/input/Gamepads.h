#pragma once

#include <cstdint>

class GamepadDevice;

// The pad slots that scripts address: 0-3 fixed-layout (Xbox) pads, 4-11 other controllers, whose
// values reach their slots through mappings. Main thread only.

inline constexpr int32_t GAMEPAD_FIXED_SLOTS = 4;
inline constexpr int32_t GAMEPAD_POOL_SIZE = 8;

// Starts the controller layer (registration); false when it cannot start, which leaves pads 0-3
// unconnected for good.
bool Gamepad_LoadXInput();
// Whether the controller layer started.
bool Gamepad_IsSupported();
// Prints once per run that pad support is off, when it is.
void Gamepad_WarnNoXInput();

// Window creation: the eight pool pads first, then the controllers and the slot table.
void Gamepad_CreateDirectInputPool();
void Gamepad_InitDirectInput();
// The slot table with n slots after the fixed ones.
void Gamepad_InitXInput(int32_t n);
// Frees every pad and controller (input shut-down).
void Gamepad_Shutdown();

// Once per frame, from the input update.
void Gamepad_Poll();
// On the window's device-change message.
void Gamepad_RescanXInput();
void Gamepad_RescanDirectInput();
// Posts "gamepad discovered" for every connected pad (game restart).
void Gamepad_AnnounceAll();

void Gamepad_SetCount(int32_t count);
int32_t Gamepad_GetCount();
// The pad of a slot; null outside 0..count-1 or for an empty slot.
GamepadDevice* Gamepad_Get(int32_t slot);
// The slot that holds the pad; -1 when none does.
int32_t Gamepad_SlotOf(const GamepadDevice* pad);

// Script constants of buttons and axes to device codes of the slot's pad. Codes below 32768 pass
// unchanged; constants of 32768 or more that name no role read as nothing (-1).
int32_t Gamepad_TranslateButton(int32_t slot, int32_t constant);
int32_t Gamepad_TranslateAxis(int32_t slot, int32_t constant);
