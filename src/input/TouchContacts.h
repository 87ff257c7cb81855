#pragma once

#include <cstdint>

// The touch contacts of the window: one slot per finger on the screen, taken in the order the
// fingers come down. Slot 0 is also the left mouse button, so that gestures see the mouse as a
// finger. The frame loop copies the table when a frame begins; virtual keys read that copy, so a
// frame sees one set of contacts however many messages arrive during it. Main thread only.

inline constexpr int32_t TOUCH_CONTACT_COUNT = 128;

// The state word's sign bit marks an active contact.
inline constexpr uint32_t TOUCH_CONTACT_DOWN = 0x80000003u;
inline constexpr uint32_t TOUCH_CONTACT_MOVED = 0x80000002u;

struct TouchContact {
    int32_t state;
    int32_t x, y;  // window client pixels
    int32_t spare;
    int32_t pointerId;
};

struct TouchContactTables {
    TouchContact live[TOUCH_CONTACT_COUNT];
    TouchContact atFrameStart[TOUCH_CONTACT_COUNT];
};
// Owned by this module; the window procedure writes `live`, the frame loop copies it.
extern TouchContactTables g_TouchContacts;

inline bool TouchContact_IsActive(const TouchContact& contact) { return contact.state < 0; }

// The frame loop's copy at the start of a frame.
void TouchContacts_BeginFrame();
// The start-of-frame copy becomes empty.
void TouchContacts_ClearFrameCopy();

// A pointer came down at the client point: the first free slot takes it, and for slots 0-9 the
// device follows it with button 1 held. Returns the slot, or -1 when every slot is taken (the
// pointer is then dropped).
int32_t TouchContact_PointerDown(int32_t pointerId, int32_t x, int32_t y);
// The pointer's slot moves; a pointer without a slot is ignored.
void TouchContact_PointerUpdate(int32_t pointerId, int32_t x, int32_t y);
// The pointer's slot is freed at the point and, for slots 0-9, the device lets go of button 1.
void TouchContact_PointerUp(int32_t pointerId, int32_t x, int32_t y);
// The left mouse button as contact 0: active at the point while held.
void TouchContact_SetMouse(bool down, int32_t x, int32_t y);
