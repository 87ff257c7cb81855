#pragma once

#include "runtime/code/CompiledCode.h"

#include <cstdint>

class CCode;
class GameDataView;
struct TVObjectBase;

// The kinds of event an object may handle; the subtype tells events of one kind apart.
enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,  // subtype: the other object's index
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
};
inline constexpr int32_t EVENT_TYPE_COUNT = 15;
inline constexpr int32_t EVENT_SUBTYPE_COUNT = 256;

// Subtypes of EVENT_OTHER that the runner raises itself.
enum OtherEventSubtype : int32_t {
    EVENT_OTHER_OUTSIDE_ROOM = 0,
    EVENT_OTHER_INTERSECT_BOUNDARY = 1,
    EVENT_OTHER_GAME_START = 2,
    EVENT_OTHER_GAME_END = 3,
    EVENT_OTHER_ROOM_START = 4,
    EVENT_OTHER_ROOM_END = 5,
    EVENT_OTHER_ANIMATION_END = 7,
    EVENT_OTHER_OUTSIDE_VIEW = 40,   // + view number
    EVENT_OTHER_BOUNDARY_VIEW = 50,  // + view number
};

// The key of an object's event map: type in the high half, subtype in the low half.
inline int64_t EventKey(int32_t type, int32_t subtype) {
    return int64_t(uint64_t(uint32_t(type)) << 32 | uint32_t(subtype));
}
inline int32_t EventKey_Type(int64_t key) { return int32_t(uint64_t(key) >> 32); }
inline int32_t EventKey_Subtype(int64_t key) { return int32_t(uint32_t(uint64_t(key))); }

// One event handler: the code to run and the object that defines it. Children share their
// ancestors' handlers, so the object index of an inherited handler is the ancestor's.
class CEvent {
public:
    explicit CEvent(int32_t definingObject) : objectIndex(definingObject) {}
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Reads the action list at the offset: its first action names the code. False when the list
    // lies outside the file or names code that the game does not have.
    bool Load(GameDataView& file, uint32_t actionListOffset);
    // Runs the code with self and other; a handler without code does nothing.
    bool Execute(TVObjectBase* self, TVObjectBase* other);
    // The compiled function that Execute would call, when it takes nothing but self and other: a
    // caller may call it through Code_RunEventFunction in place of Execute. Null otherwise.
    EventFunction DirectFunction() const;

    CCode* code = nullptr;  // owned
    int32_t objectIndex;
};
