/*
 * Keeps a table of touch contacts and passes their changes on to the input devices. A pointer
 * takes the first free slot when it goes down, is found by its id while it moves, and gives the
 * slot up when it is lifted; the slot number doubles as the device number. A second table holds
 * the contacts as they were when the frame began.
 */
#include "input/TouchContacts.h"

#include "input/InputHooks.h"
#include "input/InputState.h"

#include <cstring>

TouchContactTables g_TouchContacts;

namespace {

// Only a contact that is down answers to its pointer: a freed slot keeps no id worth matching.
int32_t FindPointer(int32_t pointerId) {
    for (int32_t slot = 0; slot < TOUCH_CONTACT_COUNT; ++slot) {
        const TouchContact& contact = g_TouchContacts.live[slot];
        if (TouchContact_IsActive(contact) && contact.pointerId == pointerId) return slot;
    }
    return -1;
}

}  // namespace

void TouchContacts_BeginFrame() {
    std::memcpy(g_TouchContacts.atFrameStart, g_TouchContacts.live, sizeof g_TouchContacts.live);
}

void TouchContacts_ClearFrameCopy() {
    std::memset(g_TouchContacts.atFrameStart, 0, sizeof g_TouchContacts.atFrameStart);
}

int32_t TouchContact_PointerDown(int32_t pointerId, int32_t x, int32_t y) {
    for (int32_t slot = 0; slot < TOUCH_CONTACT_COUNT; ++slot) {
        TouchContact& contact = g_TouchContacts.live[slot];
        if (TouchContact_IsActive(contact)) continue;
        contact = TouchContact{int32_t(TOUCH_CONTACT_DOWN), x, y, 0, pointerId};
        // Slots from IO_DEVICE_COUNT up are still tracked in the table, but no device is told of
        // them.
        if (slot < IO_DEVICE_COUNT) IO_OnTouch(slot, x, y, true);
        return slot;
    }
    return -1;
}

void TouchContact_PointerUpdate(int32_t pointerId, int32_t x, int32_t y) {
    const int32_t slot = FindPointer(pointerId);
    if (slot < 0) return;
    TouchContact& contact = g_TouchContacts.live[slot];
    contact.state = int32_t(TOUCH_CONTACT_MOVED);
    contact.x = x;
    contact.y = y;
    if (slot < IO_DEVICE_COUNT) IO_OnTouch(slot, x, y, true);
}

void TouchContact_PointerUp(int32_t pointerId, int32_t x, int32_t y) {
    const int32_t slot = FindPointer(pointerId);
    if (slot < 0) return;
    // Everything but the last position is cleared, the pointer id included.
    g_TouchContacts.live[slot] = TouchContact{0, x, y, 0, 0};
    if (slot < IO_DEVICE_COUNT) IO_OnTouch(slot, x, y, false);
}

void TouchContact_SetMouse(bool down, int32_t x, int32_t y) {
    // The mouse writes slot 0 directly, with no search by pointer id and no call to IO_OnTouch.
    TouchContact& contact = g_TouchContacts.live[0];
    contact.state = down ? int32_t(TOUCH_CONTACT_DOWN) : 0;
    contact.x = x;
    contact.y = y;
    if (down) contact.spare = 0;
}
