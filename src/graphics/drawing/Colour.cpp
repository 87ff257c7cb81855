/*
 * Converts colours between packed integers, separate bytes' worth of alpha and
 * hue-saturation-value, and mixes two of them. Channels are clamped or masked to 8 bits before
 * packing, so none spills into its neighbour. Hue uses 0..255 like the other two components, so
 * both directions rescale it to and from degrees.
 */
#include "graphics/drawing/Colour.h"

#include <algorithm>
#include <cmath>

uint32_t Alpha_ToByte(float alpha) {
    // Negated so that NaN, which fails every comparison, is caught here before the integer
    // conversion.
    if (!(alpha > 0.0f)) return 0;
    if (alpha >= 1.0f) return 255;
    // 0.5 gives 127 here and 128 from Alpha_ToByteRounded.
    return uint32_t(alpha * 255.0f);
}

uint32_t Alpha_ToByteRounded(float alpha) {
    const float scaled = alpha * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return uint32_t(std::floor(scaled + 0.5f));
}

int32_t Colour_Merge(int32_t colour1, int32_t colour2, float amount) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const float a = float((uint32_t(colour1) >> shift) & 0xff);
        const float b = float((uint32_t(colour2) >> shift) & 0xff);
        // Halves go to even under the default rounding mode; out-of-range and NaN channels give 0
        // rather than an undefined conversion.
        const float mixed = std::nearbyint(a * (1.0f - amount) + b * amount);
        // The bound lies inside the range of int64_t, so the conversion is defined.
        const int64_t whole = std::fabs(mixed) < 1e18f ? int64_t(mixed) : 0;
        // The mask wraps: 260 becomes 4 and -1 becomes 255.
        result |= (uint32_t(whole) & 0xff) << shift;
    }
    return int32_t(result);
}

ColourHSV Colour_RGBToHSV(int32_t colour) {
    const float r = float(colour & 0xff) / 255.0f;
    const float g = float((colour >> 8) & 0xff) / 255.0f;
    const float b = float((colour >> 16) & 0xff) / 255.0f;
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    const float delta = max - min;
    float hue = 0, saturation = 0;
    if (max != 0.0f) {
        saturation = delta / max;
        if (saturation != 0.0f) {
            // Delta is not 0 here, since saturation is not. Full red and blue without green give
            // -60, which wraps to 300 degrees.
            if (r == max) hue = (g - b) * 60.0f / delta;
            else if (g == max) hue = (b - r) * 60.0f / delta + 120.0f;
            else hue = (r - g) * 60.0f / delta + 240.0f;
            if (hue < 0.0f) hue += 360.0f;
        }
    }
    return Colour_ClampHSV(hue * 255.0f / 360.0f, saturation * 255.0f, max * 255.0f);
}

ColourHSV Colour_ClampHSV(float hue, float saturation, float value) {
    const auto clamp = [](float x) { return x < 0.0f ? 0.0f : (x > 255.0f ? 255.0f : x); };
    return {clamp(hue), clamp(saturation), clamp(value)};
}

int32_t Colour_HSVToRGB(const ColourHSV& hsv) {
    float h = hsv.hue * 360.0f / 255.0f;
    // Hue 255 is the full circle, the same colour as hue 0.
    if (h == 360.0f) h = 0.0f;
    const float s = hsv.saturation / 255.0f, v = hsv.value / 255.0f;
    float rgb[3] = {v, v, v};
    if (s != 0.0f) {
        h /= 60.0f;
        const int32_t i = int32_t(std::clamp(h, 0.0f, 6.0f));
        const float f = h - float(i);
        const float p = (1.0f - s) * v, q = (1.0f - f * s) * v, t = (1.0f - (1.0f - f) * s) * v;
        const float sextants[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
        // The clamp above lets a sextant of 6 through, so the index is held to the last row.
        std::copy_n(sextants[i < 6 ? i : 5], 3, rgb);
    }
    uint32_t result = 0;
    for (int c = 0; c < 3; ++c) {
        const float x = rgb[c] * 255.0f + 0.5f;
        const uint32_t byte = !(x > 0.0f) ? 0 : (x >= 255.0f ? 255 : uint32_t(x));
        result |= byte << (8 * c);
    }
    return int32_t(result);
}
