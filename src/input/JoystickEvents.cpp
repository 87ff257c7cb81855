#include "input/JoystickEvents.h"

#include "core/objects/Event.h"
#include "core/objects/EventLists.h"
#include "core/startup/RunnerSettings.h"
#include "input/MouseEvents.h"
#include "platform/window/LegacyJoystick.h"

#include <cstdint>

namespace {

enum JoystickSubtype : int32_t {
    JOYSTICK_LEFT = 16,
    JOYSTICK_RIGHT = 17,
    JOYSTICK_UP = 18,
    JOYSTICK_DOWN = 19,
    JOYSTICK_BUTTON_1 = 21,  // + button - 1, up to 8
    // The second joystick's subtypes follow the first's at this distance.
    JOYSTICK_SECOND_OFFSET = 15,
};

// The mouse subtypes that belong to the joysticks, as ranges of both.
constexpr int32_t kJoystickRanges[][2] = {{16, 19}, {21, 28}, {31, 34}, {36, 43}};
constexpr int32_t kButtonCount = 8;
// A stick counts as pushed beyond these values of its 0 .. 65535 axis.
constexpr uint32_t kLowThreshold = 20000;
constexpr uint32_t kHighThreshold = 44000;

struct JoystickState {
    bool present[platform::LEGACY_JOYSTICK_COUNT] = {};
    bool reprobe = true;         // probe before the next pass
    bool handledKnown = false;   // handled has been computed for this game
    bool handled = false;        // some object has a joystick event
};
JoystickState s_state;

bool AnyObjectHandlesJoysticks() {
    if (!s_state.handledKnown) {
        s_state.handledKnown = true;
        for (const auto& range : kJoystickRanges) {
            for (int32_t subtype = range[0]; subtype <= range[1]; ++subtype) {
                if (!Event_ObjectList(EVENT_MOUSE, subtype).objects.empty()) s_state.handled = true;
            }
        }
    }
    return s_state.handled;
}

void ProbeBoth() {
    for (int32_t n = 0; n < platform::LEGACY_JOYSTICK_COUNT; ++n) s_state.present[n] = platform::LegacyJoystick_Probe(n);
}

void DispatchJoystick(int32_t n) {
    platform::LegacyJoystickState state;
    if (!platform::LegacyJoystick_Read(n, &state)) return;
    const int32_t offset = n * JOYSTICK_SECOND_OFFSET;
    if (state.x < kLowThreshold) MouseEvents_DispatchGlobal(JOYSTICK_LEFT + offset);
    if (state.x > kHighThreshold) MouseEvents_DispatchGlobal(JOYSTICK_RIGHT + offset);
    if (state.y < kLowThreshold) MouseEvents_DispatchGlobal(JOYSTICK_UP + offset);
    if (state.y > kHighThreshold) MouseEvents_DispatchGlobal(JOYSTICK_DOWN + offset);
    for (int32_t b = 0; b < kButtonCount; ++b) {
        if (state.buttons & (1u << b)) MouseEvents_DispatchGlobal(JOYSTICK_BUTTON_1 + b + offset);
    }
}

}  // namespace

void Run_JoystickEvents() {
    if (g_RunnerSettings.noDirectInput || !AnyObjectHandlesJoysticks()) return;
    if (s_state.reprobe) {
        s_state.reprobe = false;
        ProbeBoth();
    }
    for (int32_t n = 0; n < platform::LEGACY_JOYSTICK_COUNT; ++n) {
        if (s_state.present[n]) DispatchJoystick(n);
    }
}

void Run_DetectJoysticks() {
    if (s_state.handledKnown && s_state.handled) ProbeBoth();
}

void Joystick_ResetState() { s_state = JoystickState{}; }
