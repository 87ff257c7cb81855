#pragma once

#include <cstdint>

struct TVObjectBase;

// Runs one moment of the timeline with self and other, in the timeline-moment event context:
// nothing while a room change is pending, for a missing timeline, or for a moment with nothing to
// run. Moments are no events: no handler gate, no nesting count.
void TimeLine_RunMoment(TVObjectBase* self, TVObjectBase* other, int32_t timeline, int32_t moment);

// The step's timeline pass: every live instance of the room made before the pass, whose timeline
// runs and has moments, moves its timeline position by its speed and runs the moments it passes,
// in the direction it moves, with itself as self and other; a looping timeline starts again past
// its last moment (or, backwards, before its first step).
void Run_TimelineEvents();
