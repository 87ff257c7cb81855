/*
 * Passes key queries and synthesised key events straight to the platform layer, holding no state
 * between calls.
 */
#include "input/DirectKeys.h"

#include "platform/window/GameWindow.h"

namespace {

constexpr int32_t kAnyKey = 1;
constexpr int32_t kFirstKey = 8, kLastKey = 254;

}  // namespace

bool IO_KeyboardCheckDirect(int32_t key) {
    if (key != kAnyKey) return platform::Keyboard_KeyHeldNow(key);
    // Stops at the first key held; codes below 8 are not polled.
    for (int32_t k = kFirstKey; k <= kLastKey; ++k) {
        if (platform::Keyboard_KeyHeldNow(k)) return true;
    }
    return false;
}

bool IO_KeyboardGetNumLock() { return platform::Keyboard_NumLockOn(); }

void IO_KeyboardSetNumLock(bool on) {
    // A press toggles the lock, so one sent when the state already matches would undo it.
    if (on != IO_KeyboardGetNumLock()) platform::Keyboard_SetNumLock(on);
}

void IO_KeyboardKeyPress(int32_t key) { platform::Keyboard_PostKey(key, true); }
void IO_KeyboardKeyRelease(int32_t key) { platform::Keyboard_PostKey(key, false); }
