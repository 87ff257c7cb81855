#include "graphics/device/DeviceStateBlock.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/text/TextDraw.h"
#include "graphics/text/TextLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

struct TextState {
    int32_t font = -1;
    int32_t halign = kTextAlignLeft;
    int32_t valign = kTextAlignTop;
    CFontOV* defaultFont = nullptr;  // made on first need, kept until shutdown
};
TextState g_Text;

int32_t StoredAlign(int32_t align) { return align == 1 || align == 2 ? align : 0; }

}  // namespace

void GR_Text_Set_Font(int32_t font) {
    if (Font_Exists(font)) {
        g_Text.font = font;
        return;
    }
    g_Text.font = -1;
    GR_Text_Make_Default_Font();
}

int32_t GR_Text_Get_Font() { return g_Text.font; }
void GR_Text_Set_Halign(int32_t align) { g_Text.halign = StoredAlign(align); }
void GR_Text_Set_Valign(int32_t align) { g_Text.valign = StoredAlign(align); }
int32_t GR_Text_Get_Halign() { return g_Text.halign; }
int32_t GR_Text_Get_Valign() { return g_Text.valign; }

void GR_Text_Reset() {
    g_Text.font = -1;
    g_Text.halign = kTextAlignLeft;
    g_Text.valign = kTextAlignTop;
}

CFontOV* GR_Text_Make_Default_Font() {
    // The header's major version (2 and up) picks the newer default face.
    if (!g_Text.defaultFont) g_Text.defaultFont = g_DeviceState.modeWord > 1 ? CFontOV::MakeEmbeddedFont() : CFontOV::MakeDebugFont();
    return g_Text.defaultFont;
}

CFontOV* GR_Text_Select_Font() {
    CFontOV* font = Font_Get(g_Text.font);
    return font ? font : GR_Text_Make_Default_Font();
}

void GR_Text_Shutdown() {
    GR_Text_Reset();
    if (g_Text.defaultFont) g_Text.defaultFont->FreeTexture();
    delete g_Text.defaultFont;
    g_Text.defaultFont = nullptr;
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
    const int64_t height = int64_t(font->GetTextHeight()) + int64_t(separation) * int64_t(list.lines.size() - 1);
    return int32_t(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
}
