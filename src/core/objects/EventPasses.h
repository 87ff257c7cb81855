#pragma once

#include <cstdint>

// The passes of the step that belong to the runner itself: each decides which instances receive
// which event.

enum StepSubtype : int32_t {
    STEP_NORMAL = 0,
    STEP_BEGIN = 1,
    STEP_END = 2,
};

// The Step event of that subtype for every instance whose object handles it.
void Run_StepEvents(int32_t subtype);
// Counts every running alarm down and fires those that reach 0; an alarm set to 0 goes to -1
// without firing. Instances whose object has no handler for an alarm are not counted.
void Run_AlarmEvents();
// Outside Room (once on leaving), Intersect Boundary (every step across an edge) and, when the room
// has views, Outside View and Boundary View for each visible view.
void Run_BoundaryEvents();
