/*
 * Owns the shared draw state and keeps its parts in step: a new colour or alpha rebuilds the
 * colour word, and a new circle precision refills the tables that shapes index by it. It also
 * builds corner colour words for quads, in arrays that outlive the call.
 */
#include "graphics/drawing/DrawState.h"

#include "graphics/drawing/Colour.h"

#include <cmath>

DrawState g_DrawState;

namespace {

// The single-precision pi the circle tables are built with.
constexpr float kPi = 3.1415927f;

void FillCircleTables(int32_t n) {
    // Runs through i = n so that shapes can close on the last entry; with n = 24, entry 6 is a
    // quarter turn.
    for (int32_t i = 0; i <= n; ++i) {
        const float angle = float(2 * i) * kPi / float(n);
        g_DrawState.cosTable[i] = std::cos(angle);
        g_DrawState.sinTable[i] = std::sin(angle);
    }
}

// White sprites are the common draw, so their corner words are kept per alpha.
struct WhiteCorners {
    float alpha = 1.0f;
    uint32_t plain[4] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
    uint32_t tagged[4] = {0xfffefffe, 0xfffeffff, 0xfffffffe, 0xffffffff};
};
WhiteCorners s_white;
uint32_t s_corners[4];

void Tag(uint32_t word, uint32_t* out) {
    // The tag replaces the lowest bits of red and blue.
    const uint32_t c = word & ~0x10001u;
    out[0] = c;
    out[1] = c | 1;
    out[2] = c | 0x10000;
    out[3] = c | 0x10001;
}

// Static initialisation fills the tables for the starting precision.
const bool s_tablesFilled = (FillCircleTables(24), true);

}  // namespace

void GR_Draw_Set_Colour(int32_t colour) { g_DrawState.colour = GR_Draw_Colour_Word(colour); }

uint32_t GR_Draw_Set_Alpha(float alpha) {
    g_DrawState.alpha = Alpha_ToByte(alpha);
    g_DrawState.colour = Colour_WithAlpha(int32_t(g_DrawState.colour), int32_t(g_DrawState.alpha));
    return g_DrawState.colour;
}

void GR_Draw_Set_Circle_Precision(int32_t n) {
    n = n < 4 ? 4 : n;
    // Quarter arcs need a multiple of 4: 30 becomes 28.
    n = n > kCirclePrecisionMax ? kCirclePrecisionMax : n & ~3;
    g_DrawState.circlePrecision = n;
    FillCircleTables(n);
}

void GR_Draw_Reset_Circle_Precision() { GR_Draw_Set_Circle_Precision(24); }

void Draw_ResetState() {
    g_DrawState.colour = g_DrawState.DrawDefaultColour;
    g_DrawState.alpha = 255;
}

const uint32_t* GR_Make_Vertex_Colours(int32_t colour, float alpha) {
    const uint32_t a = Alpha_ToByte(alpha);
    if ((colour & 0xffffff) == 0xffffff) {
        // Rebuilds both white sets only when the alpha has really moved, so switching tag mode
        // needs no refill.
        if (std::fabs(double(alpha) - double(s_white.alpha)) > 0.0001) {
            s_white.alpha = alpha;
            const uint32_t word = a << 24 | 0xffffff;
            for (uint32_t& corner : s_white.plain) corner = word;
            Tag(word, s_white.tagged);
        }
        return g_DrawState.CornerTagMode ? s_white.tagged : s_white.plain;
    }
    const uint32_t word = Colour_WithAlpha(colour, int32_t(a));
    if (g_DrawState.CornerTagMode) {
        Tag(word, s_corners);
    } else {
        for (uint32_t& corner : s_corners) corner = word;
    }
    return s_corners;
}
