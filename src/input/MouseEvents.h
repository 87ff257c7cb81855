#pragma once

#include <cstdint>

class CInstance;

// The mouse pass of the step, while the window is shown: button events under the mouse and to
// all, pressed and released events, enter and leave, and the wheel.
void MouseEvents_Dispatch();
// The mouse event (6, subtype) on every live instance of every object that handles it.
void MouseEvents_DispatchGlobal(int32_t subtype);
// The same, only on the instances that hold the mouse's room position.
void MouseEvents_DispatchUnderMouse(int32_t subtype);
// Updates the hover state of the instances that handle enter or leave, then runs the events of
// those whose state changed.
void MouseEvents_DispatchEnterLeave();
// Whether the instance's collision mask holds the room point (the precise test).
bool MouseEvents_InstanceHoldsPoint(CInstance* instance, int32_t x, int32_t y);
