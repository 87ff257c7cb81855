/*
 * Holds the one shared map index, which starts out unset.
 */
#include "core/objects/EventData.h"

int32_t Event_DataMap = -1;
