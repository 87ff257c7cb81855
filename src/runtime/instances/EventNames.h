#pragma once

#include <cstdint>

// The names that error texts give events, keys and event subtypes. Texts made with a number live in
// a static buffer of each function and stay valid until its next call; main thread only.

// "Create Event", " Step Event0", "Keyboard Event for <Left> Key", ...; "<Unknown Event>" for types
// that have no description.
const char* Event_GetDescription(int32_t type, int32_t subtype);
// "<Enter>", "A-key", "Keypad-3", "F5", ...; "<unknown>" for other codes.
const char* Key_GetName(int32_t code);
const char* MouseEvent_GetName(int32_t subtype);
// Subtypes of the other-event type below the asynchronous ones.
const char* OtherEvent_GetName(int32_t subtype);
const char* AsyncEvent_GetName(int32_t subtype);
