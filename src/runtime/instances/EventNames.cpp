/*
 * Turns event types, subtypes and key codes into readable names for error texts.
 * Event_GetDescription picks the wording by type and lets the key, mouse, other and async lookups
 * supply the detail. Mouse, other and async names come from tables indexed by subtype, while key
 * names come from a searched list and then from computed ranges. The two functions that format
 * text each own a static buffer, so a key name can be printed into a description without one
 * overwriting the other.
 */
#include "runtime/instances/EventNames.h"

#include "runtime/instances/InstanceLists.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr const char* kUnknown = "<unknown>";
// Splits event type 7 in two, and is also the offset into the async table: subtype 62 becomes
// index 2, "HTTP".
constexpr int32_t kFirstAsyncSubtype = 60;

// Names by subtype; null where a subtype has no name.
constexpr const char* kMouseEventNames[] = {
    "Left Button", "Right Button", "Middle Button", "No Button", "Left Pressed", "Right Pressed",
    "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter", "Mouse Leave",
    nullptr, nullptr, nullptr, nullptr,
    "Joystick 1 Left", "Joystick 1 Right", "Joystick 1 Up", "Joystick 1 Down", nullptr,
    "Joystick 1 Button 1", "Joystick 1 Button 2", "Joystick 1 Button 3", "Joystick 1 Button 4",
    "Joystick 1 Button 5", "Joystick 1 Button 6", "Joystick 1 Button 7", "Joystick 1 Button 8",
    nullptr, nullptr,
    "Joystick 2 Left", "Joystick 2 Right", "Joystick 2 Up", "Joystick 2 Down", nullptr,
    "Joystick 2 Button 1", "Joystick 2 Button 2", "Joystick 2 Button 3", "Joystick 2 Button 4",
    "Joystick 2 Button 5", "Joystick 2 Button 6", "Joystick 2 Button 7", "Joystick 2 Button 8",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Glob Left Button", "Glob Right Button", "Glob Middle Button", "Glob Left Pressed", "Glob Right Pressed",
    "Glob Middle Pressed", "Glob Left Released", "Glob Right Released", "Glob Middle Released", nullptr,
    "Mouse Wheel Up", "Mouse Wheel Down",
};

// The position is the subtype, so the null gaps must keep their length: "Close Button" has to stay
// at 30 and "Outside View 0" at 40.
constexpr const char* kOtherEventNames[] = {
    "Outside Room", "Intersect Boundary", "Game Start", "Game End", "Room Start", "Room End",
    "No More Lives", "Animation End", "End Of Path", "No More Health",
    "User Defined 0", "User Defined 1", "User Defined 2", "User Defined 3", "User Defined 4",
    "User Defined 5", "User Defined 6", "User Defined 7", "User Defined 8", "User Defined 9",
    "User Defined 10", "User Defined 11", "User Defined 12", "User Defined 13", "User Defined 14",
    "User Defined 15",
    nullptr, nullptr, nullptr, nullptr, "Close Button",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Outside View 0", "Outside View 1", "Outside View 2", "Outside View 3", "Outside View 4",
    "Outside View 5", "Outside View 6", "Outside View 7",
    nullptr, nullptr,
    "Boundary View 0", "Boundary View 1", "Boundary View 2", "Boundary View 3", "Boundary View 4",
    "Boundary View 5", "Boundary View 6", "Boundary View 7", "Animation Update",
};

// From the first asynchronous subtype on.
constexpr const char* kAsyncEventNames[] = {
    "Image Loaded", "Sound Loaded", "HTTP", "Dialog", nullptr, nullptr, nullptr, "Cloud", "Networking", "Steam",
    "Social", "Push", "Save-Load", "Audio Recording", "Audio Playback", "System Event",
    nullptr, nullptr, nullptr, nullptr, "Audio Playback Ended",
};

// A name or gap added or dropped by mistake would shift every later subtype, and the changed size
// stops the build here. Two swapped names would still pass.
static_assert(std::size(kMouseEventNames) == 62 && std::size(kOtherEventNames) == 59 &&
              std::size(kAsyncEventNames) == 21);

struct KeyName {
    int32_t code;
    const char* name;
};

