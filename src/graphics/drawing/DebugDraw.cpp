#include "graphics/drawing/DebugDraw.h"

#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/state/TextDrawState.h"
#include "graphics/text/TextDraw.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

std::vector<DebugDrawItem> s_batch;

// The longest line a display formats; longer texts are cut.
constexpr size_t kLineBytes = 1024;

float AlphaOf(uint32_t colour) { return float(colour >> 24) / 255.0f; }
int32_t RgbOf(uint32_t colour) { return int32_t(colour & 0xffffff); }

void DrawText(float x, float y, const std::string& text, uint32_t colour) {
    const int32_t rgb = RgbOf(colour);
    GR_Text_Draw_Colour(x, y, text.c_str(), -1, -1, rgb, rgb, rgb, rgb, AlphaOf(colour));
}

}  // namespace

void Debug_DrawRectangle(float x, float y, float width, float height, uint32_t colour) {
    s_batch.push_back({DebugDrawItem::Rectangle, x, y, width, height, colour, 0, {}});
}

void Debug_DrawTextOutlined(float x, float y, uint32_t outlineColour, uint32_t textColour, const char* format, ...) {
    char line[kLineBytes];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    s_batch.push_back({DebugDrawItem::TextOutlined, x, y, 0.0f, 0.0f, textColour, outlineColour, line});
}

std::vector<DebugDrawItem> Debug_TakeDrawBatch() { return std::exchange(s_batch, {}); }

void Debug_FlushDrawBatch() {
    // Debug lines start at their position whatever alignment and alpha the game draws with.
    const float alpha = GR_Draw_Get_Alpha();
    const int32_t halign = g_TextState.halign, valign = g_TextState.valign;
    g_TextState.halign = TEXT_HALIGN_LEFT;
    g_TextState.valign = TEXT_VALIGN_TOP;
    for (const DebugDrawItem& item : Debug_TakeDrawBatch()) {
        if (item.kind == DebugDrawItem::Rectangle) {
            if (item.width <= 0.0f || item.height <= 0.0f) continue;
            GR_Draw_Set_Alpha(AlphaOf(item.colour));
            const int32_t rgb = RgbOf(item.colour);
            GR_Draw_Rectangle_Colour(item.x, item.y, item.x + item.width - 1.0f, item.y + item.height - 1.0f, rgb, rgb,
                                     rgb, rgb, false);
            continue;
        }
        // The outline is the text drawn one pixel away in the eight directions, under the text.
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                if (dx != 0 || dy != 0) DrawText(item.x + float(dx), item.y + float(dy), item.text, item.outlineColour);
            }
        }
        DrawText(item.x, item.y, item.text, item.colour);
    }
    GR_Draw_Set_Alpha(alpha);
    g_TextState.halign = halign;
    g_TextState.valign = valign;
}
