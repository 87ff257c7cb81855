#pragma once

#include "graphics/state/TextDrawState.h"

#include <cstdint>

class CFontOV;
class TStringList;

// The fonts text is drawn with, text measuring and the draw_text back-ends, over the text draw
// state. Text is UTF-8; a separation below 0 means the font's line height and a width below 0 no
// wrapping. Main thread only.

// Font -1 and both alignments 0; the draw colour and alpha back to their defaults (game end).
void GR_Text_Reset();
// The current font when it exists, else the default font, made on first need.
CFontOV* GR_Text_Select_Font();
// Makes the default font once: the embedded one for version-2 games, else the "debug" font.
CFontOV* GR_Text_Make_Default_Font();
// Resets the state and deletes the default font (runner shutdown).
void GR_Text_Shutdown();

// The widest line, and the height of the lines, after wrapping at the width.
int32_t GR_Text_Width(const char* text, int32_t width);
int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width);

// draw_text and draw_text_ext; the gradient forms take colours per corner of each line
// (top-left, top-right, bottom-right, bottom-left); angles are degrees counter-clockwise.
void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void GR_Text_Draw_Colour(float x, float y, const char* text, int32_t separation, int32_t width, int32_t c1, int32_t c2,
                         int32_t c3, int32_t c4, float alpha);
void GR_Text_Draw_Transformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                              float yscale, float angle);
void GR_Text_Draw_Transformed_Colour(float x, float y, const char* text, int32_t separation, int32_t width,
                                     float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3,
                                     int32_t c4, float alpha);
// The lines of a box layout (GR_Text_Layout_Box, in the same font) drawn from (x, y), each at its
// place with the character spacing between letters and its justifying step after each space, in
// the draw colour and alpha; empty lines are skipped.
void GR_Text_Draw_Layout(float x, float y, const TStringList& list, const CFontOV& font, float characterSpacing);
