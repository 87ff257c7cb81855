#pragma once

#include <cstdint>
#include <vector>

// One line of a laid-out text: its code points, zero-terminated inside the list's buffer, and the
// placement the box layout gives it.
struct TStringLine {
    int32_t* text;
    float x = 0, y = 0;
    float wordStep = 0;  // extra space after each space when the line is justified
    float width = 0;
    bool lastLine = false;  // ends a paragraph
    int32_t wordCount = 0;
};

// The lines of one text: the whole text decoded once into a code-point buffer, cut into lines by
// writing 0s into it; nothing is copied per line.
class TStringList {
public:
    // Decodes the UTF-8 text into the buffer (with a final 0) and forgets the lines; the number of
    // code points.
    int32_t Decode(const char* text);
    void Clear();
    TStringLine& Append(int32_t* text);

    std::vector<int32_t> buffer;
    std::vector<TStringLine> lines;
};
