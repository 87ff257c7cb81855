/*
 * Draws text line by line in the current font. The draw_text forms build a TextLines, which picks
 * the font and splits the text, then move the start point by the vertical alignment and shift each
 * line by the horizontal one. The two transformed forms share DrawTurnedLines for this and differ
 * only in the font call they pass in. GR_Text_Draw_Layout instead takes lines that already have
 * their places and ignores the alignment state.
 */
#include "debug/profiling/DebugTiming.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/fonts/Font.h"
#include "graphics/text/TextDraw.h"
#include "graphics/text/TextLayout.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr float kPi = 3.1415927f;
// The overlay's timing marker of text drawn in the draw colour.
constexpr uint32_t kTextTimingColour = 0xFFFF00;

// The font in use and the text's lines after wrapping at the width; the line height h; a
// separation below 0 (or, for the plain draw, of 0) becomes h.
struct TextLines {
    // Borrowed from the font selection; nothing here deletes it.
    const CFontOV* font;
    TStringList list;
    int32_t separation;
    int32_t lineCount;

    // The font is set in the initialiser because both the splitting and the line height need it.
    // With a line height of 20, a separation of -1 gives 20, and a separation of 0 gives 20 only
    // when zeroIsLineHeight is set.
    TextLines(const char* text, int32_t width, int32_t separation_, bool zeroIsLineHeight) : font(GR_Text_Select_Font()) {
        GR_Text_Split_Lines(text, width, &list, *font);
        const int32_t h = font->GetTextHeight();
        separation = separation_ < 0 || (zeroIsLineHeight && separation_ == 0) ? h : separation_;
        lineCount = int32_t(list.lines.size());
    }
};

// Whole-pixel offsets, kept in 64 bits so that large separations cannot overflow.
float CentreOffset(int64_t value) { return float(value / 2); }

// The horizontal offset of a line for the alignment, in whole pixels halved toward zero.
float LineOffset(const CFontOV& font, const int32_t* text) {
    const int32_t width = font.GetTextWidth(text, 0);
    switch (g_TextState.halign) {
    // A width of 15 gives -7, not -7.5, so centring adds no half pixel to x.
    case TEXT_HALIGN_CENTRE: return -CentreOffset(width);
    case TEXT_HALIGN_RIGHT: return -float(width);
    default: return 0;
    }
}

// The transformed draws: line by line along the turned line step, each line offset along the
// turned x axis by its alignment.
template <class DrawLine>
void DrawTurnedLines(float x, float y, const TextLines& lines, float xscale, float yscale, float angle, DrawLine draw) {
    const float a = angle * kPi / 180, s = std::sin(a), c = std::cos(a);
    // The step from one line to the next: straight down at angle 0, and to the right at 90
    // degrees, where the sine is 1.
    const float stepX = s * yscale * float(lines.separation), stepY = c * yscale * float(lines.separation);
    const float n = float(lines.lineCount);
    // The block counts as one full step per line. Three lines with separation 20, yscale 1 and
    // angle 0 move up by 30 for the middle and 60 for the bottom.
    if (g_TextState.valign == TEXT_VALIGN_MIDDLE) x -= n * stepX / 2, y -= n * stepY / 2;
    if (g_TextState.valign == TEXT_VALIGN_BOTTOM) x -= n * stepX, y -= n * stepY;
    for (const TStringLine& line : lines.list.lines) {
        if (line.text[0] != 0) {
            const float width = float(lines.font->GetTextWidth(line.text, 0));
            float offset = 0;
            if (g_TextState.halign == TEXT_HALIGN_CENTRE) offset = -(width * xscale * 0.5f);
            if (g_TextState.halign == TEXT_HALIGN_RIGHT) offset = -(width * xscale);
            // The turned x axis is (c, -s) on the screen, as y grows downward.
            draw(x + offset * c, y - offset * s, line.text);
        }
        x += stepX;
        y += stepY;
    }
}

}  // namespace

