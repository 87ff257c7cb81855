#pragma once

#include "data/buffers/BufferManager.h"

#include <cstdint>

// What the background zip requests share.

// Posts the end of a zip request: the Save-Load event {"id", "status"}. Any thread.
void Zip_PostEnd(int32_t id, int32_t status);

// Lets go of a buffer the zip code made and held, and deletes it, unless it is gone already (a
// later buffer in its slot is left alone). Main thread.
void Zip_FreeHeldBuffer(BufferHold& hold);
