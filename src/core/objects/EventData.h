#pragma once

#include <cstdint>

// The map of the event being dispatched that carries one (what event_data reads): set for the
// duration of each such event, -1 otherwise. Main thread only.
extern int32_t Event_DataMap;
