/*
 * Cuts decoded text into lines in place, by writing zeros into the code-point buffer.
 * GR_Text_Split_Lines serves plain drawing and measuring, and hands over to SplitUnwrapped or
 * SplitWrapped. GR_Text_Layout_Box first finds the paragraphs, lets BoxLayout turn them into lines
 * stacked downward, and aligns them in a last pass, when the widest line and the total height are
 * known. Both decode first, and the buffer must not grow after that, because each line keeps a
 * pointer into it.
 */
#include "graphics/text/TextLayout.h"

#include "graphics/fonts/Font.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool IsBreak(int32_t c) { return c == 10 || c == 13; }

// Ends the line at `end` (a 0 is written there), after cutting the white space before it.
void EndLine(TStringList* list, int32_t start, int32_t end) {
    int32_t* b = list->buffer.data();
    int32_t cut = end;
    while (cut > start && GR_Text_Is_Space(b[cut - 1])) --cut;
    // For "ab" followed by two spaces and a break, cut goes back from 4 to 2. A line of white
    // space alone becomes empty but is still appended, so it keeps its height.
    if (cut < end) b[cut] = 0;
    b[end] = 0;
    list->Append(b + start);
}

void SplitUnwrapped(TStringList* list, int32_t n) {
    int32_t* b = list->buffer.data();
    int32_t ended = 0;  // the break that ended the previous line, or 0
    // "a", CR, LF, LF, "b" gives three lines: "a", an empty one and "b". The first LF pairs with
    // the CR and is skipped, and the second stands alone.
    for (int32_t pos = 0; pos < n;) {
        // The second half of a CR LF or LF CR pair makes no line of its own.
        if (IsBreak(b[pos]) && ended != 0 && b[pos] != ended) {
            ended = 0;
            ++pos;
            continue;
        }
        const int32_t start = pos;
        while (pos < n && !IsBreak(b[pos])) ++pos;
        // Read before the 0 overwrites it. At the end of the text this is the buffer's final 0,
        // which means no break. A break at the very end adds no empty line after it.
        ended = b[pos];
        b[pos] = 0;
        list->Append(b + start);
        ++pos;
    }
}

void SplitWrapped(const char* text, int32_t width, TStringList* list, const CFontOV& font, int32_t n) {
    int32_t* b = list->buffer.data();
    int32_t ended = 0;
    for (int32_t pos = 0; pos < n;) {
        const int32_t start = pos;
        // The spaces are left out of the sum but stay in the line, which still begins at start.
        int32_t measured = start;
        while (measured < n && b[measured] == 32) ++measured;  // leading spaces are not measured
        int32_t end = measured, sum = 0;
        while (end < n && !IsBreak(b[end]) && sum < width) sum += font.GetGlyphShift(b[end++]);
        if (end == start && IsBreak(b[end]) && ended != 0 && b[end] != ended) {
            ended = 0;
            pos = end + 1;
            continue;
        }
        // The loop above stops after the glyph that reaches or passes the width, and one that
        // passes it is given back. With glyphs 10 wide and a width of 25, the sum reaches 30 after
        // three glyphs and two remain.
        if (sum > width) --end;
        ended = 0;
        // The measuring loop never steps over a break, so a break here means the rest of the
        // source line fitted.
        if (IsBreak(b[end])) {
            ended = b[end];
        } else if (end == start) {
            g_ReleaseConsole->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text, width, "");
            // The lines appended so far stay in the list. Going on would not help, as pos could
            // not move forward.
            return;
        } else if (end < n && !GR_Text_Is_Space(b[end])) {
            // Break at the last space, or keep a word longer than the width whole.
            int32_t space = end - 1;
            while (space > start && b[space] != 32) --space;
            // A space at start itself does not count, since cutting there would give an empty
            // line.
            if (space > start) {
                end = space;
            } else {
                while (end < n && !GR_Text_Is_Space(b[end])) ++end;
            }
        }
        EndLine(list, start, end);
        // Steps over the break or white space that ended the line, so the next line does not begin
        // with it.
        pos = end + 1;
    }
}

}  // namespace

