#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The debug overlay's drawing: its displays queue filled rectangles and outlined lines of text
// during the frame, and the overlay draws the queue over the finished frame. Colours are words
// with alpha in the top byte (0xAABBGGRR). Main thread only.

// The step between lines of the debug displays.
inline constexpr float DebugLineHeight = 14.0f;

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
// Formats a line of text and queues it, drawn over a one-pixel outline.
void Debug_DrawTextOutlined(float x, float y, uint32_t outlineColour, uint32_t textColour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Hands over what has been queued since the last flush, in order, and empties the queue.
std::vector<DebugDrawItem> Debug_TakeDrawBatch();
// Draws the queue with the shape and text back ends in the current font and empties it.
void Debug_FlushDrawBatch();
