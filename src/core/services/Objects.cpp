/*
 * Placeholder steps for object loading: the chunk is accepted unread and the logged count is 0.
 */
#include "core/services/Objects.h"

#include "runtime/Console.h"

void Object_InitTable() {}

bool Object_Load(GameDataChunk& /*chunk*/) { return true; }

bool Object_LogCount() {
    StartupLog->Output("Preparing %d objects:\n", 0);
    return true;
}

void Object_FreeAll() {}