bool GR_Text_Is_Space(int32_t c) {
    // 0 counts as white space, so the terminator also ends a word. The no-break space 0xA0 and the
    // figure space 0x2007 are left out, so text is not cut at them.
    switch (c) {
    case 0: case 9: case 10: case 11: case 12: case 13: case 32: case 0x85: case 0x1680: case 0x180E:
    case 0x2028: case 0x2029: case 0x205F: case 0x3000:
        return true;
    default:
        return (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200D);
    }
}

void GR_Text_Split_Lines(const char* text, int32_t width, TStringList* list, const CFontOV& font) {
    const int32_t n = list->Decode(text);
    // A null or empty text leaves the list without lines.
    if (n == 0) return;
    if (width < 0) width = kTextNoWrap;
    if (width == kTextNoWrap) SplitUnwrapped(list, n); else SplitWrapped(text, width, list, font, n);
}

namespace {

// The running state of one box layout; y and widest carry over from paragraph to paragraph.
struct BoxLayout {
    TStringList* list;
    const CFontOV& font;
    int32_t boxWidth;
    float characterSpacing, lineSpacing, step;  // step: the line height plus the line spacing
    float y = 0, widest = 0;

    // Appends a line at the current y and moves y on; the line's index.
    size_t Line(int32_t* text, float width, int32_t words) {
        TStringLine& line = list->Append(text);
        line.y = y;
        line.width = width;
        line.wordCount = words;
        widest = std::max(widest, width);
        y += step;
        // An index rather than a reference, because a later Append may move the lines in memory.
        return list->lines.size() - 1;
    }

    // Wraps the paragraph b[start, end) into lines; b[end] is 0. The index of the last line it
    // makes, or kNoLine.
    static constexpr size_t kNoLine = SIZE_MAX;
    // Fills lines greedily, word by word. With a box of 100, a space of 10 and three words of 40,
    // the first two make a line of width 90 and the third starts the next one.
    size_t Wrap(int32_t start, int32_t end) {
        int32_t* b = list->buffer.data();
        const float spaceWidth = float(font.GetGlyphShift(32)) + characterSpacing;
        while (start < end && b[start] == 32) ++start;
        // A paragraph of spaces only makes no line; the caller leaves a gap for it.
        if (start >= end) return kNoLine;
        size_t last = kNoLine;
        int32_t lineStart = start, words = 0, previousWordEnd = start;
        float lineWidth = 0;
        for (int32_t i = start; i < end;) {
            while (i < end && b[i] == 32) ++i;
            if (i >= end) break;
            const int32_t wordStart = i;
            while (i < end && b[i] != 32) ++i;
            const float wordWidth = font.GetTextWidthSpaced(b + wordStart, i - wordStart, characterSpacing);
            int32_t collapseAt = i;
            if (lineWidth + wordWidth > float(boxWidth) && words == 0) {
                // A word wider than the box is a line by itself.
                b[i] = 0;
                last = Line(b + lineStart, wordWidth, 1);
                lineStart = collapseAt = i + 1;
                lineWidth = 0;
            } else if (lineWidth + wordWidth > float(boxWidth)) {
                // Turns the space after the last word that fitted into the terminator, and the
                // word that did not fit opens the next line.
                b[previousWordEnd] = 0;
                last = Line(b + lineStart, lineWidth, words);
                lineStart = wordStart;
                lineWidth = wordWidth;
                words = 1;
            } else {
                if (words > 0) lineWidth += spaceWidth;
                lineWidth += wordWidth;
                ++words;
            }
            previousWordEnd = i;
            // Words stay one space apart: a run of spaces after the word shrinks to its first.
            int32_t run = 0;
            while (collapseAt + run < end && b[collapseAt + run] == 32) ++run;
            if (run >= 2) {
                // In "a", three spaces, "b", the "b" moves from index 4 to 2 and end drops from 5
                // to 3. Only this paragraph's code points move, so the stored bounds of later
                // paragraphs stay right.
                std::memmove(b + collapseAt + 1, b + collapseAt + run, size_t(end - collapseAt - run) * sizeof(int32_t));
                end -= run - 1;
                b[end] = 0;
            }
            if (i < collapseAt) i = collapseAt;
        }
        // If a word wider than the box ended the paragraph, lineStart is already past end and its
        // line has been made.
        if (lineStart < end) {
            last = Line(b + lineStart, font.GetTextWidthSpaced(b + lineStart, end - lineStart, characterSpacing), words);
        }
        return last;
    }
};

}  // namespace

