/*
 * Turns the raw bytes of one pixel into a script value. Packed formats return from their case with
 * a number, while float formats fill the channel array and break to the shared array step at the
 * end.
 */
#include "graphics/device/PixelValue.h"

#include "data/buffers/BufferDataType.h"
#include "graphics/GraphicsArrays.h"
#include "graphics/device/DeviceTexture.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the bytes out because the pixel pointer may not be aligned for T; the index counts in
// elements of T, not bytes.
template <typename T>
T Load(const uint8_t* pixel, int index) {
    T value;
    std::memcpy(&value, pixel + index * sizeof(T), sizeof(T));
    return value;
}

// Stretches 0 to 15 over 0 to 255, so 15 becomes 255.
uint32_t WidenNibble(uint32_t nibble) { return std::min<uint32_t>(uint32_t(double(nibble) / 15.0 * 255.0), 255); }

}  // namespace

int Graphics_PixelToValue(RValue& result, const uint8_t* pixel, int32_t format) {
    Value_SetReal(&result, 0);
    if (!pixel) return 0;
    double channels[4] = {0, 0, 0, 0};
    switch (format) {
        case SURFACE_RGBA8: Value_SetReal(&result, Load<uint32_t>(pixel, 0)); return 1;
        case SURFACE_RGBA4: {
            const uint32_t word = Load<uint16_t>(pixel, 0);
            const uint32_t blue = WidenNibble(word & 0xf), green = WidenNibble(word >> 4 & 0xf);
            const uint32_t red = WidenNibble(word >> 8 & 0xf), alpha = WidenNibble(word >> 12 & 0xf);
            // Blue sits in the lowest nibble but moves to bits 16 to 23: the word 0xF00F gives
            // 0xFFFF0000.
            Value_SetReal(&result, alpha << 24 | blue << 16 | green << 8 | red);
            return 1;
        }
        case SURFACE_R8: Value_SetReal(&result, pixel[0]); return 1;
        case SURFACE_RG8: Value_SetReal(&result, Load<uint16_t>(pixel, 0)); return 1;
        // Single-channel floats still give four items, the last three 0.
        case SURFACE_R16F: channels[0] = Half_ToFloat(Load<uint16_t>(pixel, 0)); break;
        case SURFACE_R32F: channels[0] = Load<float>(pixel, 0); break;
        case SURFACE_RGBA16F:
            for (int i = 0; i < 4; ++i) channels[i] = Half_ToFloat(Load<uint16_t>(pixel, i));
            break;
        case SURFACE_RGBA32F:
            for (int i = 0; i < 4; ++i) channels[i] = Load<float>(pixel, i);
            break;
        default: return -1;
    }
    Graphics_ArrayFromReals(result, 4, channels);
    return 1;
}
