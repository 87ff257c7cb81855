#pragma once

#include <cstdint>

// Pixel (x, y) of the frame render target as a colour word (red in the low byte, alpha in the
// top byte), after drawing what is pending; 0 when nothing can be read (no device, no frame
// target, a position outside it).
uint32_t GR_Get_Screen_Pixel(int32_t x, int32_t y);
