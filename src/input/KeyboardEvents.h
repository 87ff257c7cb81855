#pragma once

#include <cstdint>

// The keyboard pass of the step: keyboard (held), key press and key release events for every key
// of the frame, then the any-key and no-key events.
void KeyboardEvents_Dispatch();
// Each event on every live instance of every object that handles it; instances made during the
// dispatch wait for the next one.
void KeyboardEvents_DispatchKey(int32_t key);
void KeyboardEvents_DispatchPress(int32_t key);
void KeyboardEvents_DispatchRelease(int32_t key);
