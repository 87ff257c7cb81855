/*
 * Holds the single event context that each EventContextScope changes and restores, zeroed at
 * start.
 */
#include "runtime/instances/EventContext.h"

EventContext Event_Context = {};
