#pragma once

#include <cstdint>

// Makes an existing sprite a 64 x 64 disc in the draw colour, drawn on a surface of its own; the
// index, or -1 when no surface could be drawn on. A missing sprite is left alone.
int32_t Sprite_SetPlaceholderImage(int32_t index);