// Searched by code, so the order is free; these are the keys whose names can't be computed from
// the code.
constexpr KeyName kKeyNames[] = {
    {0, "<no key>"},     {1, "<any key>"},    {8, "<Backspace>"},  {9, "<Tab>"},        {13, "<Enter>"},
    {16, "<Shift>"},     {17, "<Ctrl>"},      {18, "<Alt>"},       {27, "<Escape>"},    {32, "<Space>"},
    {33, "<Page Up>"},   {34, "<Page Down>"}, {35, "<End>"},       {36, "<Home>"},      {37, "<Left>"},
    {38, "<Up>"},        {39, "<Right>"},     {40, "<Down>"},      {45, "<Insert>"},    {46, "<Delete>"},
    {106, "Keypad *"},   {107, "Keypad +"},   {109, "Keypad -"},   {110, "Keypad ."},   {111, "Keypad /"},
};

// The table's size is deduced from the argument, so the bound follows the table. Negative indices,
// indices past the end and null gaps all give the fallback, so a caller can print the result with
// %s unchecked.
template <size_t N>
const char* NameAt(const char* const (&names)[N], int32_t index) {
    if (index < 0 || size_t(index) >= N || !names[index]) return kUnknown;
    return names[index];
}

// A null name must not reach %s, so an object without one gets a placeholder.
const char* ObjectName(int32_t objectIndex) {
    const char* name = Instance_Lists.objectName(objectIndex);
    return name ? name : "<undefined>";
}

}  // namespace

// Fixed wordings are returned as literals, the rest from the shared buffer, cut to fit if an
// object name is very long. Type 9 with subtype 65 gives "Key Press Event for A-key Key".
const char* Event_GetDescription(int32_t type, int32_t subtype) {
    static char text[512];
    switch (type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: std::snprintf(text, sizeof text, "Alarm Event for alarm %d", subtype); break;
    case 3: std::snprintf(text, sizeof text, " Step Event%d", subtype); break;
    case 4: std::snprintf(text, sizeof text, " Step Event%s", ObjectName(subtype)); break;
    case 5: std::snprintf(text, sizeof text, "Keyboard Event for %s Key", Key_GetName(subtype)); break;
    case 6: std::snprintf(text, sizeof text, "Mouse Event for %s", MouseEvent_GetName(subtype)); break;
    case 7:
        // Negative subtypes land here too and come out as unknown. Subtype 59 gives "Other Event:
        // <unknown>", and 60 gives "Async Event: Image Loaded".
        if (subtype < kFirstAsyncSubtype)
            std::snprintf(text, sizeof text, "Other Event: %s", OtherEvent_GetName(subtype));
        else
            std::snprintf(text, sizeof text, "Async Event: %s", AsyncEvent_GetName(subtype));
        break;
    case 8: return "Draw Event";
    case 9: std::snprintf(text, sizeof text, "Key Press Event for %s Key", Key_GetName(subtype)); break;
    case 10: std::snprintf(text, sizeof text, "Key Release Event for %s Key", Key_GetName(subtype)); break;
    case 14: return "PreCreate Event";
    default: return "<Unknown Event>";
    }
    return text;
}

// Two computed names can't be used in one expression, since both would point at the same buffer;
// names from the list are not affected.
const char* Key_GetName(int32_t code) {
    static char text[64];
    for (const KeyName& key : kKeyNames) {
        if (key.code == code) return key.name;
    }
    // Digit and capital letter keys have their ASCII code. A lowercase letter is not accepted as a
    // key: 'a' is 97 and comes out as "Keypad-1".
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        std::snprintf(text, sizeof text, "%c-key", char(code));
    } else if (code >= 96 && code <= 105) {
        // Code 99 gives "Keypad-3".
        std::snprintf(text, sizeof text, "Keypad-%d", code - 96);
    } else if (code >= 112 && code <= 123) {
        // Counts from 1, not 0: code 112 is "F1" and 116 is "F5".
        std::snprintf(text, sizeof text, "F%d", code - 111);
    } else {
        return kUnknown;
    }
    return text;
}

const char* MouseEvent_GetName(int32_t subtype) { return NameAt(kMouseEventNames, subtype); }

const char* OtherEvent_GetName(int32_t subtype) { return NameAt(kOtherEventNames, subtype); }

// A subtype below 60 turns into a negative index, which NameAt answers with the fallback.
const char* AsyncEvent_GetName(int32_t subtype) { return NameAt(kAsyncEventNames, subtype - kFirstAsyncSubtype); }
