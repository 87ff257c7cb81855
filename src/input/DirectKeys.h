#pragma once

#include <cstdint>

// The keyboard as the system sees it, past the frame's state: what the keyboard check, Num Lock
// and key synthesis builtins ask of it.

// Whether the key is down at the system now; key 1 asks for any key 8-254. Keys are seen only
// while the window has the keyboard focus.
bool IO_KeyboardCheckDirect(int32_t key);
bool IO_KeyboardGetNumLock();
// A Num Lock press and release when the state differs from the wanted one.
void IO_KeyboardSetNumLock(bool on);
// Synthesised key-down and key-up events of the key, which reach this game only, through the
// window procedure like typed keys.
void IO_KeyboardKeyPress(int32_t key);
void IO_KeyboardKeyRelease(int32_t key);
