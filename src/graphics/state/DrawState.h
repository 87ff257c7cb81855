#pragma once

#include <cstdint>

// The draw state that the draw setters write and text, shape and vector-sprite drawing read: the
// current font and text alignments, the circle precision with its unit-circle tables, and the
// vector anti-aliasing level. It lives for the whole process; main thread only.

// Text alignments.
enum TextHAlign : int32_t { TEXT_HALIGN_LEFT = 0, TEXT_HALIGN_CENTRE = 1, TEXT_HALIGN_RIGHT = 2 };
enum TextVAlign : int32_t { TEXT_VALIGN_TOP = 0, TEXT_VALIGN_MIDDLE = 1, TEXT_VALIGN_BOTTOM = 2 };

struct TextDrawState {
    int32_t font = -1;  // the current font index, -1 for the default font
    int32_t halign = TEXT_HALIGN_LEFT;
    int32_t valign = TEXT_VALIGN_TOP;
};
extern TextDrawState g_TextState;

void GR_Text_Set_Font(int32_t font);
int32_t GR_Text_Get_Font();
// 1 and 2 are kept as given, any other value becomes 0.
void GR_Text_Set_Halign(int32_t value);
void GR_Text_Set_Valign(int32_t value);
int32_t GR_Text_Get_Halign();
int32_t GR_Text_Get_Valign();

inline constexpr int32_t CIRCLE_PRECISION_MAX = 64;
// Segments of a full circle, a multiple of 4 in 4..64, and the cosines and sines of the angles
// 2*pi*i/precision for i = 0..precision, the last closing the circle.
struct CirclePrecision {
    int32_t precision = 0;
    float cosines[CIRCLE_PRECISION_MAX + 1] = {};
    float sines[CIRCLE_PRECISION_MAX + 1] = {};
};
extern CirclePrecision g_Circle;

// At least 4; above 64 it is 64, else rounded down to a multiple of 4; the tables follow.
void GR_Draw_Set_Circle_Precision(int32_t precision);
int32_t GR_Draw_Get_Circle_Precision();
// Precision 24 (start-up).
void GR_Draw_Reset_Circle_Precision();

// The fringe width of vector sprites' anti-aliasing, in [0, 1]; 1 at start.
void GR_Draw_Set_Swf_AA_Level(float level);
float GR_Draw_Get_Swf_AA_Level();
