#pragma once

// A parameter value limited to its row's range. A NaN counts as the minimum: the DSPs turn some
// values into integers and indexes and keep others in filter memory, where a NaN would be
// undefined behaviour or would silence the bus for good.
inline float Effect_Clamp(float value, float min, float max) {
    if (!(value >= min)) return min;
    return value > max ? max : value;
}
