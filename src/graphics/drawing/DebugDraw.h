#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The debug overlay's drawing: its displays queue filled rectangles and outlined lines of text
// during the frame, and the overlay draws the queue over the finished frame in the built-in debug
// font, between DebugDraw_Begin and DebugDraw_End. Colours are words with alpha in the top byte
// (0xAABBGGRR). Main thread only.

// The step between lines of the debug displays: the debug font's height of '@' and two pixels.
inline constexpr float DebugLineHeight = 15.0f;

struct DebugDrawItem {
    enum Kind { Rectangle, TextOutlined };

    Kind kind;
    float x, y;
    float width, height;  // rectangles only
    uint32_t colour;
    uint32_t outlineColour;  // text only
    std::string text;
};

// Queues a filled rectangle of that size with its top-left corner at (x, y).
void Debug_DrawRectangle(float x, float y, float width, float height, uint32_t colour);
// Formats a line of text (at most 2,047 bytes; longer text is cut) and queues it, drawn over a
// one-pixel outline. Returns its width in the debug font and 2 for the outline; 0, queueing
// nothing, for a null format.
int32_t Debug_DrawTextOutlined(float x, float y, uint32_t outlineColour, uint32_t textColour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// The sum of the advances of the first n characters (all of them for a negative n) in the debug
// font; characters it has no glyph for advance by nothing.
int32_t DebugFont_TextWidth(const char* text, int32_t n);
// Draws at most max characters (all for a negative max) of the text at the scales, from the pen
// at x and the top at y, both whole pixels; a tab moves the pen to the next multiple of 64.
// Returns the pen's advance.
int32_t DebugFont_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text, int32_t max);

// Bracket drawing in window pixels over the frame: the render states and matrices of the game are
// saved and put back afterwards. Not nested.
void DebugDraw_Begin();
void DebugDraw_End();

// Hands over what has been queued since the last flush, in order, and empties the queue.
std::vector<DebugDrawItem> Debug_TakeDrawBatch();
// Draws the queue in the debug font and empties it.
void Debug_FlushDrawBatch();
