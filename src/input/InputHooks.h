#pragma once

#include <cstdint>

// What the window procedure calls while the main thread pumps messages: every hook writes the
// pending input only, which the next frame's poll takes over.

// A key went down (repeat: the system's auto-repeat) or up; keys are mapped first and a mapped
// key above 255 is dropped.
void IO_OnKeyDown(int32_t key, bool repeat);
void IO_OnKeyUp(int32_t key);
// A typed character: 8 removes the last one, codes below 32 change only the last character.
void IO_OnChar(uint32_t code);
// Mouse buttons 1-5 at the client point.
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
// The mouse moved to the client point.
void IO_OnMouseMove(int32_t x, int32_t y);
// A touch contact of slot 0-9 moved to the client point, down or lifted: the device's window
// position follows at once, its button 1 at the next poll.
void IO_OnTouch(int32_t device, int32_t x, int32_t y, bool down);
void IO_OnWheelUp();
void IO_OnWheelDown();
