#pragma once

#include <cstdint>

// Colours are plain integers: red in bits 0-7, green 8-15, blue 16-23. A colour word carries an
// alpha byte in bits 24-31 as well; that is what vertices hold.

struct ColourHSV {
    float hue, saturation, value;  // each on 0..255
};

// Three bytes as colour records store them: blue, green, red.
struct ColourBytes {
    uint8_t blue, green, red;
};

inline int32_t GR_Make_Colour_RGB(int32_t red, int32_t green, int32_t blue) {
    return int32_t(uint32_t(red & 0xff) | uint32_t(green & 0xff) << 8 | uint32_t(blue & 0xff) << 16);
}
inline uint32_t Colour_WithAlpha(int32_t colour, int32_t alpha) {
    return uint32_t(alpha) << 24 | (uint32_t(colour) & 0xffffff);
}
// alpha (0..1, clamped) times 255, truncated; NaN gives 0.
uint32_t Alpha_ToByte(float alpha);
// alpha times 255 clamped to 0..255 and rounded to the nearest; NaN gives 0.
uint32_t Alpha_ToByteRounded(float alpha);

// Per channel c1 · (1 − t) + c2 · t in single precision, rounded half to even, low 8 bits kept (so
// amounts outside 0..1 wrap); no alpha.
int32_t Colour_Merge(int32_t colour1, int32_t colour2, float amount);
inline int32_t Colour_Lerp(int32_t colour1, int32_t colour2, float amount) { return Colour_Merge(colour1, colour2, amount); }

ColourHSV Colour_RGBToHSV(int32_t colour);
ColourHSV Colour_ClampHSV(float hue, float saturation, float value);
int32_t Colour_HSVToRGB(const ColourHSV& hsv);

inline void Colour_SetBytes(ColourBytes& record, uint8_t red, uint8_t green, uint8_t blue) {
    record = {blue, green, red};
}
inline int32_t Colour_BytesToWord(const ColourBytes& record) {
    return int32_t(uint32_t(record.blue) << 16 | uint32_t(record.green) << 8 | record.red);
}
