#pragma once

#include <cstdint>
#include <string>

// The least of the input layer that the window procedure and the builtin variables call, until
// that subsystem is built: the keys and buttons the window reports, the last key, character and
// button, and the typed text. Devices other than 0 have no state.

// Key and character messages of the window; modifiers: bit 0 Shift, bit 1 Alt, bit 2 Ctrl.
void IO_OnKeyDown(int32_t key, uint32_t modifiers, bool repeat);
void IO_OnKeyUp(int32_t key, uint32_t modifiers);
void IO_OnChar(uint32_t code);
// Mouse messages of the window, in client coordinates; buttons 1 to 5.
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
// The wheel; answers whether the input layer took it.
bool IO_OnWheelUp(int32_t x, int32_t y, uint32_t modifiers);
bool IO_OnWheelDown(int32_t x, int32_t y, uint32_t modifiers);
void IO_ClearKeyboard();
// Every key, character, typed text and button forgotten (after an error is shown).
void IO_Clear();
void IO_ClearMouseButtons(int32_t device);
void IO_SetMousePosition(int32_t device, int32_t x, int32_t y);

// Whether the key is held (for tests and the key passes).
bool IO_KeyDown(int32_t key);

// The start-of-frame input step, which takes the window's mouse position; the Keyboard, Key Press,
// Key Release and Mouse passes of the step. No events are dispatched yet.
void IO_Update();
void IO_KeyboardEvents();
void IO_MouseEvents();

// What the builtin variables read and write.
double IO_GetMouseX(int32_t device);
double IO_GetMouseY(int32_t device);
int32_t IO_GetMouseButton(int32_t device);
int32_t IO_GetMouseLastButton(int32_t device);
// Buttons 1 to 5 of device 0 to 9; other values are ignored.
void IO_SetMouseButton(int32_t button, int32_t device);
void IO_SetMouseLastButton(int32_t button, int32_t device);
int32_t IO_GetKey();
int32_t IO_GetLastKey();
// Keys 0 to 255; other codes keep the old key.
void IO_SetKey(int32_t key);
void IO_SetLastKey(int32_t key);
int32_t IO_GetLastChar();
void IO_SetLastChar(int8_t character);
const std::string& IO_GetKeyboardString();
// At most 1024 characters are kept; null empties it.
void IO_SetKeyboardString(const char* text);
