/*
 * Defines the shared pending change, which starts out as none.
 */
#include "runtime/instances/NewRoom.h"

int32_t NewRoom = NEW_ROOM_NONE;
