#pragma once

#include <cstdint>

class CFontOV;

// The text draw state (current font and alignments), text measuring and the draw_text back-ends.
// Text is UTF-8; a separation below 0 means the font's line height and a width below 0 no
// wrapping. Main thread only.

inline constexpr int32_t kTextAlignLeft = 0, kTextAlignCentre = 1, kTextAlignRight = 2;
inline constexpr int32_t kTextAlignTop = 0, kTextAlignMiddle = 1, kTextAlignBottom = 2;

// A font that exists becomes current; any other index selects the default font (-1).
void GR_Text_Set_Font(int32_t font);
int32_t GR_Text_Get_Font();
// 1 and 2 are kept, anything else becomes 0.
void GR_Text_Set_Halign(int32_t align);
void GR_Text_Set_Valign(int32_t align);
int32_t GR_Text_Get_Halign();
int32_t GR_Text_Get_Valign();
// Font -1 and both alignments 0 (game end).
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
