#pragma once

#include <cstdint>

struct DeviceTexture;

// Draws a rectangle of the source texture onto the current render target at (x, y), one texel to
// one pixel of the destination.
void GR_Surface_Copy_Region(DeviceTexture* dest, int32_t x, int32_t y, DeviceTexture* source, int32_t sourceX,
                            int32_t sourceY, int32_t width, int32_t height);
// surface_copy and surface_copy_part: the source rectangle drawn into the destination surface with
// depth testing off; either surface missing is reported.
void Surface_Copy(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top, int32_t width,
                  int32_t height);
