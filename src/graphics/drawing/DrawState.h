#pragma once

#include <cstdint>

// The state every immediate-mode draw shares: the draw colour word and alpha, the circle
// precision with its tables, and the corner-tag mode. One set per process, main thread only.

inline constexpr int32_t kCirclePrecisionMax = 64;

struct DrawState {
    uint32_t colour = 0xff000000;  // its top byte always equals `alpha`
    uint32_t alpha = 255;
    uint32_t DrawDefaultColour = 0xffffffff;
    int32_t circlePrecision = 24;
    // Entry i holds cos and sin of 2·pi·i / precision, for i = 0 .. precision.
    float cosTable[kCirclePrecisionMax + 1];
    float sinTable[kCirclePrecisionMax + 1];
    bool CornerTagMode = false;
    float PrimitiveOffset[2] = {1.0f, 1.0f};
    // Switches that later drawing reads: skeleton slot blend modes, vector-sprite anti-aliasing
    // (off, with a fringe one screen pixel wide once switched on).
    bool skeletonBlendModes = false;
    bool swfAntiAliasing = false;
    float swfAntiAliasLevel = 1.0f;
};
extern DrawState g_DrawState;

// colour word = (draw alpha << 24) | (colour & 0xffffff).
void GR_Draw_Set_Colour(int32_t colour);
// Draw alpha = truncate(clamp(alpha, 0, 1) · 255); returns the rebuilt colour word.
uint32_t GR_Draw_Set_Alpha(float alpha);
inline uint32_t GR_Draw_Get_Colour() { return g_DrawState.colour; }
inline float GR_Draw_Get_Alpha() { return float(g_DrawState.alpha) / 255.0f; }
// The colour word of a script colour with the draw alpha.
inline uint32_t GR_Draw_Colour_Word(int32_t colour) { return g_DrawState.alpha << 24 | (uint32_t(colour) & 0xffffff); }

// At least 4, at most 64, else rounded down to a multiple of 4; the tables follow.
void GR_Draw_Set_Circle_Precision(int32_t n);
inline int32_t GR_Draw_Get_Circle_Precision() { return g_DrawState.circlePrecision; }
void GR_Draw_Reset_Circle_Precision();

// Colour word from the default colour whole, alpha 255 (shutdown). The text state is the text
// drawing's to reset.
void Draw_ResetState();

// The four corner colour words (TL, TR, BR, BL) of a quad in (colour, alpha): equal, except in
// corner-tag mode, where bits 0 and 16 carry the corner index. The array is shared and
// overwritten by the next call.
const uint32_t* GR_Make_Vertex_Colours(int32_t colour, float alpha);
