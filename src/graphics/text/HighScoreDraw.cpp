/*
 * Draws the high-score table as rows of text inside a box, and offers this to scripts as
 * draw_highscore, which passes its four integer arguments straight on.
 */
#include "graphics/text/HighScoreDraw.h"

#include "functions/HighScore.h"
#include "graphics/text/TextDraw.h"
#include "runtime/code/ArgumentReaders.h"

#include <cstdio>

void HighScore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // In 64 bits, so that no box, however large, overflows its rows.
    const int64_t rowHeight = (int64_t(y2) - int64_t(y1)) / HIGHSCORE_PLACES;
    int64_t y = y1;
    // The row height is a whole number, so a box 205 high gives ten rows of 20 and leaves 5 over
    // at the bottom.
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; ++place, y += rowHeight) {
        const HighScoreEntry* entry = HighScore_Get(place);
        if (entry->name) GR_Text_Draw(float(x1), float(y), entry->name, -1, -1);
        char value[256];
        std::snprintf(value, sizeof value, "%d", entry->value);
        // Starting at x2 less the measured width, a value 40 wide with x2 at 300 begins at 260.
        GR_Text_Draw(float(int64_t(x2) - GR_Text_Width(value, -1)), float(y), value, -1, -1);
    }
}

namespace {

void draw_highscore(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    HighScore_Draw(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2),
                   Value_GetArgInt32(args, 3));
}

constexpr BuiltinFunctionRecord kHighScoreDrawBuiltins[] = {{"draw_highscore", draw_highscore, 4}};

}  // namespace

const std::span<const BuiltinFunctionRecord> Interaction_HighScoreDrawBuiltins{kHighScoreDrawBuiltins};
