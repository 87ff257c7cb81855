/*
 * Provides the storage of the global NewRoom, which starts as NEW_ROOM_NONE.
 */
#include "runtime/NewRoom.h"

int32_t NewRoom = NEW_ROOM_NONE;
