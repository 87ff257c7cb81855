#pragma once

#include <cstdint>

// The text part of the draw state, which the font and alignment setters write and text drawing
// reads. It lives for the whole process; main thread only.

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
