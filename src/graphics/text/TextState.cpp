/*
 * Chooses the font for drawing and measuring, and measures text with the same line splitting that
 * drawing uses. The default font is created when the current font index finds none, and lives
 * until GR_Text_Shutdown.
 */
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/text/TextDraw.h"
#include "graphics/text/TextLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

// Made on first need and kept until shutdown.
CFontOV* g_DefaultFont = nullptr;

}  // namespace

void GR_Text_Reset() {
    g_TextState = TextDrawState{};
    Draw_ResetState();
}

CFontOV* GR_Text_Make_Default_Font() {
    // The header's major version (2 and up) picks the newer default face.
    if (!g_DefaultFont) g_DefaultFont = g_DeviceState.modeWord > 1 ? CFontOV::MakeEmbeddedFont() : CFontOV::MakeDebugFont();
    return g_DefaultFont;
}

CFontOV* GR_Text_Select_Font() {
    CFontOV* font = Font_Get(g_TextState.font);
    return font ? font : GR_Text_Make_Default_Font();
}

void GR_Text_Shutdown() {
    g_TextState = TextDrawState{};
    // The texture is released while the font still exists. Clearing the pointer afterwards lets a
    // later selection make a new default font.
    if (g_DefaultFont) g_DefaultFont->FreeTexture();
    delete g_DefaultFont;
    g_DefaultFont = nullptr;
}

int32_t GR_Text_Width(const char* text, int32_t width) {
    const CFontOV* font = GR_Text_Select_Font();
    TStringList list;
    GR_Text_Split_Lines(text, width, &list, *font);
    int32_t widest = 0;
    for (const TStringLine& line : list.lines) widest = std::max(widest, font->GetTextWidth(line.text, 0));
    return widest;
}

int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width) {
    const CFontOV* font = GR_Text_Select_Font();
    TStringList list;
    GR_Text_Split_Lines(text, width, &list, *font);
    if (list.lines.empty()) return 0;
    if (separation < 0) separation = font->GetTextHeight();
    // One line height plus a separation for each further line: height 20, separation 30 and 3
    // lines give 80. The sum is kept in 64 bits and clamped, so a huge separation cannot wrap
    // round.
    const int64_t height = int64_t(font->GetTextHeight()) + int64_t(separation) * int64_t(list.lines.size() - 1);
    return int32_t(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
}