void GR_Text_Layout_Box(const char* text, TStringList* list, const CFontOV& font, int32_t boxWidth,
                        int32_t boxHeight, int32_t alignment, bool wrap, float characterSpacing, float lineSpacing,
                        float paragraphSpacing, float* width, float* height) {
    const int32_t n = list->Decode(text);
    int32_t* b = list->buffer.data();
    // Paragraphs end at every run of CR and LF, which become 0s.
    struct Paragraph {
        int32_t start, end;
    };
    std::vector<Paragraph> paragraphs;
    int32_t start = 0;
    for (int32_t pos = 0; pos < n;) {
        if (!IsBreak(b[pos])) {
            ++pos;
            continue;
        }
        // "a", LF, LF, "b" gives the paragraphs (0, 1) and (3, 4), so blank lines between them
        // vanish. A break at the start of the text gives an empty paragraph.
        paragraphs.push_back({start, pos});
        while (pos < n && IsBreak(b[pos])) b[pos++] = 0;
        start = pos;
    }
    if (start < n) paragraphs.push_back({start, n});

    BoxLayout layout{list, font, boxWidth, characterSpacing, lineSpacing, float(font.lineHeight) + lineSpacing};
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        const Paragraph& paragraph = paragraphs[p];
        if (!wrap) {
            const size_t line = layout.Line(b + paragraph.start, float(font.GetTextWidth(b + paragraph.start, characterSpacing)), 0);
            // Without wrapping the paragraph spacing is added once, after the last line, and the
            // height below takes it off again. The lines are therefore one step apart.
            if (p + 1 == paragraphs.size()) {
                list->lines[line].lastLine = true;
                layout.y += paragraphSpacing;
            }
        } else if (const size_t last = layout.Wrap(paragraph.start, paragraph.end); last != BoxLayout::kNoLine) {
            list->lines[last].lastLine = true;
            layout.y += paragraphSpacing;
        } else {
            // Keeps the height of one line for a paragraph that has no words.
            layout.y += layout.step + paragraphSpacing;
        }
    }
    *height = layout.y - lineSpacing - paragraphSpacing;
    *width = layout.widest;

    // Negative when the text is taller than the box; middle alignment then lets it stick out
    // equally at top and bottom.
    const float freeHeight = float(boxHeight) - *height;
    // An alignment of 0x0102 means middle (1) vertically and right (2) horizontally.
    const int32_t vertical = wrap ? alignment >> 8 : 0;
    for (TStringLine& line : list->lines) {
        if (vertical == 1) line.y += freeHeight * 0.5f;
        if (vertical == 2) line.y += freeHeight;
        // Unwrapped lines are aligned against the widest line, not the box.
        const float free = (wrap ? float(boxWidth) : *width) - line.width;
        switch (alignment & 0xff) {
        case 1: line.x = free * 0.5f; break;
        case 2: line.x = free; break;
        case 3:
            // Shares the free width among the gaps: 30 left over with 4 words gives 10 per space.
            // Unwrapped lines have a word count of 0 and so are not justified.
            if (!line.lastLine && line.wordCount > 1) line.wordStep = free / float(line.wordCount - 1);
            break;
        default: break;
        }
    }
}
