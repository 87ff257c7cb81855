#pragma once

#include "graphics/text/StringList.h"

#include <cstdint>

class CFontOV;

// A width at or above this does not wrap.
inline constexpr int32_t kTextNoWrap = 10000000;

// White space where wrapped text may break.
bool GR_Text_Is_Space(int32_t c);

// Fills the list with the lines of the UTF-8 text: cut at CR, LF, CR LF and LF CR, and, for a width
// of 0 or more below kTextNoWrap, wrapped at that width in the font's unscaled advances. A line
// that cannot hold one character ends the splitting with a console line.
void GR_Text_Split_Lines(const char* text, int32_t width, TStringList* list, const CFontOV& font);

// The box layout of text tracks: paragraphs wrapped (or not) into a box, aligned by the low byte
// of `alignment` (0 left, 1 centre, 2 right, 3 justify) and, when wrapping, vertically by the next
// byte (1 middle, 2 bottom). Gives the widest line and the height.
void GR_Text_Layout_Box(const char* text, TStringList* list, const CFontOV& font, int32_t boxWidth,
                        int32_t boxHeight, int32_t alignment, bool wrap, float characterSpacing, float lineSpacing,
                        float paragraphSpacing, float* width, float* height);
