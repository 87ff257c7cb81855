/*
 * Provides the storage of the global Event_Context, initialised from empty braces.
 */
#include "runtime/EventContext.h"

EventContext Event_Context = {};
