#include "input/KeyboardEvents.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "input/InputState.h"

namespace {

// Keys below 8 are the mouse buttons and the no-key and any-key subtypes.
constexpr int32_t kFirstKey = 8;
constexpr int32_t kNoKey = 0, kAnyKey = 1;
static_assert(kFirstKey % IO_KEY_RUN == 0);

}  // namespace

void KeyboardEvents_DispatchKey(int32_t key) { Event_DispatchPass(EVENT_KEYBOARD, key); }
void KeyboardEvents_DispatchPress(int32_t key) { Event_DispatchPass(EVENT_KEYPRESS, key); }
void KeyboardEvents_DispatchRelease(int32_t key) { Event_DispatchPass(EVENT_KEYRELEASE, key); }

void KeyboardEvents_Dispatch() {
    const KeyboardState& k = IO_State.keyboard;
    bool anyDown = k.anyHeld || k.anyPressed;
    bool anyPressed = k.anyPressed;
    bool anyReleased = k.anyReleased;
    // Each run is read when the walk reaches it, and each key of a busy run as it comes, so a key a
    // handler sets or clears further on is seen exactly as a key-by-key walk sees it.
    for (int32_t run = kFirstKey; run < IO_KEY_COUNT; run += IO_KEY_RUN) {
        if ((IO_KeyRun(k.held + run) | IO_KeyRun(k.pressed + run) | IO_KeyRun(k.released + run)) == 0) continue;
        for (int32_t key = run; key < run + IO_KEY_RUN; ++key) {
            if (k.held[key] || k.pressed[key]) {
                KeyboardEvents_DispatchKey(key);
                anyDown = true;
            }
            if (k.pressed[key]) {
                KeyboardEvents_DispatchPress(key);
                anyPressed = true;
            }
            if (k.released[key]) {
                KeyboardEvents_DispatchRelease(key);
                anyReleased = true;
            }
        }
    }
    KeyboardEvents_DispatchKey(anyDown ? kAnyKey : kNoKey);
    KeyboardEvents_DispatchPress(anyPressed ? kAnyKey : kNoKey);
    KeyboardEvents_DispatchRelease(anyReleased ? kAnyKey : kNoKey);
}