void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width) {
    DebugTimingScope timed(kTextTimingColour, "Text");
    const TextLines lines(text, width, separation, true);
    // Unlike the other forms, the height here is one line height plus the separations between
    // lines. With a line height of 20, separation 30 and 3 lines the spread is 60, so the text
    // moves up by 40 for the middle and 80 for the bottom.
    const int64_t h = lines.font->GetTextHeight(), spread = int64_t(lines.separation) * (lines.lineCount - 1);
    // The two parts are halved separately, each toward zero: 15 and 15 give 14, not 15.
    if (g_TextState.valign == TEXT_VALIGN_MIDDLE) y -= CentreOffset(h) + CentreOffset(spread);
    if (g_TextState.valign == TEXT_VALIGN_BOTTOM) y -= float(h + spread);
    for (const TStringLine& line : lines.list.lines) {
        if (line.text[0] != 0) {
            lines.font->Draw(x + LineOffset(*lines.font, line.text), y, line.text, GR_Draw_Get_Colour(), GR_Draw_Get_Alpha());
        }
        // Empty lines draw nothing but still take up their step.
        y += float(lines.separation);
    }
}

void GR_Text_Draw_Colour(float x, float y, const char* text, int32_t separation, int32_t width, int32_t c1, int32_t c2,
                         int32_t c3, int32_t c4, float alpha) {
    const TextLines lines(text, width, separation, false);
    // The multiplication is done in 64 bits, since a script may pass a separation that would
    // overflow 32.
    const int64_t spread = int64_t(lines.separation) * lines.lineCount;
    if (g_TextState.valign == TEXT_VALIGN_MIDDLE) y -= CentreOffset(spread);
    if (g_TextState.valign == TEXT_VALIGN_BOTTOM) y -= float(spread);
    for (const TStringLine& line : lines.list.lines) {
        if (line.text[0] != 0) lines.font->DrawColour(x + LineOffset(*lines.font, line.text), y, line.text, c1, c2, c3, c4, alpha);
        y += float(lines.separation);
    }
}

void GR_Text_Draw_Transformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                              float yscale, float angle) {
    DebugTimingScope timed(kTextTimingColour, "Text");
    const TextLines lines(text, width, separation, false);
    const CFontOV& font = *lines.font;
    const uint32_t colour = GR_Draw_Get_Colour();
    const float alpha = GR_Draw_Get_Alpha();
    DrawTurnedLines(x, y, lines, xscale, yscale, angle, [&](float lx, float ly, const int32_t* line) {
        // The font's own scale is applied to the glyphs only; the line steps and offsets use the
        // caller's scales.
        font.DrawTransformed(lx, ly, line, xscale * font.scaleX, yscale * font.scaleY, angle, colour, alpha);
    });
}

void GR_Text_Draw_Transformed_Colour(float x, float y, const char* text, int32_t separation, int32_t width,
                                     float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3,
                                     int32_t c4, float alpha) {
    const TextLines lines(text, width, separation, false);
    const CFontOV& font = *lines.font;
    DrawTurnedLines(x, y, lines, xscale, yscale, angle, [&](float lx, float ly, const int32_t* line) {
        font.DrawTransformedColour(lx, ly, line, xscale * font.scaleX, yscale * font.scaleY, angle, c1, c2, c3, c4, alpha);
    });
}

void GR_Text_Draw_Layout(float x, float y, const TStringList& list, const CFontOV& font, float characterSpacing) {
    const uint32_t colour = GR_Draw_Get_Colour();
    const float alpha = GR_Draw_Get_Alpha();
    for (const TStringLine& line : list.lines) {
        // The word step is 0 unless the layout justified the line.
        if (line.text[0] != 0) font.DrawSpaced(x + line.x, y + line.y, line.text, colour, alpha, characterSpacing, line.wordStep);
    }
}
