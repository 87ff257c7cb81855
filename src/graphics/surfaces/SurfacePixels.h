#pragma once

#include <cstdint>

class TBitmap;

// A rectangle of an rgba8 surface as a new 32-bit bitmap (the caller deletes it); the parts outside
// the surface are transparent black. Null without a device, for a missing surface or another format.
TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
// Lets buffers read and write the pixels of surfaces.
void Surface_ConnectBuffers();
