#pragma once

#include <cstdint>

// Values of the event type that are no event: what else runs script code.
inline constexpr int32_t EVENT_TYPE_SHADER_COMPILE = -1;
inline constexpr int32_t EVENT_TYPE_ROOM_CREATION = -2;
inline constexpr int32_t EVENT_TYPE_TIMELINE_MOMENT = 100000;

// What the runner is running right now, as the builtin variables event_type, event_number,
// event_object and event_action show it and as error texts name it. The code that runs events,
// timeline moments, room creation code and shader compilation sets it, and puts it back after.
struct EventContext {
    int32_t type;         // an EventType, or one of the values above
    int32_t number;       // the event's subtype; a timeline moment's time step
    int32_t objectIndex;  // the object whose event runs; the timeline's index; -1 for room creation code
    int32_t actionIndex;  // the action within the event
    // A shader that failed to compile: its name, and which stage failed.
    const char* shaderName;
    bool fragmentStageFailed;
};

extern EventContext Event_Context;

// Runs one handler (or moment) inside its own context: sets the object, type and number, and gives
// the outer ones back on every way out, exceptions included.
class EventContextScope {
public:
    EventContextScope(int32_t objectIndex, int32_t type, int32_t number)
        : savedObjectIndex_(Event_Context.objectIndex), savedType_(Event_Context.type), savedNumber_(Event_Context.number) {
        Event_Context.objectIndex = objectIndex;
        Event_Context.type = type;
        Event_Context.number = number;
    }
    ~EventContextScope() {
        Event_Context.objectIndex = savedObjectIndex_;
        Event_Context.type = savedType_;
        Event_Context.number = savedNumber_;
    }
    EventContextScope(const EventContextScope&) = delete;
    EventContextScope& operator=(const EventContextScope&) = delete;

private:
    // Only what the scope changes is saved: every handler run takes a scope.
    int32_t savedObjectIndex_;
    int32_t savedType_;
    int32_t savedNumber_;
};
