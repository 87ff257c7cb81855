#include "input/MouseEvents.h"

#include "core/datafile/GameData.h"
#include "core/frame/Window.h"
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/objects/EventLists.h"
#include "input/Gestures.h"
#include "input/InputState.h"
#include "runtime/instances/Instance.h"

namespace {

enum MouseSubtype : int32_t {
    MOUSE_LEFT_BUTTON = 0,        // + button - 1
    MOUSE_NO_BUTTON = 3,
    MOUSE_LEFT_PRESSED = 4,       // + button - 1
    MOUSE_LEFT_RELEASED = 7,      // + button - 1
    MOUSE_ENTER = 10,
    MOUSE_LEAVE = 11,
    MOUSE_ANY_PRESSED = 12,
    MOUSE_ANY_RELEASED = 13,
    MOUSE_GLOBAL_LEFT_BUTTON = 50,    // + button - 1
    MOUSE_GLOBAL_LEFT_PRESSED = 53,   // + button - 1
    MOUSE_GLOBAL_LEFT_RELEASED = 56,  // + button - 1
    MOUSE_WHEEL_UP = 60,
    MOUSE_WHEEL_DOWN = 61,
};

// Bits of the hover state: inside or outside now, and which of the two changed in the last update.
constexpr uint16_t kHoverInside = 0x1, kHoverOutside = 0x2;
constexpr uint16_t kHoverBecameInside = 0x4, kHoverBecameOutside = 0x8;

// The buttons that have events: left, right and middle.
constexpr int32_t kEventButtons = 3;

// The mouse's room position of this frame, taken at the start of the pass.
struct MousePassState {
    int32_t x = 0, y = 0;
};
MousePassState s_mouse;

struct Dispatch {
    int32_t subtype;
};

void RunUnderMouse(CInstance* instance, void* context) {
    if (!MouseEvents_InstanceHoldsPoint(instance, s_mouse.x, s_mouse.y)) return;
    Event_Perform(instance, instance, EVENT_MOUSE, static_cast<const Dispatch*>(context)->subtype);
}

void HeldEvents() {
    bool any = false;
    for (int32_t button = 1; button <= kEventButtons; ++button) {
        if (!IO_ButtonDown(button, 0) && !IO_ButtonPressed(button, 0)) continue;
        any = true;
        MouseEvents_DispatchUnderMouse(MOUSE_LEFT_BUTTON + button - 1);
        MouseEvents_DispatchGlobal(MOUSE_GLOBAL_LEFT_BUTTON + button - 1);
    }
    if (!any) MouseEvents_DispatchUnderMouse(MOUSE_NO_BUTTON);
}

// Takes the instance into the enter-leave update of stamp s once.
void UpdateHover(CInstance* instance, void* context) {
    const int64_t stamp = *static_cast<const int64_t*>(context);
    if (instance->createCounter == stamp) return;
    instance->createCounter = stamp;
    const uint16_t now = MouseEvents_InstanceHoldsPoint(instance, s_mouse.x, s_mouse.y) ? kHoverInside : kHoverOutside;
    const uint16_t before = instance->hoverState & (kHoverInside | kHoverOutside);
    instance->hoverState = uint16_t(now | ((before ^ now) << 2));
}

struct HoverEvent {
    int32_t subtype;
    uint16_t bits;  // all of them set: the instance gets the event
};

void RunIfHoverChanged(CInstance* instance, void* context) {
    const auto* event = static_cast<const HoverEvent*>(context);
    if ((instance->hoverState & event->bits) == event->bits) Event_Perform(instance, instance, EVENT_MOUSE, event->subtype);
}

}  // namespace

bool MouseEvents_InstanceHoldsPoint(CInstance* instance, int32_t x, int32_t y) {
    return instance->CollidePoint(float(x), float(y), true);
}

void MouseEvents_DispatchGlobal(int32_t subtype) { Event_DispatchPass(EVENT_MOUSE, subtype); }

void MouseEvents_DispatchUnderMouse(int32_t subtype) {
    Dispatch dispatch{subtype};
    Event_ForEachPassInstance(EVENT_MOUSE, subtype, Instance_CreateCounter++, RunUnderMouse, &dispatch);
}

void MouseEvents_DispatchEnterLeave() {
    const bool enter = !Event_ObjectList(EVENT_MOUSE, MOUSE_ENTER).objects.empty();
    const bool leave = !Event_ObjectList(EVENT_MOUSE, MOUSE_LEAVE).objects.empty();
    // A stamp no instance can hold yet: one made just before the pass holds the counter's current
    // value, and must not pass for one already updated.
    ++Instance_CreateCounter;
    int64_t stamp = Instance_CreateCounter++;
    if (enter) Event_ForEachPassInstance(EVENT_MOUSE, MOUSE_ENTER, stamp, UpdateHover, &stamp);
    if (leave) Event_ForEachPassInstance(EVENT_MOUSE, MOUSE_LEAVE, stamp, UpdateHover, &stamp);
    const int64_t runStamp = Instance_CreateCounter++;
    HoverEvent entered{MOUSE_ENTER, kHoverBecameInside | kHoverInside};
    HoverEvent left{MOUSE_LEAVE, kHoverBecameOutside | kHoverOutside};
    if (enter) Event_ForEachPassInstance(EVENT_MOUSE, MOUSE_ENTER, runStamp, RunIfHoverChanged, &entered);
    if (leave) Event_ForEachPassInstance(EVENT_MOUSE, MOUSE_LEAVE, runStamp, RunIfHoverChanged, &left);
}

void MouseEvents_Dispatch() {
    // The window is shown for as long as it exists.
    if (!Window_State.exists) return;
    Gesture_Update();
    s_mouse.x = IO_GetMouseX(0);
    s_mouse.y = IO_GetMouseY(0);
    if (!g_GameData.version2) HeldEvents();
    for (int32_t button = 1; button <= kEventButtons; ++button) {
        if (!IO_ButtonPressed(button, 0)) continue;
        MouseEvents_DispatchUnderMouse(MOUSE_LEFT_PRESSED + button - 1);
        MouseEvents_DispatchGlobal(MOUSE_ANY_PRESSED);
        MouseEvents_DispatchGlobal(MOUSE_GLOBAL_LEFT_PRESSED + button - 1);
    }
    if (g_GameData.version2) HeldEvents();
    for (int32_t button = 1; button <= kEventButtons; ++button) {
        if (!IO_ButtonReleased(button, 0)) continue;
        MouseEvents_DispatchUnderMouse(MOUSE_LEFT_RELEASED + button - 1);
        MouseEvents_DispatchGlobal(MOUSE_ANY_RELEASED);
        MouseEvents_DispatchGlobal(MOUSE_GLOBAL_LEFT_RELEASED + button - 1);
    }
    MouseEvents_DispatchEnterLeave();
    if (IO_WheelUp(0)) MouseEvents_DispatchGlobal(MOUSE_WHEEL_UP);
    if (IO_WheelDown(0)) MouseEvents_DispatchGlobal(MOUSE_WHEEL_DOWN);
}
