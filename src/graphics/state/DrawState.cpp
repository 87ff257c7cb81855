/*
 * Keeps the font, text alignments, circle tables and vector anti-aliasing level. The alignment,
 * precision and level setters bring their argument into range before storing it, so the getters
 * return the adjusted value.
 */
#include "graphics/state/DrawState.h"

#include <algorithm>
#include <cmath>

TextDrawState g_TextState;
// Precision is 0 and the tables are zero until a precision call fills them.
CirclePrecision g_Circle;

namespace {

constexpr int32_t kDefaultCirclePrecision = 24;
float s_swfAaLevel = 1.0f;

int32_t KnownAlignment(int32_t value) { return value == 1 || value == 2 ? value : 0; }

}  // namespace

void GR_Text_Set_Font(int32_t font) { g_TextState.font = font; }
int32_t GR_Text_Get_Font() { return g_TextState.font; }
void GR_Text_Set_Halign(int32_t value) { g_TextState.halign = KnownAlignment(value); }
void GR_Text_Set_Valign(int32_t value) { g_TextState.valign = KnownAlignment(value); }
int32_t GR_Text_Get_Halign() { return g_TextState.halign; }
int32_t GR_Text_Get_Valign() { return g_TextState.valign; }

void GR_Draw_Set_Circle_Precision(int32_t precision) {
    precision = std::max(precision, 4);
    // 30 becomes 28, 3 becomes 4 and 100 becomes 64.
    precision = precision > CIRCLE_PRECISION_MAX ? CIRCLE_PRECISION_MAX : precision / 4 * 4;
    g_Circle.precision = precision;
    // The end is inclusive, so precision + 1 entries are written; at 64 that fills the arrays
    // exactly.
    for (int32_t i = 0; i <= precision; ++i) {
        const double angle = double(2 * i) * M_PI / double(precision);
        g_Circle.cosines[i] = float(std::cos(angle));
        g_Circle.sines[i] = float(std::sin(angle));
    }
}

int32_t GR_Draw_Get_Circle_Precision() { return g_Circle.precision; }
void GR_Draw_Reset_Circle_Precision() { GR_Draw_Set_Circle_Precision(kDefaultCirclePrecision); }

// NaN counts as 0.
void GR_Draw_Set_Swf_AA_Level(float level) { s_swfAaLevel = level > 1 ? 1 : level >= 0 ? level : 0; }
float GR_Draw_Get_Swf_AA_Level() { return s_swfAaLevel; }
